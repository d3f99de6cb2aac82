// Shared pieces of the benchmarks: synthetic architectures that own their site
// types, and the pairing of a measurement with its baseline in one loop.
#pragma once

#include <vorkel/pl_arch.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vorkel::bench {

// Set by --smoke: every size shrinks so the whole suite runs in a moment.
extern bool smoke;
// Tiles per side of the build benchmarks (--side=N).
extern int build_side;

struct owned_arch {
    std::deque<site> types;
    VorkelPl_arch arch;

    site& add(const char* name, std::vector<siteLoc> locs = {})
    {
        site& s = types.emplace_back(site{name, std::move(locs)});
        arch.sites.push_back(&s);
        return s;
    }
};

template <typename F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace vorkel::bench
