// What the inspector is prepared to ask of the library and the memory manager.
// The library requests whatever its tables and matrix need, and an
// architecture that reaches far enough asks for gigabytes, or for a cut or a
// walk that would not end in reasonable time; the tool refuses those up front,
// naming the array responsible, rather than leaving it to the system's memory.
// An array past the 32-bit coordinates is refused first, as bad input.
#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>

#include "grid/location_walk.h"
#include "grid/size_limits.h"

namespace vorkel::inspector {
namespace {

// Locations the build records and the tool walks again (overlap, check).
constexpr std::int64_t max_locations = std::int64_t{1} << 28;
// Array visits of the I/O cut: each "GlobalIO" location visits every array of
// the "RegularIO" list, which grows by up to three pieces a cut.
constexpr std::int64_t max_cut_visits = std::int64_t{1} << 32;
constexpr std::int64_t saturated = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t capped_sum(std::int64_t a, std::int64_t b) { return a > saturated - b ? saturated : a + b; }
std::int64_t capped_product(std::int64_t a, std::int64_t b) { return a != 0 && b > saturated / a ? saturated : a * b; }

std::int64_t last_line(std::int32_t start, std::int32_t count, std::int64_t step)
{
    return start + (std::int64_t{count} - 1) * step;
}

struct reach {
    std::int64_t last = -1; // the highest last line of any array
    std::size_t site = 0, array = 0;
    std::int64_t lines = 0; // an upper bound of the marked lines
};

// One direction of one array. The build reads a step below 1 as 1; the cut
// rewrites a zero step of a "RegularIO" array as `cut_step` (its reading of a
// zero step) when it visits any location, so both readings are counted.
void widen(reach& r, std::int32_t start, std::int32_t step, std::int32_t count, bool regular, std::int64_t cut_step,
           std::size_t site, std::size_t array)
{
    std::int64_t last = last_line(start, count, detail::build_step(step));
    std::int64_t lines = count > 0 ? count : 0;
    // A cut piece past 32 bits is refused by the library's own range check;
    // only a reading it can build asks for a table.
    if (regular && step == 0 && !detail::past_coordinates(last_line(start, count, cut_step))) {
        last = std::max(last, last_line(start, count, cut_step));
        lines *= 2;
    }
    if (last > r.last)
        r = {last, site, array, r.lines};
    r.lines = capped_sum(r.lines, lines);
}

// An array the build reads past the 32-bit coordinates is bad input, whatever
// the limits: no --max-table could make it fit.
void check_coordinates(const arch_description& arch, std::size_t site, std::size_t array)
{
    const siteLoc& a = arch.sites[site].locs[array];
    for (const auto& [last, line, axis] :
         {std::tuple{detail::build_last_x(a), "column", "x"}, std::tuple{detail::build_last_y(a), "row", "y"}})
        if (detail::past_coordinates(last))
            throw input_error(
                arch.path + ": " + array_place(arch, site, array) + ": the array goes past the " +
                (last < 0 ? "smallest coordinate, " + std::to_string(std::numeric_limits<std::int32_t>::min())
                          : "largest coordinate, " + std::to_string(std::numeric_limits<std::int32_t>::max())) +
                ": its last " + line + " would be " + axis + " " + std::to_string(last));
}

} // namespace

void check_size_limits(const arch_description& arch, const build_flags& flags, const size_limits& limits)
{
    reach x, y;
    std::int64_t locations = 0;
    std::int64_t global_io_visits = 0;
    std::int64_t regular_io_arrays = 0;
    for (std::size_t i = 0; i < arch.sites.size(); ++i) {
        const site_description& s = arch.sites[i];
        const bool regular = detail::is_named(s.name.c_str(), detail::regular_io);
        for (std::size_t j = 0; j < s.locs.size(); ++j) {
            const siteLoc& a = s.locs[j];
            check_coordinates(arch, i, j);
            widen(x, a.xStart, a.xStep, a.xCount, regular, detail::cut_x_step(0), i, j);
            widen(y, a.yStart, a.yStep, a.yCount, regular, detail::cut_y_step(0), i, j);
            locations = capped_sum(locations, location_count(a));
            if (detail::is_named(s.name.c_str(), detail::global_io)) {
                const std::int64_t visits = capped_product(detail::cut_walk_points(a.xStart, a.xStep, a.xCount),
                                                           detail::cut_walk_points(a.yStart, a.yStep, a.yCount));
                global_io_visits = capped_sum(global_io_visits, visits);
            }
        }
        if (regular)
            regular_io_arrays += static_cast<std::int64_t>(s.locs.size());
    }

    const std::string& path = arch.path;
    auto limit_note = [](std::int64_t limit, const char* option) {
        return ", more than vorkel-grid requests (" + std::to_string(limit) + "; " + option + " raises it)";
    };
    auto table_check = [&](const reach& r, const char* axis, const char* table) {
        if (r.last + 1 > limits.max_table)
            throw limit_error(path + ": " + array_place(arch, r.site, r.array) + " reaches " + axis + " " +
                              std::to_string(r.last) + ": the " + table + " table would need " +
                              std::to_string(r.last + 1) + " entries" + limit_note(limits.max_table, "--max-table"));
    };
    table_check(x, "x", "column");
    table_check(y, "y", "row");

    const std::int64_t x_entries = x.last + 1 > 0 ? x.last + 1 : 0;
    const std::int64_t y_entries = y.last + 1 > 0 ? y.last + 1 : 0;
    const std::int64_t columns =
        flags.keep_empty_lines && !flags.merge_first_columns ? x_entries : std::min(x_entries, x.lines);
    std::int64_t rows = flags.keep_empty_lines ? y_entries : std::min(y_entries, y.lines);
    if (flags.band_rows)
        rows = std::min({y_entries, y.lines, y_entries == 0 ? 0 : (y_entries - 1) / (detail::band_reach + 1) + 1});
    if (capped_product(columns, rows) > limits.max_cells)
        throw limit_error(path + ": the placement matrix could need up to " + std::to_string(columns) + " x " +
                          std::to_string(rows) + " = " + std::to_string(capped_product(columns, rows)) + " cells" +
                          limit_note(limits.max_cells, "--max-cells"));

    if (locations > max_locations)
        throw limit_error(path + ": the site types hold " + std::to_string(locations) +
                          " locations, more than vorkel-grid walks (" + std::to_string(max_locations) + ")");
    if (regular_io_arrays > 0 &&
        capped_product(global_io_visits, capped_sum(regular_io_arrays, capped_product(3, global_io_visits))) >
            max_cut_visits)
        throw limit_error(
            path + ": cutting " + std::to_string(global_io_visits) +
            " \"GlobalIO\" locations out of the \"RegularIO\" arrays is more work than vorkel-grid takes on");
}

} // namespace vorkel::inspector
