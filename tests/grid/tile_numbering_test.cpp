// Building the grid, its numbering: bounds, tile columns and rows under every
// flag, banding and merging, top rows, empty architectures, the bound 10000.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "arch_fixture.h"
#include "build_flags.h"

namespace vorkel::test {
namespace {

using table = std::vector<std::int32_t>;

// The fixture's architecture for the "GlobalMUX" cases: P (0, 0), Q (1, 30),
// R (2, 60), and "GlobalMUX" at (5, 100), above and to the right of them all.
class TileNumbering : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture for each test, so a build that empties GlobalMUX in one
    // test does not reach the next.
    test_arch with_mux{{"P", {{0, 0, 1, 1, 1, 1}}},
                       {"Q", {{1, 30, 1, 1, 1, 1}}},
                       {"R", {{2, 60, 1, 1, 1, 1}}},
                       {"GlobalMUX", {{5, 100, 1, 1, 1, 1}}}};
};

// "core" (2, 1, 2, 3, 3, 2) and P (3, 0, 0, 0, 1, 1):
//
//   y 4   C . C . C
//   y 1   C . C . C
//   y 0   . P . . .
//         2 3 4 5 6
TEST_F(TileNumbering, FlagsOnASmallArchitecture)
{
    // The flags stand in the order banded rows, keepEmptyLines, mergeFirstColumns. The tables are
    // indexed by coordinate and give the tile number, or -1 for a line without locations. Columns
    // 2, 3, 4 and 6 are in use, so x 6 gets tile 3; with keepEmptyLines each line from 0 on is
    // numbered, even those left of minX. Merging changes nothing here because x 0 and x 1 are
    // empty.
    struct {
        const char* what;
        flags f;
        table xt, yt;
        std::int32_t max_tile_x, max_tile_y, core_top;
    } const cases[] = {
        {"no flag", {false, false, false}, {-1, -1, 0, 1, 2, -1, 3}, {0, 1, -1, -1, 2}, 3, 2, 2},
        {"keepEmptyLines", {false, true, false}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 6, 4, 4},
        {"mergeFirstColumns", {false, false, true}, {-1, -1, 0, 1, 2, -1, 3}, {0, 1, -1, -1, 2}, 3, 2, 2},
    };
    for (const auto& c : cases) {
        test_arch t{{"core", {{2, 1, 2, 3, 3, 2}}}, {"P", {{3, 0, 0, 0, 1, 1}}}};
        build(t.arch, c.f);
        // The bounds are in coordinates, not tiles, so they are the same under every flag setting
        // tried here.
        EXPECT_EQ(t.arch.minX, 2) << c.what;
        EXPECT_EQ(t.arch.minY, 0) << c.what;
        EXPECT_EQ(t.arch.maxX, 6) << c.what;
        EXPECT_EQ(t.arch.maxY, 4) << c.what;
        EXPECT_EQ(x_table(t.arch), c.xt) << c.what;
        EXPECT_EQ(y_table(t.arch), c.yt) << c.what;
        EXPECT_EQ(t.arch.maxTileX, c.max_tile_x) << c.what;
        EXPECT_EQ(t.arch.maxTileY, c.max_tile_y) << c.what;
        EXPECT_EQ(t.arch.maxCoreTileY, c.core_top) << c.what;
        EXPECT_EQ(t.arch.maxMemoryDmuxTileY, 0) << c.what;
        EXPECT_EQ(t.arch.gridAux1, 0) << c.what;
        EXPECT_EQ(t.arch.gridAux2, 0) << c.what;
        // Every location sits on its tile, and only there.
        int held = 0;
        const std::vector<plmtCell> all = cells(t.arch);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].placement, 0u) << c.what;
            if (all[i].siteType == nullptr)
                continue;
            ++held;
            // The location stored in a cell must lead back to that same cell, which checks the
            // tables and the matrix index against each other.
            const coord_t tile = t.arch.getXY2TileXY({all[i].locX, all[i].locY});
            EXPECT_EQ(t.arch.plmtCellIndex(tile.x, tile.y), i) << c.what;
        }
        // Six locations of core and one of P. A location that overwrote another or was left out
        // would lower the count.
        EXPECT_EQ(held, 7) << c.what;
    }
}

