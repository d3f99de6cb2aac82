// The I/O cut on the typical ring and on the hardest layouts we could build
// for its index, each against two baselines in the same loop: the ring of the
// same size, and the floor of any cut that gives the same result (copying the
// target's arrays, sorting the points, writing as many pieces as the result
// holds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cut_layouts.h"

namespace vorkel::bench {
namespace {

using vorkel::test::cut_layout;
using vorkel::test::layout_kind;

struct cut_run {
    double seconds = 0;
    std::size_t pieces = 0; // arrays in the result
};

double median_of(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

cut_run cut_once(const cut_layout& layout)
{
    owned_arch a;
    site& regular = a.add("RegularIO", layout.regular);
    site& global = a.add("GlobalIO", layout.global);
    const double t = seconds_of([&] { a.arch.removeOverlapFromIOSites(&global); });
    return {t, regular.locs.size()};
}

// What any cut must at least do on the same lists: take a copy of the
// target's arrays, bring the points into an order, and write the result.
[[gnu::noinline]] double floor_once(const cut_layout& layout, std::size_t pieces)
{
    return seconds_of([&] {
        std::vector<siteLoc> copy(layout.regular);
        std::vector<coord_t> points;
        points.reserve(layout.global.size());
        for (const siteLoc& g : layout.global)
            points.push_back({g.xStart, g.yStart});
        std::sort(points.begin(), points.end(),
                  [](coord_t p, coord_t q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
        std::vector<siteLoc> result;
        result.reserve(pieces);
        for (std::size_t i = 0; i < pieces; ++i) {
            siteLoc piece = copy[i % copy.size()];
            piece.yCount = points[i % points.size()].y;
            result.push_back(piece);
        }
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    });
}

void layout_against_ring_and_floor(benchmark::State& state, layout_kind kind, std::int32_t k, std::int32_t n)
{
    const cut_layout hard = vorkel::test::make_layout(kind, k, n);
    const cut_layout ring = vorkel::test::ring_layout(k, n);
    // Untimed: the first call of a process binds the library's symbols and
    // brings the memory manager up to size.
    const std::size_t hard_pieces = cut_once(hard).pieces;
    const std::size_t ring_pieces = cut_once(ring).pieces;
    double layout = 0;
    std::vector<double> over_floor, over_ring; // each round's ratios
    for (auto _ : state) {
        double t = 0, p = 0, f = 0;
        if (state.iterations() % 2 == 0) {
            t = cut_once(hard).seconds;
            f = floor_once(hard, hard_pieces);
            p = cut_once(ring).seconds;
        } else {
            p = cut_once(ring).seconds;
            f = floor_once(hard, hard_pieces);
            t = cut_once(hard).seconds;
        }
        state.SetIterationTime(t);
        layout += t;
        over_floor.push_back(t / f);
        over_ring.push_back(t / p);
    }
    // Medians of the rounds' ratios: a round that another process slowed
    // moves them less than it moves sums.
    state.counters["x_floor"] = median_of(over_floor);
    state.counters["x_typical"] = median_of(over_ring);
    // Cost per piece of the result, over the ring's: only where the result
    // holds pieces (a cut of single locations can leave none).
    if (hard_pieces > 0)
        state.counters["x_typical_per_piece"] =
            median_of(over_ring) * static_cast<double>(ring_pieces) / static_cast<double>(hard_pieces);
    state.counters["pieces"] = static_cast<double>(hard_pieces);
    state.counters["ns_per_cut_point"] = layout * 1e9 / static_cast<double>(state.iterations()) / k;
}

} // namespace

void register_cut_layout_benchmarks()
{
    const std::int32_t size = smoke ? 100 : 10000;
    std::vector<layout_kind> kinds{layout_kind::ring};
    kinds.insert(kinds.end(), std::begin(vorkel::test::hard_layouts), std::end(vorkel::test::hard_layouts));
    for (const layout_kind kind : kinds) {
        const std::string name = std::string("cut/layout=") + vorkel::test::name_of(kind) +
                                 "/K=" + std::to_string(size) + "/n=" + std::to_string(size);
        benchmark::RegisterBenchmark(name.c_str(), layout_against_ring_and_floor, kind, size, size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(smoke ? 1 : 41);
    }
}

} // namespace vorkel::bench
