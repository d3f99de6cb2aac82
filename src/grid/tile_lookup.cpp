// Lookups from architecture coordinates to tiles, recording a site type on a
// tile (with the overlap message), clearing the placement words and releasing
// the grid. Without a grid the lookups answer -1 and the rest does nothing.
#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <iostream>

#include "site_names.h"

VorkelPl_arch::~VorkelPl_arch()
{
    contractSiteLocs();
}

coord_t VorkelPl_arch::getXY2TileXY(const coord_t& loc)
{
    if (xToTileX == nullptr || yToTileY == nullptr)
        return {-1, -1};
    // The build never lets minX or minY drop below 0, so the box test also
    // keeps both reads inside the tables.
    if (loc.x >= minX && loc.x <= maxX && loc.y >= minY && loc.y <= maxY)
        return {xToTileX[loc.x], yToTileY[loc.y]};
    return {-1, -1};
}

std::int32_t VorkelPl_arch::getY2TileY(std::int32_t y) const
{
    // Only the upper bound belongs to the rule; below minY the table answers.
    if (yToTileY == nullptr || y > maxY || y < 0)
        return -1;
    return yToTileY[y];
}

void VorkelPl_arch::setSiteForTile(coord_t& tile, const site* s, coord_t& loc)
{
    if (plmtMatrix == nullptr)
        return;
    if (tile.x > maxTileX || tile.x < 0 || tile.y > maxTileY || tile.y < 0)
        return;
    plmtCell& cell = plmtMatrix[static_cast<std::size_t>(tile.x) * (static_cast<std::size_t>(maxTileY) + 1) +
                                static_cast<std::size_t>(tile.y)];
    if (cell.siteType != nullptr) {
        const bool both_global_io = vorkel::detail::is_named(cell.siteType->name, vorkel::detail::global_io) &&
                                    vorkel::detail::is_named(s->name, vorkel::detail::global_io);
        if (!both_global_io) {
            std::cout << "Internal Error: overlapping tiles in architecture file\n"
                      << "   " << s->name << " and " << cell.siteType->name
                      << "\nlocation in the architecture file: (" << loc.x << ", " << loc.y << ")"
                      << "\ntile coordinates : (" << tile.x << ", " << tile.y << ")" << std::endl;
            throw 0;
        }
    } else if (cell.locX != -1 || cell.locY != -1) {
        std::cout << "Stop here." << std::endl;
    }
    cell.siteType = s;
    cell.locX = loc.x;
    cell.locY = loc.y;
}

void VorkelPl_arch::clrPlmtMatrix()
{
    if (plmtMatrix == nullptr || maxTileX < 0 || maxTileY < 0)
        return;
    const std::size_t cells = (static_cast<std::size_t>(maxTileX) + 1) * (static_cast<std::size_t>(maxTileY) + 1);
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
