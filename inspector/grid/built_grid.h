// A read-only view of one built grid, which every writer takes (summary,
// report, picture, page, check): the description it was built from, its
// flags, the built VorkelPl_arch, the site types its cells point into with
// their lists as the build left them, the overlap that stopped it and the
// library's diagnostics. The view owns nothing: whoever built the grid (the
// command line's grid_build, the Python package's Architecture) keeps all of
// it alive and unchanged while a writer reads it.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/build_options.h"
#include "grid/location_walk.h"
#include "io/progress.h"
#include "read/json_reader.h"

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
    // Where the library's overlap message starts in the diagnostics: it runs
    // from there to the end.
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

class built_grid {
public:
    // `recorded` holds the site types the cells point into, in list order;
    // `as_built` the same site types with their lists as the build left them
    // (after its I/O cut). The two are one array unless the owner has cut
    // the lists again since the build.
    built_grid(const arch_description& description, const build_flags& flags, const VorkelPl_arch& arch,
               const site* recorded, const site* as_built, std::size_t site_count,
               const std::optional<overlap>& overlap_found, const std::string& diagnostics)
        : description_(&description), flags_(flags), arch_(&arch), recorded_(recorded), as_built_(as_built),
          site_count_(site_count), overlap_(&overlap_found), diagnostics_(&diagnostics)
    {
    }

    const arch_description& description() const { return *description_; }
    const build_flags& flags() const { return flags_; }
    const VorkelPl_arch& arch() const { return *arch_; }
    const std::optional<overlap>& overlap_found() const { return *overlap_; }
    const std::string& diagnostics() const { return *diagnostics_; }

    std::size_t site_count() const { return site_count_; }
    // A site type with its list as the build left it.
    const site& site_at(std::size_t i) const { return as_built_[i]; }
    // The site type a cell of site i points to.
    const site* recorded(std::size_t i) const { return recorded_ + i; }
    // Position in the site list of a cell's site type.
    std::size_t index_of(const site* s) const { return static_cast<std::size_t>(s - recorded_); }

    std::int64_t cell_count() const;
    // The cell of a tile, or null when the tile lies outside the matrix.
    const plmtCell* cell(coord_t tile) const;
    // Per site type, the tiles whose cell holds it.
    std::vector<std::int64_t> tiles_per_site() const;

    lookup_answer lookup(coord_t loc) const;
    // Every location recorded (up to an overlap) to its tile and back, and
    // every occupied tile to its location and back (grid_check.cpp).
    check_result check(progress_counter* progress = nullptr) const;

    // Calls f(site index, location) for every location of the lists as the
    // build left them, in the order it recorded them, until f returns false.
    template <typename F>
    void for_each_location(F&& f) const
    {
        for (std::size_t i = 0; i < site_count_; ++i)
            if (!walk_locations(as_built_[i].locs, [&](coord_t loc) { return f(i, loc); }))
                return;
    }

private:
    const arch_description* description_;
    build_flags flags_;
    const VorkelPl_arch* arch_;
    const site* recorded_;
    const site* as_built_;
    std::size_t site_count_;
    const std::optional<overlap>* overlap_;
    const std::string* diagnostics_;
};

// The overlap that stopped a build, read off what the build left: the tile
// and the location from the library's overlap message (the last message of
// `diagnostics`, from `message_at`), the holder and its location from the
// tile's cell, and the incoming site type and the locations recorded before
// it from the arrays, array by array, up to the one holding the location.
// None when the message or the matrix does not show an overlap.
std::optional<overlap> find_overlap(const VorkelPl_arch& arch, const site* recorded, const site* as_built,
                                    std::size_t site_count, const std::string& diagnostics, std::size_t message_at);

// The highest tile row the build noted for "core" or "memoryDmux", or none
// when the build stopped at an overlap or no such site type holds a location
// (the library then leaves 0, which would read as a row).
std::optional<std::int32_t> noted_top_row(const built_grid& grid, const char* name);

} // namespace vorkel::inspector
