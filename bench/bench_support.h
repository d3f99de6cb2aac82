// Shared pieces of the benchmarks: synthetic architectures that own their site
// types (the test support's owned_arch), and the pairing of a measurement
// with its baseline in one loop.
#pragma once

#include <vorkel/pl_arch.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "owned_arch.h"

namespace vorkel::bench {

// Set by --smoke: every size shrinks so the whole suite runs in a moment.
extern bool smoke;
// Tiles per side of the build benchmarks (--side=N).
extern int build_side;
// Set by --sweep: the build and the lookups also run over a range of sizes.
extern bool sweep;

using vorkel::test::owned_arch;

template <typename F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One round of a measurement and its baseline, taking turns at running first
// so that neither pays for the other; the measurement's time is the round's.
// Answers both times.
template <typename Measured, typename Baseline>
std::pair<double, double> paired_round(benchmark::State& state, Measured&& measured, Baseline&& baseline)
{
    double t = 0, p = 0;
    if (state.iterations() % 2 == 0) {
        t = seconds_of(measured);
        p = seconds_of(baseline);
    } else {
        p = seconds_of(baseline);
        t = seconds_of(measured);
    }
    state.SetIterationTime(t);
    return {t, p};
}

} // namespace vorkel::bench
