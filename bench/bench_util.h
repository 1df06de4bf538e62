#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Small helpers shared by the benchmark programs.
namespace bench {

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline void report(const char* what, double value, double bar)
{
    std::printf("%-58s %8.2f ms   (bar %5.0f ms) %s\n", what, value, bar, value <= bar ? "ok" : "OVER");
}

} // namespace bench
