// The members that work on a built grid: the exported copies of the two
// lookups, recording a site type on a tile (with the overlap rule), clearing
// the placement words and releasing the grid. Without a grid the lookups
// answer -1 and the rest does nothing.
#include <vorkel/detail/domain_rules.h>
#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "tile_record.h"

VorkelPl_arch::~VorkelPl_arch() { contractSiteLocs(); }

// The lookups are defined inline in the header; taking their addresses here
// emits them in the library too, so that they stand in its export table.
[[gnu::used]] static const auto exported_lookups =
    std::make_pair(&VorkelPl_arch::getXY2TileXY, &VorkelPl_arch::getY2TileY);

void VorkelPl_arch::setSiteForTile(coord_t& tile, const site* s, coord_t& loc)
{
    if (plmtMatrix == nullptr)
        return;
    if (tile.x > maxTileX || tile.x < 0 || tile.y > maxTileY || tile.y < 0)
        return;
    plmtCell& cell = plmtMatrix[plmtCellIndex(tile.x, tile.y)];
    vorkel::detail::record_on_tile(cell, tile, s, loc, [] {});
}

void VorkelPl_arch::clrPlmtMatrix()
{
    if (plmtMatrix == nullptr || maxTileX < 0 || maxTileY < 0)
        return;
    const std::size_t cells = plmtCellCount();
    for (std::size_t i = 0; i < cells; ++i)
        plmtMatrix[i].placement = 0;
}

void VorkelPl_arch::contractSiteLocs()
{
    delete[] xToTileX;
    delete[] yToTileY;
    delete[] plmtMatrix;
    xToTileX = nullptr;
    yToTileY = nullptr;
    plmtMatrix = nullptr;
}
