// The comparison of two built grids, side a and side b: their site types
// matched by name, the locations only one side holds or that the two hold
// with different site types, and the same per tile where both grids number
// their tiles alike. Side b may be read moved by an offset (what --align
// chooses); its locations are then given where they land on side a.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::inspector::compare {

// One site-type name and what each side holds of it; a side without the
// name has no index. Several site types of one name on a side count as one,
// with the block size of the first.
struct site_row {
    std::string name;
    std::optional<std::size_t> index[2]; // first site type of the name on side a, b
    std::int64_t before[2] = {0, 0};     // locations before the I/O cut
    std::int64_t after[2] = {0, 0};      // after it
    std::int64_t tiles[2] = {0, 0};
    block_size block[2];

    bool same() const;
};

// Points (locations or tiles) that differ in one way for one name or pair
// of names, sorted (x, then y) and without repeats, and the same points as
// stepped arrays, each point once.
struct point_group {
    std::size_t name_a = 0, name_b = 0; // rows of the site table; only the side's own for only-a and only-b
    std::vector<coord_t> points;
    std::vector<siteLoc> arrays;
};

// The points only side a holds, only side b holds, or both with another
// site type, grouped by site type (by pair of types for a change).
struct point_difference {
    std::vector<point_group> only_a, only_b, changed;

    std::int64_t count(const std::vector<point_group>& groups) const;
    bool empty() const { return only_a.empty() && only_b.empty() && changed.empty(); }
};

// Whether both grids number their tiles alike: equal tile columns for every
// x and rows for every y over the union of both bounds (side b moved by the
// offset). Where they do not, the first coordinate that tells them apart.
struct numbering {
    bool same = false;
    char axis = 0;                   // 'x' or 'y' where they differ
    std::int64_t at = 0;             // the coordinate (in side a's frame)
    std::int32_t line[2] = {-1, -1}; // its tile line on side a, b (-1: none)
};

struct grid_diff {
    coord_t offset{0, 0}; // added to side b's locations
    std::vector<site_row> sites;
    point_difference locations;
    numbering tile_numbering;
    point_difference tiles;  // only when tile_numbering.same
    bool facts_same = false; // bounds, tile lines, cells, occupied tiles, highest rows
    bool overlap = false;    // a side stopped at an overlap

    bool same() const;
};

// Compares the grids as recorded: a side that stopped at an overlap is read
// up to it.
grid_diff diff_grids(const built_grid& a, const built_grid& b, coord_t offset = {0, 0});

// The side's site table, rows in order of first appearance on side a, then b.
std::vector<site_row> site_rows(const built_grid& a, const built_grid& b);

} // namespace vorkel::inspector::compare
