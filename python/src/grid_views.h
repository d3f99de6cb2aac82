// numpy arrays over the grid's tables and matrix, without copies: each view's
// base keeps the build's memory alive, so no view outlives what it shows.
#pragma once

#include <pybind11/numpy.h>

#include <vector>

#include "architecture.h"

namespace vorkel::python {

// Raised when the table or matrix asked for is not held.
class no_grid_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new int32 array (N, 6) of location arrays, one row per siteLoc: xStart,
// yStart, xStep, yStep, xCount, yCount.
pybind11::array arrays_of(const std::vector<siteLoc>& locs);

// Read-only int32 views of xToTileX (maxX + 1 entries) and yToTileY.
pybind11::array x_to_tile_view(const architecture& a);
pybind11::array y_to_tile_view(const architecture& a);
// The placement words, writable, shape (maxTileX + 1, maxTileY + 1).
pybind11::array placement_view(const architecture& a);
// The recorded locations, read-only, shape (maxTileX + 1, maxTileY + 1, 2).
pybind11::array tile_location_view(const architecture& a);
// A new int32 array: each tile's site index, or -1 for an empty tile.
pybind11::array tile_site_array(const architecture& a);
// A new int32 array (N, 5), one row per occupied tile in column-major
// order: the site index and the tiles its block covers, tx0, ty0, tx1, ty1.
pybind11::array block_tiles_array(const architecture& a);
// A new int32 array like tile_site_array, with every tile a block covers
// marked with the block's site index (the last block in that order where
// blocks meet).
pybind11::array tile_cover_array(const architecture& a);

} // namespace vorkel::python
