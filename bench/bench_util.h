#pragma once

#include <QElapsedTimer>

#include <ctime>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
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

// Resident memory of this process (or of the process pid) now (VmRSS), in MB; 0 where /proc is not there.
inline double residentMb(long long pid = 0)
{
    char path[64];
    if (pid > 0)
        std::snprintf(path, sizeof path, "/proc/%lld/status", pid);
    else
        std::snprintf(path, sizeof path, "/proc/self/status");
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::atof(line + 6);
            break;
        }
    std::fclose(f);
    return kb / 1024.0;
}

inline void report(const char* what, double value, double bar)
{
    std::printf("%-58s %8.2f ms   (bar %5.0f ms) %s\n", what, value, bar, value <= bar ? "ok" : "OVER");
}

} // namespace bench
