// Clock and median shared by the benchmarks.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

// Milliseconds on the monotonic clock.
inline double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median of the values (the mean of the middle two for an even count).
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
