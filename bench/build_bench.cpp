// The build against the physical limit: one plain fill pass over as many bytes
// as the matrix and the tables, in freshly obtained memory (page faults are
// part of what the build must pay) and in memory already touched.
#include <benchmark/benchmark.h>

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"

namespace vorkel::bench {
namespace {

enum class layout { columns, small_arrays, sparse, banded };

// n x n tiles; every layout leaves x 0 and x 1 empty so that merging the first
// columns makes no overlap, and the banded one keeps rows one past the band
// reach apart, so that banding merges none.
void fill(owned_arch& a, layout l, std::int32_t n)
{
    site& core = a.add("core");
    switch (l) {
    case layout::columns:
        for (std::int32_t x = 0; x < n; ++x)
            core.locs.push_back({x + 2, 0, 1, 1, 1, n});
        break;
    case layout::small_arrays:
        for (std::int32_t bx = 0; bx < n / 4; ++bx)
            for (std::int32_t by = 0; by < n / 4; ++by)
                core.locs.push_back({2 + 4 * bx, 4 * by, 1, 1, 4, 4});
        break;
    case layout::sparse:
        for (std::int32_t x = 0; x < n; ++x)
            core.locs.push_back({1000 * x + 2, 0, 1, 1000, 1, n});
        break;
    case layout::banded:
        for (std::int32_t x = 0; x < n; ++x)
            core.locs.push_back({x + 2, 0, 1, vorkel::detail::band_reach + 1, 1, n});
        break;
    }
}

std::size_t grid_bytes(const VorkelPl_arch& a)
{
    const std::size_t cells = a.plmtCellCount();
    return cells * sizeof(plmtCell) + (static_cast<std::size_t>(a.maxX) + 1 + static_cast<std::size_t>(a.maxY) + 1) * 4;
}

// What any build must at least do: obtain that many bytes and write each
// once, as fast as the machine writes memory.
void fill_pass(plmtCell* cells, std::size_t count)
{
    std::memset(static_cast<void*>(cells), 0xff, count * sizeof(plmtCell));
    benchmark::DoNotOptimize(cells);
    benchmark::ClobberMemory();
}

void build_against_fill(benchmark::State& state, layout l, std::int32_t n, bool band, bool keep, bool merge)
{
    owned_arch a;
    fill(a, l, n);
    a.arch.expandSiteLocs(band, keep, merge);
    const std::size_t bytes = grid_bytes(a.arch);
    const std::size_t cells = (bytes + sizeof(plmtCell) - 1) / sizeof(plmtCell);
    a.arch.contractSiteLocs();
    std::unique_ptr<plmtCell[]> touched(new plmtCell[cells]);
    fill_pass(touched.get(), cells);

    double build = 0, fresh = 0, warm = 0;
    std::vector<double> rounds; // each round's build over its fresh fill
    for (auto _ : state) {
        const double t = seconds_of([&] { a.arch.expandSiteLocs(band, keep, merge); });
        a.arch.contractSiteLocs();
        plmtCell* memory = nullptr;
        const double f = seconds_of([&] {
            memory = new (std::nothrow) plmtCell[cells];
            fill_pass(memory, cells);
        });
        delete[] memory;
        const double w = seconds_of([&] { fill_pass(touched.get(), cells); });
        state.SetIterationTime(t);
        build += t;
        fresh += f;
        warm += w;
        rounds.push_back(t / f);
    }
    // The median of the rounds' ratios: a round that another process slowed
    // moves it less than it moves the sums.
    std::sort(rounds.begin(), rounds.end());
    if (!rounds.empty())
        state.counters["x_fresh_fill_median"] = rounds.size() % 2 == 1
                                                    ? rounds[rounds.size() / 2]
                                                    : (rounds[rounds.size() / 2 - 1] + rounds[rounds.size() / 2]) / 2;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["cells"] = static_cast<double>(a.arch.maxTileX + 1) * static_cast<double>(a.arch.maxTileY + 1);
    state.counters["x_fresh_fill"] = build / fresh;
    state.counters["x_touched_fill"] = build / warm;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// Peak resident memory of one build over the bytes of its matrix and tables:
// the high-water mark is reset first, so only the build's own peak counts.
void build_peak_memory(benchmark::State& state, std::int32_t n)
{
    for (auto _ : state) {
        owned_arch a;
        fill(a, layout::columns, n);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = status_kb("VmRSS");
        a.arch.expandSiteLocs();
        const long peak = status_kb("VmHWM");
        const double bytes = static_cast<double>(grid_bytes(a.arch));
        state.counters["grid_MB"] = bytes / 1e6;
        state.counters["peak_MB"] = static_cast<double>(peak - before) * 1024 / 1e6;
        state.counters["x_grid"] = static_cast<double>(peak - before) * 1024 / bytes;
    }
}

} // namespace

void register_build_benchmarks()
{
    const std::int32_t n = smoke ? 64 : build_side;
    struct {
        const char* name;
        layout l;
        bool band, keep, merge;
    } const runs[] = {
        {"build/columns", layout::columns, false, false, false},
        {"build/columns/keepEmptyLines", layout::columns, false, true, false},
        {"build/columns/mergeFirstColumns", layout::columns, false, false, true},
        {"build/columns/keep+merge", layout::columns, false, true, true},
        {"build/small_arrays", layout::small_arrays, false, false, false},
        {"build/sparse", layout::sparse, false, false, false},
        {"build/banded/bandRows", layout::banded, true, false, false},
        {"build/banded/all_flags", layout::banded, true, true, true},
    };
    for (const auto& r : runs)
        benchmark::RegisterBenchmark(r.name, build_against_fill, r.l, n, r.band, r.keep, r.merge)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(smoke ? 1 : 10);
    benchmark::RegisterBenchmark("build/peak_memory", build_peak_memory, n)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    // The columns layout from 10^3 to 10^8 cells in half decades; enough
    // iterations for small grids to time well, three for the largest.
    if (!sweep)
        return;
    for (int k = 0; k <= (smoke ? 0 : 10); ++k) {
        const double cells = std::pow(10.0, 3 + k / 2.0);
        const auto side = static_cast<std::int32_t>(std::lround(std::sqrt(cells)));
        const auto iterations = static_cast<benchmark::IterationCount>(std::clamp(1e7 / cells, 3.0, 1000.0));
        benchmark::RegisterBenchmark(("build/sweep/side=" + std::to_string(side)).c_str(), build_against_fill,
                                     layout::columns, smoke ? 16 : side, false, false, false)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(smoke ? 1 : iterations);
    }
}

} // namespace vorkel::bench
