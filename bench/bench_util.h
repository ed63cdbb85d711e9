#pragma once

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// Small helpers shared by the in-process benchmarks.
namespace bench {

using Clock = std::chrono::steady_clock;

inline double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

// Copies the folder from into to (created), files and subfolders alike.
bool copyTree(const QString& from, const QString& to);

}  // namespace bench
