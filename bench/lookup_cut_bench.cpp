// Lookups against an inline loop doing the same bounds test and two table
// reads, and the I/O cut against the literal reference, in the same run.
#include <benchmark/benchmark.h>

#include <vorkel/detail/domain_rules.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "bench_support.h"
#include "cut_layouts.h"
#include "reference.h"

namespace vorkel::bench {
namespace {

// Times the library's lookups and its I/O cut against hand-written counterparts working on the
// same data. Both lookup benchmarks build a lookup_setup, which holds an expanded grid and random
// probes within its bounds, and run the library loop and the inline loop over those probes. The
// cut benchmark instead makes new architectures in each iteration, because a cut changes the sites
// it works on, and compares the first result with the reference's. Times are summed over the
// iterations and become ratios only at the end.
struct lookup_setup {
    owned_arch a;
    std::vector<coord_t> probes;

    explicit lookup_setup(std::int32_t n) : probes(smoke ? 1 << 10 : 1 << 20)
    {
        site& core = a.add("core");
        for (std::int32_t x = 0; x < n; ++x)
            core.locs.push_back({2 * x, 0, 1, 3, 1, n});
        // Must come before the probes are drawn, since their range is read from the bounds of the
        // expanded grid. The columns stand at even x, so many probes fall on an x without a site.
        a.arch.expandSiteLocs();
        // The fixed seed gives both lookup benchmarks the same probes for the same n.
        std::mt19937 rng(7);
        for (coord_t& c : probes)
            c = {std::uniform_int_distribution<std::int32_t>(a.arch.minX, a.arch.maxX)(rng),
                 std::uniform_int_distribution<std::int32_t>(a.arch.minY, a.arch.maxY)(rng)};
    }
};

// Each loop is a function of its own, kept out of line, so that the
// compiler shapes the library's loop and the baseline's alike, as a caller's
// loop would be, and neither borrows from the benchmark around it.

[[gnu::noinline]] std::int64_t library_tile_loop(VorkelPl_arch& arch, const std::vector<coord_t>& probes)
{
    std::int64_t sum = 0;
    for (const coord_t& c : probes) {
        const coord_t tile = arch.getXY2TileXY(c);
        sum += tile.x + tile.y;
    }
    return sum;
}

// The plain box test and the two table reads, inline.
[[gnu::noinline]] std::int64_t inline_tile_loop(const VorkelPl_arch& arch, const std::vector<coord_t>& probes)
{
    std::int64_t sum = 0;
    const std::int32_t* xt = arch.xToTileX;
    const std::int32_t* yt = arch.yToTileY;
    for (const coord_t& c : probes) {
        const bool in = c.x >= arch.minX && c.x <= arch.maxX && c.y >= arch.minY && c.y <= arch.maxY;
        sum += in ? xt[c.x] + yt[c.y] : -2;
    }
    return sum;
}

[[gnu::noinline]] std::int64_t library_row_loop(const VorkelPl_arch& arch, const std::vector<coord_t>& probes)
{
    std::int64_t sum = 0;
    for (const coord_t& c : probes)
        sum += arch.getY2TileY(c.y);
    return sum;
}

// The bound test and the one table read, inline.
[[gnu::noinline]] std::int64_t inline_row_loop(const VorkelPl_arch& arch, const std::vector<coord_t>& probes)
{
    std::int64_t sum = 0;
    const std::int32_t* yt = arch.yToTileY;
    for (const coord_t& c : probes)
        sum += c.y > arch.maxY ? -1 : yt[c.y];
    return sum;
}

template <typename Measured, typename Baseline>
void lookups_against_inline(benchmark::State& state, std::int32_t n, Measured measured, Baseline baseline)
{
    lookup_setup setup(n);
    VorkelPl_arch& arch = setup.a.arch;
    double library = 0, plain = 0;
    for (auto _ : state) {
        std::int64_t sum = 0, check = 0;
        const auto [t, p] = paired_round(
            state, [&] { sum = measured(arch, setup.probes); }, [&] { check = baseline(arch, setup.probes); });
        if (sum != check) {
            state.SkipWithError("the lookups differ from the inline loop");
            break;
        }
        benchmark::DoNotOptimize(sum);
        library += t;
        plain += p;
    }
    state.counters["x_inline"] = library / plain;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * setup.probes.size()));
}

// getXY2TileXY against the same bounds test and two table reads.
void tile_lookups_against_inline(benchmark::State& state, std::int32_t n)
{
    lookups_against_inline(state, n, library_tile_loop, inline_tile_loop);
}

