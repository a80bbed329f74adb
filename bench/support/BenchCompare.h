#pragma once

// Shared by every benchmark: timing two sides of a comparison honestly on a shared, noisy machine.
// After a warm-up the sides run interleaved, A B B A A B B A …, so that a drift of the machine's
// speed falls on both alike; each side's median and spread are printed with the ratio and the goal
// beside it. Benchmarks print; they never fail a build.
//
// A goal line starts with "goal " so that scripts/bench can collect it:
//   goal inflate: ratio 1.02 (goal <= 1.05) | InflateStream median 41.2 ms [40.8 .. 44.0] | ...

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// Median and spread (smallest and largest) of a set of samples.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Spread spreadOf(std::vector<double> samples)
{
    Spread s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

// Milliseconds one run of `work` takes.
template<typename Work> double elapsedMs(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The samples of both sides, and the ratio A/B: the median of the ratios of the runs paired within
// each A B B A block, which holds when the machine's speed drifts between blocks.
struct Comparison {
    std::vector<double> a;
    std::vector<double> b;

    Spread spreadA() const { return spreadOf(a); }
    Spread spreadB() const { return spreadOf(b); }
    double ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0);
        return spreadOf(ratios).median;
    }
};

// Runs `a` and `b` (each returns the figure of one run, milliseconds or any unit) `warmup` times
// each, not counted, then `rounds` times each as A B B A A B B A ….
inline Comparison interleave(
    int warmup, int rounds, const std::function<double()>& a, const std::function<double()>& b)
{
    for (int i = 0; i < warmup; ++i) {
        a();
        b();
    }
    Comparison c;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            c.a.push_back(a());
            c.b.push_back(b());
        } else {
            c.b.push_back(b());
            c.a.push_back(a());
        }
    }
    return c;
}

inline void printSpread(const char* label, const Spread& s, const char* unit)
{
    std::printf("%s median %.3f %s [%.3f .. %.3f]", label, s.median, unit, s.min, s.max);
}

// "goal <name>: ratio R (goal <= G) | <A> median … | <B> median … (N rounds)".
inline void printRatioGoal(const char* name, const Comparison& c, double goal, const char* labelA,
    const char* labelB, const char* unit = "ms")
{
    std::printf("goal %s: ratio %.3f (goal <= %.2f) | ", name, c.ratio(), goal);
    printSpread(labelA, c.spreadA(), unit);
    std::printf(" | ");
    printSpread(labelB, c.spreadB(), unit);
    std::printf(" | %zu interleaved rounds\n", c.a.size());
    std::fflush(stdout);
}

// "goal <name>: difference D unit (goal <= G unit) | …": a goal on A − B (medians of the pairs).
inline void printDifferenceGoal(const char* name, const Comparison& c, double goal, const char* labelA,
    const char* labelB, const char* unit)
{
    std::vector<double> differences;
    for (size_t i = 0; i < std::min(c.a.size(), c.b.size()); ++i)
        differences.push_back(c.a[i] - c.b[i]);
    std::printf("goal %s: difference %+.1f %s (goal <= %+.1f %s) | ", name, spreadOf(differences).median,
        unit, goal, unit);
    printSpread(labelA, c.spreadA(), unit);
    std::printf(" | ");
    printSpread(labelB, c.spreadB(), unit);
    std::printf(" | %zu interleaved rounds\n", c.a.size());
    std::fflush(stdout);
}

} // namespace bench
