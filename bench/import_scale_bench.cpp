// The importers' cost in the number of things they declare, against our JSON
// reader on the same number of site types, in turns in one loop: VPR tile
// declarations, VPR <layer die> elements and iCE40 extra cells of distinct
// names. x_json is the importer's time over the JSON reader's (target 2).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_support.h"
#include "read/icebox_reader.h"
#include "read/json_reader.h"
#include "read/vpr_reader.h"

namespace vorkel::bench {
namespace {

using namespace vorkel::inspector;

// N site types, each with the location `loc` (none when empty).
std::string json_sites(std::int64_t n, bool located)
{
    std::string t = "{\"sites\": [";
    // The comma goes before each element but the first, so n = 0 still closes as valid JSON. Names
    // stay distinct while the coordinates wrap at 100: i = 12345 gives x 45 and y 23, so locations
    // repeat after 10000 sites.
    for (std::int64_t i = 0; i < n; ++i)
        t += (i == 0 ? "\n{\"name\": \"t" : ",\n{\"name\": \"t") + std::to_string(i) + "\", \"locs\": [" +
             (located ? "[" + std::to_string(i % 100) + ", " + std::to_string(i / 100 % 100) + ", 1, 1, 1, 1]" : "") +
             "]}";
    return t + "]}";
}

// N empty tile declarations beside one fixed 2 by 2 layout, so that only the number of tiles grows
// with n.
std::string vpr_tiles(std::int64_t n)
{
    std::string t = "<architecture>\n<tiles>\n";
    for (std::int64_t i = 0; i < n; ++i)
        t += "<tile name=\"t" + std::to_string(i) + "\"/>\n";
    return t + "</tiles>\n<layout><fixed_layout name=\"f\" width=\"2\" height=\"2\"/></layout>\n</architecture>\n";
}

// The reverse of vpr_tiles: one declared tile, and n layer elements with die numbers 0 to n - 1
// inside a single 2 by 2 layout.
std::string vpr_layers(std::int64_t n)
{
    std::string t = "<architecture>\n<tiles><tile name=\"io\"/></tiles>\n<layout><fixed_layout name=\"f\" "
                    "width=\"2\" height=\"2\">\n";
    for (std::int64_t i = 0; i < n; ++i)
        t += "<layer die=\"" + std::to_string(i) + "\"/>\n";
    return t + "</fixed_layout></layout>\n</architecture>\n";
}

std::string extra_cells(std::int64_t n)
{
    std::string t = ".device 1k 100 100 0\n";
    // The coordinates wrap to stay within 0 to 99, the names do not: at n = 80000 each of the
    // 10000 positions is named by eight cells of different names.
    for (std::int64_t i = 0; i < n; ++i)
        t += ".extra_cell " + std::to_string(i % 100) + " " + std::to_string(i / 100 % 100) + " t" + std::to_string(i) +
             "\n";
    return t;
}

// Both texts are built by the caller before the loop, so generating them is not timed. `import`
// must return an object with arch.sites, whose size is handed to DoNotOptimize so that the work is
// not dropped.
template <typename Import>
void against_json(benchmark::State& state, const std::string& text, const std::string& json, Import&& import)
{
    double measured = 0, baseline = 0;
    for (auto _ : state) {
        const auto [t, p] = paired_round(
            state, [&] { benchmark::DoNotOptimize(import(text).arch.sites.size()); },
            [&] { benchmark::DoNotOptimize(read_arch_text("bench.json", json).sites.size()); });
        measured += t;
        baseline += p;
    }
    // A ratio of sums, not a mean of ratios: rounds of 30 over 10 and 10 over 30 give 40 / 40 = 1,
    // not 1.67.
    state.counters["x_json"] = measured / baseline;
}

const bool registered = [] {
    // Registration runs before main has parsed --smoke, so the size is chosen only when a
    // benchmark runs. The names therefore keep the full size even in a smoke run.
    const auto n = [](std::int64_t full) { return smoke ? std::int64_t{1000} : full; };
    // `n` is captured by value because the callback outlives this initialiser.
    benchmark::RegisterBenchmark("import/scale/vpr_tiles/160000",
                                 [n](benchmark::State& s) {
                                     against_json(
                                         s, vpr_tiles(n(160000)), json_sites(n(160000), false),
                                         [](const std::string& t) { return import::read_vpr("bench.xml", t, {}); });
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("import/scale/vpr_layers/100000",
                                 [n](benchmark::State& s) {
                                     against_json(
                                         s, vpr_layers(n(100000)), json_sites(n(100000), false),
                                         [](const std::string& t) { return import::read_vpr("bench.xml", t, {}); });
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark(
        "import/scale/icebox_extra_cells/80000",
        [n](benchmark::State& s) {
            import::icebox_options extra;
            extra.extra_cells = true;
            // Capturing `extra` by reference is enough, since against_json finishes before it goes
            // out of scope.
            against_json(s, extra_cells(n(80000)), json_sites(n(80000), true),
                         [&](const std::string& t) { return import::read_icebox("bench.txt", t, extra); });
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    return true;
}();

} // namespace
} // namespace vorkel::bench