// getY2TileY against the same bound test and one table read.
void row_lookups_against_inline(benchmark::State& state, std::int32_t n)
{
    lookups_against_inline(state, n, library_row_loop, inline_row_loop);
}

// Cuts GlobalIO out of RegularIO with the library and with the reference, each on its own copy of
// the ring. The setup of both and the comparison stay outside the timed calls.
void cut_against_reference(benchmark::State& state, std::int32_t k, std::int32_t n)
{
    const vorkel::test::cut_layout ring = vorkel::test::ring_layout(k, n);
    double library = 0, literal = 0;
    bool checked = false;
    {
        // Untimed, once: the first call of a process also binds the library's
        // symbols and brings the memory manager up to size.
        owned_arch a;
        a.add("RegularIO", ring.regular);
        a.arch.removeOverlapFromIOSites(&a.add("GlobalIO", ring.global));
    }
    for (auto _ : state) {
        owned_arch a;
        // This reference is read again after the next add and after the cut, so add must keep
        // earlier sites where they are.
        site& regular = a.add("RegularIO", ring.regular);
        site& global = a.add("GlobalIO", ring.global);
        reference::ref_arch r;
        // The order matters: the reference is told which site to cut by its index, and the 1
        // passed below is GlobalIO.
        r.sites = {{"RegularIO", ring.regular}, {"GlobalIO", ring.global}};
        std::ostringstream quiet;
        const double t = seconds_of([&] { a.arch.removeOverlapFromIOSites(&global); });
        const double p = seconds_of([&] { r.remove_overlap_from_io_sites(1, quiet); });
        // One comparison is enough, as each iteration starts from the same ring.
        if (!checked) {
            // The sizes are compared first so that the loop cannot index past the shorter list.
            // Arrays are matched position by position, so the same arrays in another order count
            // as a difference.
            bool same = regular.locs.size() == r.sites[0].locs.size();
            for (std::size_t i = 0; same && i < regular.locs.size(); ++i)
                same = vorkel::detail::same_array(regular.locs[i], r.sites[0].locs[i]);
            if (!same) {
                state.SkipWithError("the cut differs from the reference");
                break;
            }
            checked = true;
        }
        state.SetIterationTime(t);
        library += t;
        literal += p;
    }
    // Turned the other way round from x_inline: here a value above 1 means the library is faster.
    state.counters["x_faster_than_reference"] = literal / library;
    // For example, 1 ms in total over 5 iterations with k = 1000 is 200 ns.
    state.counters["ns_per_cut_point"] = library * 1e9 / static_cast<double>(state.iterations()) / k;
}

} // namespace

void register_lookup_and_cut_benchmarks()
{
    benchmark::RegisterBenchmark("lookup/getXY2TileXY", tile_lookups_against_inline, smoke ? 64 : 1000)
        ->UseManualTime()
        ->Iterations(smoke ? 1 : 60);
    benchmark::RegisterBenchmark("lookup/getY2TileY", row_lookups_against_inline, smoke ? 64 : 1000)
        ->UseManualTime()
        ->Iterations(smoke ? 1 : 60);
    // --sweep: the same over square grids of 64 to 4096 tiles a side.
    for (std::int32_t side : {64, 256, 1024, 4096}) {
        // Without --sweep nothing is added here; with --smoke as well, only side 64 remains.
        if (!sweep || (smoke && side > 64))
            continue;
        const std::string at = "/side=" + std::to_string(side);
        benchmark::RegisterBenchmark(("lookup/sweep/getXY2TileXY" + at).c_str(), tile_lookups_against_inline, side)
            ->UseManualTime()
            ->Iterations(smoke ? 1 : 60);
        benchmark::RegisterBenchmark(("lookup/sweep/getY2TileY" + at).c_str(), row_lookups_against_inline, side)
            ->UseManualTime()
            ->Iterations(smoke ? 1 : 60);
    }
    const std::int32_t sizes[] = {100, 1000, 10000};
    for (std::int32_t k : sizes)
        for (std::int32_t n : sizes) {
            if (smoke && (k > 100 || n > 100))
                continue;
            const std::string name = "cut/K=" + std::to_string(k) + "/n=" + std::to_string(n);
            // The iterations drop from 5 to 3 once k * n reaches 10 million, as 1000 by 10000
            // does. The largest product, 100 million, still fits in 32 bits.
            benchmark::RegisterBenchmark(name.c_str(), cut_against_reference, k, n)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(smoke ? 1 : (k * n >= 10'000'000 ? 3 : 5));
        }
}

} // namespace vorkel::bench
