// The readings of the architecture that the library and the inspector share:
// the recognised site-type names, how each operation reads a step, the band
// reach and the cell index of the matrix. One home for each, so that the
// tool can never read an architecture differently from the library. (The
// literal reference of the tests keeps its own reading, on purpose.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorkel::detail {

// The site-type names that mean something to the library, compared for exact
// equality of the whole text, case included.
inline constexpr const char* global_io = "GlobalIO";
inline constexpr const char* regular_io = "RegularIO";
inline constexpr const char* global_mux = "GlobalMUX";
inline constexpr const char* core = "core";
inline constexpr const char* memory_dmux = "memoryDmux";

inline bool is_named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// The build reads every step below 1 as 1.
constexpr std::int64_t build_step(std::int32_t step) { return step < 1 ? 1 : step; }

// Cutting reads a zero step as 5 in x and 32 in y, and writes it back.
constexpr std::int32_t cut_x_step(std::int32_t step) { return step == 0 ? 5 : step; }
constexpr std::int32_t cut_y_step(std::int32_t step) { return step == 0 ? 32 : step; }

// The largest distance from a band's first row to a row that joins the band.
inline constexpr std::int32_t band_reach = 42;

// The matrix element of tile (tx, ty): columns one after the other.
constexpr std::size_t cell_index(std::int32_t tx, std::int32_t ty, std::int32_t max_tile_y)
{
    return static_cast<std::size_t>(tx) * (static_cast<std::size_t>(max_tile_y) + 1) + static_cast<std::size_t>(ty);
}

} // namespace vorkel::detail
