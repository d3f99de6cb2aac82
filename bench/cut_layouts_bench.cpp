// The I/O cut on the hardest layouts we could build for its index, each
// against the typical ring of the same size in the same loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_support.h"
#include "cut_layouts.h"

namespace vorkel::bench {
namespace {

using vorkel::test::cut_layout;
using vorkel::test::layout_kind;

double cut_seconds(const cut_layout& layout)
{
    owned_arch a;
    a.add("RegularIO", layout.regular);
    site& global = a.add("GlobalIO", layout.global);
    return seconds_of([&] { a.arch.removeOverlapFromIOSites(&global); });
}

void layout_against_ring(benchmark::State& state, layout_kind kind, std::int32_t k, std::int32_t n)
{
    const cut_layout hard = vorkel::test::make_layout(kind, k, n);
    const cut_layout ring = vorkel::test::ring_layout(k, n);
    cut_seconds(hard); // untimed: the first call of a process binds the library's symbols
    double layout = 0, typical = 0;
    for (auto _ : state) {
        double t = 0, p = 0;
        if (state.iterations() % 2 == 0) {
            t = cut_seconds(hard);
            p = cut_seconds(ring);
        } else {
            p = cut_seconds(ring);
            t = cut_seconds(hard);
        }
        state.SetIterationTime(t);
        layout += t;
        typical += p;
    }
    state.counters["x_typical"] = layout / typical;
    state.counters["ns_per_cut_point"] = layout * 1e9 / static_cast<double>(state.iterations()) / k;
}

} // namespace

void register_cut_layout_benchmarks()
{
    const std::int32_t size = smoke ? 100 : 10000;
    for (const layout_kind kind : vorkel::test::hard_layouts) {
        const std::string name = std::string("cut/layout=") + vorkel::test::name_of(kind) +
                                 "/K=" + std::to_string(size) + "/n=" + std::to_string(size);
        benchmark::RegisterBenchmark(name.c_str(), layout_against_ring, kind, size, size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(smoke ? 1 : 20);
    }
}

} // namespace vorkel::bench
