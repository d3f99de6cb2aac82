// Distinct architectures on distinct threads: each thread builds, looks up,
// clears, cuts and contracts its own objects under every flag setting while
// the others do the same and churn the memory manager, and must get exactly
// what one thread alone gets.
#include <shw32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "arch_fixture.h"

namespace vorkel::test {
namespace {

// A fabric of its own for each thread, w core columns by h rows. Rows lie 43
// apart and nothing stands at x = 1, so that banding rows and merging the
// first columns make no overlap:
//
//   RegularIO ring (even x at the bottom and top, x = 0 and w + 5 at the sides)
//   core at x 2 .. w + 1 | memoryDmux at x = w + 3 | GlobalMUX above the ring
//   GlobalIO on the ring's left side and bottom, cut out of it
struct fabric {
    fabric(int w, int h)
        : arch{{"core", {{2, 43, 1, 43, w, h}}},
               {"memoryDmux", {{w + 3, 43, 1, 86, 1, h / 2}}},
               {"RegularIO",
                {{0, 0, 2, 1, w / 2 + 3, 1}, {0, 43 * (h + 1), 2, 1, w / 2 + 3, 1}, {0, 43, w + 5, 43, 2, h}}},
               {"GlobalIO", {{0, 43, 1, 86, 1, h / 2}, {4, 0, 6, 1, w / 6, 1}}},
               {"GlobalMUX", {{2, 43 * (h + 2), 3, 1, w / 3, 1}}}}
    {
    }
    test_arch arch;
};

// What one build gives: bounds, top rows and the tile of every location.
struct outcome {
    std::int32_t max_tile_x, max_tile_y, core_top, memory_top;
    std::vector<coord_t> tiles;
    std::vector<int> holders; // index of the site type on the tile, -1 for none
    std::size_t cut_size;

    bool operator==(const outcome& o) const
    {
        return max_tile_x == o.max_tile_x && max_tile_y == o.max_tile_y && core_top == o.core_top &&
               memory_top == o.memory_top && tiles == o.tiles && holders == o.holders && cut_size == o.cut_size;
    }
};

outcome run(int w, int flag_bits)
{
    fabric f(w, w / 2);
    VorkelPl_arch& arch = f.arch.arch;
    arch.expandSiteLocs(flag_bits & 1, flag_bits & 2, flag_bits & 4);
    outcome o{arch.maxTileX, arch.maxTileY, arch.maxCoreTileY, arch.maxMemoryDmuxTileY, {}, {}, 0};
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs)
            for (std::int32_t i = 0; i < a.xCount; ++i)
                for (std::int32_t j = 0; j < a.yCount; ++j) {
                    const coord_t tile = arch.getXY2TileXY({a.xStart + i * a.xStep, a.yStart + j * a.yStep});
                    o.tiles.push_back(tile);
                    const site* holder = arch.plmtMatrix[tile.x * (arch.maxTileY + 1) + tile.y].siteType;
                    const auto at = std::find(arch.sites.begin(), arch.sites.end(), holder);
                    o.holders.push_back(at == arch.sites.end() ? -1 : static_cast<int>(at - arch.sites.begin()));
                }
    arch.clrPlmtMatrix();
    arch.contractSiteLocs();
    loc_list list{{0, 0, 1, 1, w, w}};
    for (int k = 0; k < w; k += 3)
        arch.removeSite(list, k, (k * 7) % w);
    o.cut_size = list.size();
    return o;
}

TEST(Threads, DistinctObjectsDoNotInterfere)
{
    constexpr int threads = 8;
    constexpr int rounds = 6;
    auto width = [](int t) { return 20 + 9 * t; };
    std::vector<std::vector<outcome>> alone(threads);
    for (int t = 0; t < threads; ++t)
        for (int bits = 0; bits < 8; ++bits)
            alone[t].push_back(run(width(t), bits));

    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    const long baseline = Shw32LiveBlocks();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<void*> churn;
            for (int r = 0; r < rounds; ++r)
                for (int bits = 0; bits < 8; ++bits) {
                    mismatches[t] += !(run(width(t), bits) == alone[t][bits]);
                    churn.push_back(Shw32Allocate(static_cast<std::size_t>(16 * (r + bits))));
                    if (churn.size() > 5) {
                        Shw32Release(churn.front());
                        churn.erase(churn.begin());
                    }
                }
            for (void* block : churn)
                Shw32Release(block);
        });
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

} // namespace
} // namespace vorkel::test