TEST_F(TileNumbering, MergingTheFirstColumns)
{
    struct {
        const char* what;
        flags f;
        table xt;
        std::int32_t max_tile_x;
        // The tiles of Q's two locations, (1, 2) and (4, 2).
        coord_t q1, q2;
    } const cases[] = {
        {"no flag", {false, false, false}, {0, 1, -1, -1, 2}, 2, {1, 2}, {2, 2}},
        {"merged", {false, false, true}, {0, 0, -1, -1, 1}, 1, {0, 2}, {1, 2}},
        {"merged, keepEmptyLines has no effect on columns", {false, true, true}, {0, 0, -1, -1, 1}, 1, {0, 2}, {1, 2}},
        {"keepEmptyLines", {false, true, false}, {0, 1, 2, 3, 4}, 4, {1, 2}, {4, 2}},
    };
    for (const auto& c : cases) {
        // P uses rows 0 and 1 and Q uses row 2, so putting x 0 and x 1 into one tile column makes
        // no overlap. Column 4 then moves from tile 2 to tile 1.
        test_arch t{{"P", {{0, 0, 1, 1, 1, 2}}}, {"Q", {{1, 2, 3, 1, 2, 1}}}};
        build(t.arch, c.f);
        EXPECT_EQ(x_table(t.arch), c.xt) << c.what;
        EXPECT_EQ(y_table(t.arch), (table{0, 1, 2})) << c.what;
        EXPECT_EQ(t.arch.maxTileX, c.max_tile_x) << c.what;
        EXPECT_EQ(t.arch.maxTileY, 2) << c.what;
        EXPECT_EQ(t.arch.getXY2TileXY({1, 2}), c.q1) << c.what;
        EXPECT_EQ(t.arch.getXY2TileXY({4, 2}), c.q2) << c.what;
    }

    test_arch alone{{"P", {{1, 0, 1, 1, 2, 1}}}};
    build(alone.arch, {false, false, true});
    EXPECT_EQ(x_table(alone.arch), (table{-1, 0, 1})) << "x 1 opens the first column when x 0 is empty";
    EXPECT_EQ(alone.arch.maxTileX, 1);
}

TEST_F(TileNumbering, BandsAreMeasuredFromTheirFirstRow)
{
    // A band takes in rows less than 43 above its first one. Row 42 joins row 0, but row 43 opens
    // a band although it is just one above row 42; 85 - 43 = 42 stays in that band and 86 opens
    // the third. Each site type has its own x, so rows sharing a band do not collide.
    test_arch t{{"A", {{0, 0, 1, 1, 1, 1}}},
                {"B", {{1, 42, 1, 1, 1, 1}}},
                {"C", {{2, 43, 1, 1, 1, 1}}},
                {"D", {{3, 85, 1, 1, 1, 1}}},
                {"E", {{4, 86, 1, 1, 1, 1}}}};
    build(t.arch, {true, false, false});
    const table yt = y_table(t.arch);
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(yt.size()); ++y) {
        const std::int32_t expected = y == 0 || y == 42 ? 0 : y == 43 || y == 85 ? 1 : y == 86 ? 2 : -1;
        EXPECT_EQ(yt[static_cast<std::size_t>(y)], expected) << "y " << y;
    }
    EXPECT_EQ(t.arch.maxTileX, 4);
    EXPECT_EQ(t.arch.maxTileY, 2);
    // Five tile columns by three bands.
    EXPECT_EQ(cells(t.arch).size(), 15u);

    // 50 - 2 = 48 opens a second band, and the empty rows below y 2 get no number in spite of the
    // flag.
    test_arch keep{{"A", {{0, 2, 1, 1, 1, 1}}}, {"B", {{1, 50, 1, 1, 1, 1}}}};
    build(keep.arch, {true, true, false});
    EXPECT_EQ(keep.arch.maxTileY, 1) << "keepEmptyLines has no effect on banded rows";
    EXPECT_EQ(keep.arch.getY2TileY(0), -1);
}

TEST_F(TileNumbering, BandRowsDropGlobalMuxFirst)
{
    // The bounds below show that GlobalMUX is emptied before they are measured; otherwise they
    // would be 5 and 100. Q at y 30 shares the band of P, and R at y 60 opens the next.
    build(with_mux.arch, {true, false, false});
    EXPECT_EQ(with_mux.arch.maxX, 2);
    EXPECT_EQ(with_mux.arch.maxY, 60);
    EXPECT_EQ(with_mux.arch.getY2TileY(30), 0);
    EXPECT_EQ(with_mux.arch.getY2TileY(60), 1);
    EXPECT_EQ(with_mux.arch.maxTileX, 2);
    EXPECT_EQ(with_mux.arch.maxTileY, 1);
    EXPECT_TRUE(with_mux[3].locs.empty());
}

TEST_F(TileNumbering, WithoutBandsGlobalMuxIsBuiltLikeAnyOther)
{
    build(with_mux.arch, {false, false, false});
    EXPECT_EQ(with_mux.arch.maxX, 5);
    EXPECT_EQ(with_mux.arch.maxY, 100);
    EXPECT_EQ(x_table(with_mux.arch), (table{0, 1, 2, -1, -1, 3}));
    EXPECT_EQ(with_mux.arch.maxTileX, 3);
    EXPECT_EQ(with_mux.arch.maxTileY, 3);
    // The matrix is stored column by column: tile x times the number of tile rows, plus tile y.
    // With four rows, tile (3, 3) is element 15, the last.
    const plmtCell& mux = with_mux.arch.plmtMatrix[3 * 4 + 3];
    EXPECT_EQ(mux.siteType, &with_mux[3]);
    EXPECT_EQ(mux.locX, 5);
    EXPECT_EQ(mux.locY, 100);
}

