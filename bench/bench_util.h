// Small helpers shared by the benchmark and its start-up probe: a monotonic
// clock common to all processes, /proc readings, a median.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process and thread.
inline std::int64_t NowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

inline double Ms(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

// A "Name:   123 kB" field of /proc/self/status, in kB; -1 if absent.
inline long StatusKb(const std::string& name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

template <typename T>
T Median(std::vector<T> v)
{
    if (v.empty())
        return T{};
    std::ranges::sort(v);
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace bench
