#pragma once

// Shared by every benchmark: timing two sides of a comparison honestly on a shared, noisy machine.
// After a warm-up the sides run interleaved round by round, A B B A A B B A …, so that a drift of
// the machine's speed falls on both alike; each side's median and spread are printed with the figure
// the goal is on, the goal and its verdict. Benchmarks print; they never fail a build.
//
// A goal line starts with "goal ", names its goal up to the first ": ", and carries its verdict,
// "met" or "NOT MET", just before the first " | ", so that scripts/bench can count them:
//   goal inflate: ratio 1.02 (goal <= 1.05) met | InflateStream median 41.2 ms [40.8 .. 44.0] | ...

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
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

// Milliseconds of processor time the calling thread spends in one run of `work`: its own work,
// without what other threads of the process (a test double serving it) do meanwhile, nor the time
// it waits for them.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template<typename Work> double threadCpuMs(Work&& work)
{
    const double start = threadCpuMs();
    work();
    return threadCpuMs() - start;
}

// One run of `work` timed both ways: its wall time, and the calling thread's processor time, which
// on a machine shared with other work leaves out the time the thread waited for a processor.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

template<typename Work> Timing timed(Work&& work)
{
    Timing t;
    t.cpuMs = threadCpuMs([&] { t.wallMs = elapsedMs(work); });
    return t;
}

// The samples of both sides, round by round.
struct Comparison {
    std::vector<double> a;
    std::vector<double> b;

    Spread spreadA() const { return spreadOf(a); }
    Spread spreadB() const { return spreadOf(b); }
    // A/B: the median of the ratios of the two runs of each round, which holds when the machine's
    // speed drifts between rounds.
    Spread ratios() const
    {
        return pairwise([](double x, double y) { return y > 0 ? x / y : 0; });
    }
    double ratio() const { return ratios().median; }
    // A − B, likewise round by round.
    Spread differences() const
    {
        return pairwise([](double x, double y) { return x - y; });
    }

private:
    template<typename Pair> Spread pairwise(Pair pair) const
    {
        std::vector<double> values;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            values.push_back(pair(a[i], b[i]));
        return spreadOf(values);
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

// A goal on one figure: at most or at least a limit.
struct Goal {
    enum class Bound { AtMost, AtLeast };

    Bound bound = Bound::AtMost;
    double limit = 0;

    static Goal atMost(double limit) { return { Bound::AtMost, limit }; }
    static Goal atLeast(double limit) { return { Bound::AtLeast, limit }; }
    bool metBy(double value) const { return bound == Bound::AtMost ? value <= limit : value >= limit; }
    const char* sign() const { return bound == Bound::AtMost ? "<=" : ">="; }
};

// The value with that many decimals, with its sign when `sign`.
inline std::string number(double value, int decimals = 3, bool sign = false)
{
    char text[64];
    if (sign)
        std::snprintf(text, sizeof text, "%+.*f", decimals, value);
    else
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline std::string spreadText(const std::string& label, const Spread& s, const std::string& unit)
{
    const std::string u = unit.empty() ? "" : " " + unit;
    return label + " median " + number(s.median) + u + " [" + number(s.min) + " .. " + number(s.max) + "]";
}

// The general goal line, which every other printer uses:
// "goal <name>: <figure> <value> <unit> (goal <= <limit> <unit>) met | <details>".
// `value` is the median the verdict is on; `details` says what it was measured from.
inline bool printGoal(const std::string& name, const std::string& figure, double value, Goal goal,
    const std::string& unit, const std::string& details, int decimals = 3, bool sign = false)
{
    const bool met = goal.metBy(value);
    const std::string u = unit.empty() ? "" : " " + unit;
    std::printf("goal %s: %s %s%s (goal %s %s%s) %s | %s\n", name.c_str(), figure.c_str(),
        number(value, decimals, sign).c_str(), u.c_str(), goal.sign(), number(goal.limit, 2, sign).c_str(),
        u.c_str(), met ? "met" : "NOT MET", details.c_str());
    std::fflush(stdout);
    return met;
}

// What both sides measured, for a goal line's details.
inline std::string sidesText(
    const Comparison& c, const std::string& labelA, const std::string& labelB, const std::string& unit)
{
    return spreadText(labelA, c.spreadA(), unit) + " | " + spreadText(labelB, c.spreadB(), unit) + " | "
        + std::to_string(c.a.size()) + " interleaved rounds";
}

// "goal <name>: ratio R (goal <= G) met | <A> median … | <B> median … | ratio [min .. max] …":
// a goal on A/B.
inline bool printRatioGoal(const std::string& name, const Comparison& c, double goal,
    const std::string& labelA, const std::string& labelB, const std::string& unit = "ms")
{
    const Spread r = c.ratios();
    return printGoal(name, "ratio", r.median, Goal::atMost(goal), "",
        sidesText(c, labelA, labelB, unit) + " | round ratios [" + number(r.min) + " .. " + number(r.max)
            + "]");
}

// "goal <name>: difference D unit (goal <= G unit) met | …": a goal on A − B.
inline bool printDifferenceGoal(const std::string& name, const Comparison& c, double goal,
    const std::string& labelA, const std::string& labelB, const std::string& unit)
{
    const Spread d = c.differences();
    return printGoal(name, "difference", d.median, Goal::atMost(goal), unit,
        sidesText(c, labelA, labelB, unit) + " | round differences [" + number(d.min, 1, true) + " .. "
            + number(d.max, 1, true) + "]",
        1, true);
}

// "figures <name>: …": a line of figures that carries no goal, which scripts/bench shows beside
// the goal lines.
inline void printFigures(const std::string& name, const std::string& figures)
{
    std::printf("figures %s: %s\n", name.c_str(), figures.c_str());
    std::fflush(stdout);
}

// "figures <name>: ratio R | <A> median … | <B> median …": a comparison that carries no goal.
inline void printRatioFigures(const std::string& name, const Comparison& c, const std::string& labelA,
    const std::string& labelB, const std::string& unit = "ms", const std::string& more = "")
{
    printFigures(name, "ratio " + number(c.ratio()) + " | " + sidesText(c, labelA, labelB, unit) + more);
}

} // namespace bench
