// The readings of the architecture that the library and the inspector share:
// the recognised site-type names, how each operation reads a step and the
// band reach (the cell index is public: VorkelPl_arch::plmtCellIndex). One home for each, so that the
// tool can never read an architecture differently from the library. (The
// literal reference of the tests keeps its own reading, on purpose.)
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vorkel::detail {

// The site-type names that mean something to the library, compared for exact
// equality of the whole text, case included.
inline constexpr const char* global_io = "GlobalIO";
inline constexpr const char* regular_io = "RegularIO";
inline constexpr const char* global_mux = "GlobalMUX";
inline constexpr const char* core = "core";
inline constexpr const char* memory_dmux = "memoryDmux";

inline bool is_named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// Two locations of these site types may share a tile: only "GlobalIO" with
// "GlobalIO". Any other pair on one tile is an overlap.
inline bool may_share_tile(const site& holder, const site& newcomer)
{
    return is_named(holder.name, global_io) && is_named(newcomer.name, global_io);
}

// Two arrays with the same six values.
constexpr bool same_array(const siteLoc& a, const siteLoc& b)
{
    return a.xStart == b.xStart && a.yStart == b.yStart && a.xStep == b.xStep && a.yStep == b.yStep &&
           a.xCount == b.xCount && a.yCount == b.yCount;
}

// The build reads every step below 1 as 1.
constexpr std::int64_t build_step(std::int32_t step) { return step < 1 ? 1 : step; }

// The last column and row of an array as the build reads it, in 64 bits.
constexpr std::int64_t build_last_x(const siteLoc& a)
{
    return a.xStart + (std::int64_t{a.xCount} - 1) * build_step(a.xStep);
}
constexpr std::int64_t build_last_y(const siteLoc& a)
{
    return a.yStart + (std::int64_t{a.yCount} - 1) * build_step(a.yStep);
}

// The top row noted for "core" and "memoryDmux" reads the stored step, zero and
// negative ones included, and at least one row.
constexpr std::int64_t noted_top_row(const siteLoc& a)
{
    const std::int64_t rows = a.yCount >= 1 ? a.yCount : 1;
    return a.yStart + (rows - 1) * std::int64_t{a.yStep};
}

inline bool has_noted_top_row(const char* name) { return is_named(name, core) || is_named(name, memory_dmux); }

// A last line, as the build reads it, that no 32-bit coordinate can hold.
constexpr bool past_coordinates(std::int64_t last_line)
{
    return last_line > std::numeric_limits<std::int32_t>::max() || last_line < std::numeric_limits<std::int32_t>::min();
}

// An array the build's tables could not hold: a negative start, a last line
// past 32 bits, or (for the site types whose top row is noted) a negative top
// row (`top_row_noted`: has_noted_top_row of its site type). The build refuses
// the first such array with its architecture-file error.
constexpr bool outside_build_domain(const siteLoc& a, bool top_row_noted)
{
    if (a.xStart < 0 || a.yStart < 0 || past_coordinates(build_last_x(a)) || past_coordinates(build_last_y(a)))
        return true;
    return top_row_noted && noted_top_row(a) < 0;
}

// Cutting reads a zero step as 5 in x and 32 in y, and writes it back.
constexpr std::int32_t cut_x_step(std::int32_t step) { return step == 0 ? 5 : step; }
constexpr std::int32_t cut_y_step(std::int32_t step) { return step == 0 ? 32 : step; }

// The cut's walk over a source array along one axis: from the start to the
// last line its raw step places (a step of 0 or below ends the walk at the
// start or before it), by the step read as at least 1. It stops at the
// largest coordinate, past which nothing can be cut.
constexpr std::int64_t cut_walk_last(std::int32_t start, std::int32_t step, std::int32_t count)
{
    constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
    const std::int64_t last = start + std::int64_t{step} * (std::int64_t{count} - 1);
    return last < int32_max ? last : int32_max;
}
constexpr std::int64_t cut_walk_step(std::int32_t step) { return build_step(step); }
// The coordinates that walk visits along one axis.
constexpr std::int64_t cut_walk_points(std::int32_t start, std::int32_t step, std::int32_t count)
{
    const std::int64_t last = cut_walk_last(start, step, count);
    return last < start ? 0 : (last - start) / cut_walk_step(step) + 1;
}

// The largest distance from a band's first row to a row that joins the band.
inline constexpr std::int32_t band_reach = 42;

} // namespace vorkel::detail
