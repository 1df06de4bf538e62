#pragma once

#include <QElapsedTimer>

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <vector>

// Small helpers shared by the benchmark programs.
namespace bench {

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of the calling thread, so a figure taken on a busy machine can be told apart from waiting.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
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
