// A placement tool in miniature: it fills the site list, builds the grid,
// asks where a few locations fall, clears the placement words and releases
// the grid. Errors of the build arrive as thrown integers.
#include <vorkel/pl_arch.h>

#include <cstdio>

int main()
{
    // Core columns at x 2..9, a memory column at x 12, an I/O ring, and one
    // global I/O location inside the ring that the build cuts out of it.
    site core{"core", {{2, 2, 1, 1, 8, 8}}};
    site memory{"memoryDmux", {{12, 2, 1, 4, 1, 2}}};
    site ring{"RegularIO", {{0, 0, 1, 1, 15, 1}, {0, 11, 1, 1, 15, 1}, {0, 1, 14, 1, 2, 10}}};
    site global{"GlobalIO", {{0, 5, 1, 1, 1, 1}}};

    VorkelPl_arch arch;
    arch.sites = {&core, &memory, &ring, &global};
    try {
        arch.expandSiteLocs(false, false, false);
    } catch (int code) {
        std::printf("build failed with %d\n", code);
        return 1;
    }
    std::printf("%d x %d tiles, core up to row %d, memory up to row %d\n", arch.maxTileX + 1, arch.maxTileY + 1,
                arch.maxCoreTileY, arch.maxMemoryDmuxTileY);
    for (const coord_t loc : {coord_t{2, 2}, coord_t{12, 6}, coord_t{0, 5}, coord_t{1, 1}, coord_t{40, 3}}) {
        const coord_t tile = arch.getXY2TileXY(loc);
        const plmtCell* cell =
            tile.x < 0 || tile.y < 0 ? nullptr : &arch.plmtMatrix[arch.plmtCellIndex(tile.x, tile.y)];
        std::printf("(%d, %d) -> tile (%d, %d) %s\n", loc.x, loc.y, tile.x, tile.y,
                    cell && cell->siteType ? cell->siteType->name : "-");
    }
    arch.clrPlmtMatrix();
    arch.contractSiteLocs();
    return 0;
}
