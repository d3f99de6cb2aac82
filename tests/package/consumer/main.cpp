// Builds a two-tile grid, checks one lookup and that the host's own new
// reaches the shared memory manager; exits 0 when all is well.
#include <shw32.h>
#include <vorkel/pl_arch.h>

#include <cstdio>

int main()
{
    const long before = Shw32LiveBlocks();
    int* volatile probe = new int(7);
    const bool host_bound = Shw32LiveBlocks() == before + 1;
    delete probe;
    if (!host_bound) {
        std::printf("the host's new does not reach the memory manager\n");
        return 3;
    }

    site core{"core", {{2, 1, 2, 3, 2, 1}}};
    long live = 0;
    {
        VorkelPl_arch arch;
        arch.sites.push_back(&core);
        arch.expandSiteLocs();
        const coord_t tile = arch.getXY2TileXY(coord_t{4, 1});
        live = Shw32LiveBlocks();
        std::printf("tile (%d, %d), %ld blocks live\n", tile.x, tile.y, live);
        if (tile.x != 1 || tile.y != 0 || arch.maxTileX != 1)
            return 1;
    }
    return live >= 3 ? 0 : 2;
}
