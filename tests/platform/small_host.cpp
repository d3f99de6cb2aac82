// A small host program for the address-space test: with the library it builds
// a grid, looks a location up, meets an overlap and releases the grid; built
// without it (VORKEL_PLAIN_HOST) it fills vectors of the same sizes, to show
// what a plain C++ process of that size needs.
#include <cstdio>
#include <vector>

#ifdef VORKEL_PLAIN_HOST
int main()
{
    std::vector<int> columns(10), rows(12), cells(10 * 12 * 2);
    columns[3] = rows[4] = cells[7] = 1;
    std::printf("%d\n", columns[3] + rows[4] + cells[7]);
    return 0;
}
#else
#  include <vorkel/pl_arch.h>

int main()
{
    site core{"core", {{2, 2, 1, 1, 8, 8}}};
    site ring{"RegularIO", {{0, 0, 1, 1, 10, 1}, {0, 11, 1, 1, 10, 1}}};
    site global{"GlobalIO", {{0, 0, 1, 1, 1, 1}}};
    site clash{"memoryDmux", {{3, 3, 1, 1, 1, 1}}};
    VorkelPl_arch arch;
    arch.sites = {&core, &ring, &global};
    arch.expandSiteLocs(false, false, false);
    const coord_t tile = arch.getXY2TileXY({5, 5});
    arch.clrPlmtMatrix();
    arch.contractSiteLocs();
    arch.sites.push_back(&clash);
    int thrown = -2;
    try {
        arch.expandSiteLocs();
    } catch (int code) {
        thrown = code;
    }
    arch.contractSiteLocs();
    std::printf("tile (%d, %d), overlap threw %d\n", tile.x, tile.y, thrown);
    return tile.x == 5 && tile.y == 4 && thrown == 0 ? 0 : 1;
}
#endif
