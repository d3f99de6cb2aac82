// One build of an architecture's grid through the library, and what the
// inspector reads off it: where an overlap stopped the build, the tiles each
// site type holds, the highest rows noted, lookups and the round trip of
// --check (whose sections live in grid_check.cpp).
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "grid/build_options.h"
#include "grid/location_walk.h"
#include "io/progress.h"
#include "read/json_reader.h"
// Callers that check the limits before a build find them here too.
#include "grid/size_limits.h"

namespace vorkel::inspector {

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
    // Where the library's overlap message starts in grid_build::diagnostics():
    // it runs from there to the end.
    std::size_t message_at;
};

struct lookup_answer {
    coord_t loc;
    coord_t tile;         // getXY2TileXY
    std::int32_t row;     // getY2TileY of loc.y
    const plmtCell* cell; // the tile's cell, or null outside the matrix
};

// What the round trip of check() found (grid_check.cpp).
struct check_result {
    std::int64_t locations = 0; // locations round-tripped
    std::int64_t tiles = 0;     // occupied tiles round-tripped
    std::int64_t mismatches = 0;
    std::vector<std::string> first; // the first few mismatches, as text
};

// A caller's control around the library's build: `set(granted)` just before
// it and `set(-1)` after it, whatever the build's end. The command line's test
// build passes the memory manager's fail-after control here; the core itself
// knows no memory manager.
struct build_hook {
    void (*set)(long);
    long granted;
};

// Owns the site types handed to the library and the VorkelPl_arch built from
// them. Not copyable: the library's object points into the site list.
class grid_build {
public:
    // Builds at once. The library's diagnostics go to `diagnostics_to` as it
    // writes them and are kept in diagnostics(). An overlap is a result
    // (overlap_found()); an array the library cannot hold, memory not
    // obtained, or any other failure of the build throws input_error (the
    // architecture) or limit_error (memory).
    grid_build(arch_description description, build_flags flags, std::streambuf* diagnostics_to,
             std::optional<build_hook> around_build = std::nullopt);
    grid_build(const grid_build&) = delete;
    grid_build& operator=(const grid_build&) = delete;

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
    // every occupied tile to its location and back (grid_check.cpp).
    check_result check(progress_counter* progress = nullptr);

private:
    std::optional<overlap> locate_overlap(std::size_t message_at);
    std::string refused_array() const;

    arch_description description_;
    build_flags flags_;
    std::vector<site> sites_;
    VorkelPl_arch arch_;
    std::optional<overlap> overlap_;
    std::string diagnostics_;
};

// The highest tile row the build noted for "core" or "memoryDmux", or none
// when the build stopped at an overlap or no such site type holds a location
// (the library then leaves 0, which would read as a row).
std::optional<std::int32_t> noted_top_row(const grid_build& run, const char* name);

} // namespace vorkel::inspector