TEST_F(TileNumbering, TopRowsUseTheStoredStep)
{
    // The zero y step of core counts as 1 when the grid is built, so core fills y 3 to 6. Its top
    // row is worked out with the stored 0 instead: 3 + 3 * 0 = 3, which is tile row 2. The first
    // memoryDmux array tops out at 0 + 2 * 2 = 4, tile row 3. The second has no rows and does not
    // raise that, though it still marks column 2.
    test_arch t{{"core", {{0, 3, 1, 0, 1, 4}}}, {"memoryDmux", {{1, 0, 1, 2, 1, 3}, {2, 7, 1, 1, 1, 0}}}};
    build(t.arch, {false, false, false});
    EXPECT_EQ(t.arch.maxX, 2);
    EXPECT_EQ(t.arch.maxY, 6);
    EXPECT_EQ(x_table(t.arch), (table{0, 1, 2}));
    EXPECT_EQ(y_table(t.arch), (table{0, -1, 1, 2, 3, 4, 5}));
    EXPECT_EQ(t.arch.maxTileX, 2);
    EXPECT_EQ(t.arch.maxTileY, 5);
    EXPECT_EQ(t.arch.maxCoreTileY, 2);
    EXPECT_EQ(t.arch.maxMemoryDmuxTileY, 3);

    // The highest core is the middle one, so taking just the first or just the last would give 0
    // or 1.
    test_arch every{{"core", {{0, 0, 1, 1, 1, 1}}}, {"core", {{1, 5, 1, 1, 1, 1}}}, {"core", {{2, 2, 1, 1, 1, 1}}}};
    build(every.arch, {false, false, false});
    EXPECT_EQ(every.arch.maxCoreTileY, 2) << "every site type named core counts";
}

TEST_F(TileNumbering, EmptyArchitectures)
{
    test_arch none;
    test_arch without_arrays{{"core", {}}, {"P", {}}};
    for (test_arch* t : {&none, &without_arrays}) {
        // A leftover value shows that the build resets the top row even when there is no core
        // location to set it.
        t->arch.maxCoreTileY = 9;
        build(t->arch, {false, false, false});
        // With no location to measure, the minimum stays at 10000 and the maximum at -1. The
        // tables and the matrix must exist even so.
        EXPECT_EQ(t->arch.minX, 10000);
        EXPECT_EQ(t->arch.minY, 10000);
        EXPECT_EQ(t->arch.maxX, -1);
        EXPECT_EQ(t->arch.maxY, -1);
        EXPECT_EQ(t->arch.maxTileX, -1);
        EXPECT_EQ(t->arch.maxTileY, -1);
        EXPECT_NE(t->arch.xToTileX, nullptr);
        EXPECT_NE(t->arch.yToTileY, nullptr);
        EXPECT_NE(t->arch.plmtMatrix, nullptr);
        EXPECT_EQ(t->arch.maxCoreTileY, 0);
        EXPECT_EQ(t->arch.maxMemoryDmuxTileY, 0);
    }
}

TEST_F(TileNumbering, CountsOfZeroStillMarkTheirLines)
{
    // P has two columns but no rows: it marks x 0 and x 2 and no y, so row 0 stays at -1 and row 1
    // becomes tile row 0.
    test_arch t{{"P", {{0, 0, 2, 1, 2, 0}}}, {"Q", {{1, 1, 1, 1, 1, 1}}}};
    build(t.arch, {false, false, false});
    EXPECT_EQ(t.arch.maxX, 2);
    EXPECT_EQ(t.arch.maxY, 1);
    EXPECT_EQ(x_table(t.arch), (table{0, 1, 2}));
    EXPECT_EQ(y_table(t.arch), (table{-1, 0}));
    EXPECT_EQ(t.arch.maxTileX, 2);
    EXPECT_EQ(t.arch.maxTileY, 0);
    const std::vector<plmtCell> all = cells(t.arch);
    // With a single tile row the element number equals the tile column, and Q at x 1 is element 1.
    // The columns of P have cells that hold nothing.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].siteType, i == 1 ? &t[1] : nullptr) << "element " << i;
}

TEST_F(TileNumbering, TheBound10000)
{
    // Coordinates above 10000 do not move the minimum, which ends up below the only location, but
    // they do raise the maximum. The x table therefore has 10006 entries, and all but the last are
    // -1.
    test_arch t{{"P", {{10005, 10003, 1, 1, 1, 1}}}};
    build(t.arch, {false, false, false});
    EXPECT_EQ(t.arch.minX, 10000);
    EXPECT_EQ(t.arch.minY, 10000);
    EXPECT_EQ(t.arch.maxX, 10005);
    EXPECT_EQ(t.arch.maxY, 10003);
    const table xt = x_table(t.arch);
    EXPECT_EQ(xt.back(), 0);
    EXPECT_EQ(std::count(xt.begin(), xt.end(), -1), 10005);
    EXPECT_EQ(cells(t.arch).size(), 1u);
}

} // namespace
} // namespace vorkel::test
