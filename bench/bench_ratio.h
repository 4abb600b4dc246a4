#pragma once
// Side-by-side figures: our code and a baseline on the same inputs in the same benchmark, so
// that the shared machine's drift hits both alike (alternately where the two can coexist, else
// the baseline's frames just before ours). Every benchmark built on it reports ours_us and
// base_us (the means of the timed runs) and ratio = ours / (base * scale).
#include <benchmark/benchmark.h>

#include <chrono>

namespace benchratio {

class SideBySide {
public:
    // Runs f, adds its time to our side and returns the seconds it took. Neither side is inlined,
    // so that a profiler (callgrind's --toggle-collect) can take one side's runs apart.
    template <class F>
    [[gnu::noinline]] double ours(F&& f) {
        ++oursRuns_;
        return ours_ += timed(f), last_;
    }
    template <class F>
    [[gnu::noinline]] double base(F&& f) {
        ++baseRuns_;
        return base_ += timed(f), last_;
    }

    double oursMean() const { return oursRuns_ ? ours_ / double(oursRuns_) : 0.0; }
    double baseMean() const { return baseRuns_ ? base_ / double(baseRuns_) : 0.0; }

    // `scale` multiplies the baseline: 4 when 400 units are set against four times 100.
    void report(benchmark::State& state, double scale = 1.0) const {
        state.counters["ours_us"] = oursMean() * 1e6;
        state.counters["base_us"] = baseMean() * 1e6;
        state.counters["ratio"] = baseMean() > 0 ? oursMean() / (baseMean() * scale) : 0.0;
    }

private:
    template <class F>
    double timed(F& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        last_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return last_;
    }
    double ours_ = 0, base_ = 0, last_ = 0;
    long oursRuns_ = 0, baseRuns_ = 0;
};

}  // namespace benchratio
