// The comparison of two built grids (vorkel-grid A B --diff) against
// building both, paired in one loop: a device of 1000 x 1000 tiles (I/O ring,
// core, a memory column every eighth) against a copy of itself, against an
// edit that moves every memory column one to the right (a quarter of a million
// locations change type), and with --align against itself moved by (1, 1).
// The counter x_build_both is the comparison's time over the two builds'.
// --smoke shrinks the device to 64 x 64.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "compare/align.h"
#include "compare/grid_diff.h"
#include "grid/grid_build.h"

namespace {

using namespace vorkel::inspector;

int side = 1000;

// memory columns at x = column_at (mod 8); everything moved by `shift`.
arch_description device(std::int32_t column_at, std::int32_t shift)
{
    const std::int32_t n = side, s = shift;
    arch_description d;
    d.path = "bench";
    d.sites.push_back({"RegularIO",
                       {{s, s + 1, 1, 1, 1, n - 2},
                        {s + n - 1, s + 1, 1, 1, 1, n - 2},
                        {s + 1, s, 1, 1, n - 2, 1},
                        {s + 1, s + n - 1, 1, 1, n - 2, 1}},
                       {}});
    site_description core{"core", {}, {}}, memory{"memoryDmux", {}, {}};
    std::int32_t run_start = 1;
    for (std::int32_t x = 1; x <= n - 1; ++x) {
        const bool column = x < n - 1 && x % 8 == column_at;
        if (column || x == n - 1) {
            if (x > run_start)
                core.locs.push_back({s + run_start, s + 1, 1, 1, x - run_start, n - 2});
            run_start = x + 1;
        }
        if (column)
            memory.locs.push_back({s + x, s + 1, 1, 1, 1, n - 2});
    }
    d.sites.push_back(std::move(core));
    d.sites.push_back(std::move(memory));
    return d;
}

std::unique_ptr<grid_build> build(const arch_description& d)
{
    static std::stringbuf quiet;
    return std::make_unique<grid_build>(d, build_flags{}, &quiet);
}

template <typename F>
double seconds_of(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compared(benchmark::State& state, std::int32_t column_b, std::int32_t shift_b, bool align)
{
    const arch_description a = device(4, 0), b = device(column_b, shift_b);
    const auto ga = build(a), gb = build(b);
    double measured = 0, baseline = 0;
    std::int64_t differing = 0;
    for (auto _ : state) {
        auto comparison = [&] {
            coord_t offset{0, 0};
            if (align)
                offset = compare::align_grids(ga->view(), gb->view()).offset;
            const compare::grid_diff d = compare::diff_grids(ga->view(), gb->view(), offset);
            differing = d.locations.count(d.locations.only_a) + d.locations.count(d.locations.only_b) +
                        d.locations.count(d.locations.changed);
            benchmark::DoNotOptimize(differing);
        };
        auto both = [&] {
            const auto x = build(a), y = build(b);
            benchmark::DoNotOptimize(x->arch().plmtMatrix);
            benchmark::DoNotOptimize(y->arch().plmtMatrix);
        };
        // Taking turns at going first, so that neither pays for the other.
        double t = 0, p = 0;
        if (state.iterations() % 2 == 0) {
            t = seconds_of(comparison);
            p = seconds_of(both);
        } else {
            p = seconds_of(both);
            t = seconds_of(comparison);
        }
        state.SetIterationTime(t);
        measured += t;
        baseline += p;
    }
    state.counters["x_build_both"] = baseline > 0 ? measured / baseline : 0;
    state.counters["differing"] = static_cast<double>(differing);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            side = 64;
        else
            args.push_back(argv[i]);
    }
    auto add = [](const char* name, std::int32_t column_b, std::int32_t shift_b, bool align) {
        benchmark::RegisterBenchmark(name, [=](benchmark::State& s) { compared(s, column_b, shift_b, align); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("diff/same", 4, 0, false);
    add("diff/moved_columns", 5, 0, false);
    add("diff/align/shifted", 4, 1, true);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
