// Test support for the GoogleTest suites: the framework-free helpers (an
// architecture that owns its site types, the records' equality and printing,
// standard-output capture, the outcome of an operation), the narrow access to
// the private members, and readings of a built grid.
#pragma once

#include <vorkel/pl_arch.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "outcome.h"
#include "owned_arch.h"
#include "records_io.h"
#include "stdout_capture.h"

using loc_list = std::vector<siteLoc>;

// The private members, for the tests that exercise them directly.
struct VorkelPl_archTestAccess {
    static void setSiteForTile(VorkelPl_arch& arch, coord_t tile, const site* s, coord_t loc)
    {
        arch.setSiteForTile(tile, s, loc);
    }
    static void removeOverlapFromSites(VorkelPl_arch& arch, const site* source, site* target)
    {
        arch.removeOverlapFromSites(source, target);
    }
    static void removeOverlappingSites(VorkelPl_arch& arch, bool dropGlobalMux)
    {
        arch.removeOverlappingSites(dropGlobalMux);
    }
};

namespace vorkel::test {

// Every cell of the matrix, in element order.
inline std::vector<plmtCell> cells(const VorkelPl_arch& arch)
{
    if (arch.plmtMatrix == nullptr)
        return {};
    return {arch.plmtMatrix, arch.plmtMatrix + arch.plmtCellCount()};
}

inline std::vector<std::int32_t> x_table(const VorkelPl_arch& arch)
{
    return {arch.xToTileX, arch.xToTileX + (arch.maxX + 1)};
}
inline std::vector<std::int32_t> y_table(const VorkelPl_arch& arch)
{
    return {arch.yToTileY, arch.yToTileY + (arch.maxY + 1)};
}

} // namespace vorkel::test

namespace vorkel::test {

// Hands the object a grid made by hand, owned as a build would own it: tables
// from array new, an empty matrix of (maxTileX + 1) x (maxTileY + 1) cells.
inline void give_grid(VorkelPl_arch& arch, const std::vector<std::int32_t>& xt, const std::vector<std::int32_t>& yt,
                      std::int32_t max_tile_x, std::int32_t max_tile_y, std::int32_t min_x = 0, std::int32_t min_y = 0)
{
    arch.contractSiteLocs();
    arch.minX = min_x;
    arch.minY = min_y;
    arch.maxX = static_cast<std::int32_t>(xt.size()) - 1;
    arch.maxY = static_cast<std::int32_t>(yt.size()) - 1;
    arch.maxTileX = max_tile_x;
    arch.maxTileY = max_tile_y;
    arch.xToTileX = new std::int32_t[xt.size()];
    std::copy(xt.begin(), xt.end(), arch.xToTileX);
    arch.yToTileY = new std::int32_t[yt.size()];
    std::copy(yt.begin(), yt.end(), arch.yToTileY);
    const std::size_t n = arch.plmtCellCount();
    arch.plmtMatrix = new plmtCell[n];
    std::fill_n(arch.plmtMatrix, n, plmtCell{-1, -1, 0, nullptr});
}

} // namespace vorkel::test
