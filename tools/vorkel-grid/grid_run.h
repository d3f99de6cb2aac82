// One build of an architecture's grid through the library, and what the
// inspector reads off it: where an overlap stopped the build, the tiles each
// site type holds, lookups, and the round trip of every location to its tile
// and back.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "arch_file.h"
#include "progress.h"

namespace vorkel::inspector {

struct build_flags {
    bool band_rows = false;
    bool keep_empty_lines = false;
    bool merge_first_columns = false;
};

// The flags as given on the command line, or "none".
std::string flag_text(const build_flags& flags);

// What the tool is prepared to request: entries of one coordinate table and
// cells of the matrix. The defaults are 256 MiB per table and 768 MiB of
// 24-byte cells (a little over 5000 x 5000 tiles).
struct size_limits {
    std::int64_t max_table = std::int64_t{1} << 26;
    std::int64_t max_cells = std::int64_t{1} << 25;
};

// Refuses, with limit_error, an architecture whose tables, matrix or location
// walks would exceed what the tool is prepared to request from the memory
// manager or to walk. The bounds are conservative: they are computed from the
// file before the I/O cut, without numbering any line. First, an array whose
// last line lies past the 32-bit coordinates is refused with input_error.
void check_size_limits(const arch_description& arch, const build_flags& flags, const size_limits& limits = {});

// The location that stopped the build: the library wrote its overlap message
// and threw 0 while recording `loc` of `incoming` on `tile`, which already held
// `held_loc` of `holder`. Indices are positions in the site list.
struct overlap {
    std::size_t incoming;
    std::size_t holder;
    coord_t loc;
    coord_t tile;
    coord_t held_loc;
    std::int64_t before; // locations walked (and recorded) before this one
};

struct lookup_answer {
    coord_t loc;
    coord_t tile;         // getXY2TileXY
    std::int32_t row;     // getY2TileY of loc.y
    const plmtCell* cell; // the tile's cell, or null outside the matrix
};

struct check_result {
    std::int64_t locations = 0; // locations round-tripped
    std::int64_t tiles = 0;     // occupied tiles round-tripped
    std::int64_t mismatches = 0;
    std::vector<std::string> first; // the first few mismatches, as text
};

// Owns the site types handed to the library and the VorkelPl_arch built from
// them. Not copyable: the library's object points into the site list.
class grid_run {
public:
    // Builds at once. The library's diagnostics go to `diagnostics_to` as it
    // writes them and are kept in diagnostics(). An overlap is a result
    // (overlap_found()); an array the library cannot hold, memory not
    // obtained, or any other failure of the build throws input_error (the
    // architecture) or limit_error (memory).
    //
    // `fail_after`, a test control, lets only that many of the build's
    // allocations succeed (Shw32FailAfter).
    grid_run(arch_description description, build_flags flags, std::streambuf* diagnostics_to,
             std::optional<long> fail_after = std::nullopt);
    grid_run(const grid_run&) = delete;
    grid_run& operator=(const grid_run&) = delete;

    const arch_description& description() const { return description_; }
    const build_flags& flags() const { return flags_; }
    const VorkelPl_arch& arch() const { return arch_; }
    const std::optional<overlap>& overlap_found() const { return overlap_; }
    const std::string& diagnostics() const { return diagnostics_; }

    std::size_t site_count() const { return sites_.size(); }
    const site& site_at(std::size_t i) const { return sites_[i]; }
    // Position in the site list of a cell's site type.
    std::size_t index_of(const site* s) const { return static_cast<std::size_t>(s - sites_.data()); }

    std::int64_t cell_count() const;
    // The cell of a tile, or null when the tile lies outside the matrix.
    const plmtCell* cell(coord_t tile) const;
    // Per site type, the tiles whose cell holds it.
    std::vector<std::int64_t> tiles_per_site() const;

    lookup_answer lookup(coord_t loc);
    // Every location recorded (up to an overlap) to its tile and back, and
    // every occupied tile to its location and back.
    check_result check(progress_counter* progress = nullptr);

private:
    std::optional<overlap> locate_overlap();
    std::string refused_array() const;

    arch_description description_;
    build_flags flags_;
    std::vector<site> sites_;
    VorkelPl_arch arch_;
    std::optional<overlap> overlap_;
    std::string diagnostics_;
};

bool is_global_io(const site& s);

// Calls f(site index, location) for every location of the site types' lists
// as they stand (after the cut), in the order the build records them: site
// types, then arrays in list order, x outer and y inner, every step below 1
// read as 1. Stops when f returns false.
template <typename F>
void for_each_location(const VorkelPl_arch& arch, F&& f)
{
    for (std::size_t i = 0; i < arch.sites.size(); ++i)
        for (const siteLoc& a : arch.sites[i]->locs) {
            const std::int64_t sx = a.xStep < 1 ? 1 : a.xStep;
            const std::int64_t sy = a.yStep < 1 ? 1 : a.yStep;
            for (std::int64_t k = 0; k < a.xCount; ++k)
                for (std::int64_t m = 0; m < a.yCount; ++m)
                    if (!f(i, coord_t{static_cast<std::int32_t>(a.xStart + k * sx),
                                      static_cast<std::int32_t>(a.yStart + m * sy)}))
                        return;
        }
}

} // namespace vorkel::inspector
