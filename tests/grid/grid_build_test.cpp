// Building the grid: bounds, numbering under every flag, the matrix, recording,
// top rows, failures with the state they leave, and input the grid cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

using table = std::vector<std::int32_t>;
constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();

struct flags {
    bool band_rows, keep_empty, merge_first;
};

void build(VorkelPl_arch& arch, flags f)
{
    arch.expandSiteLocs(f.band_rows, f.keep_empty, f.merge_first);
}

// "core" (2, 1, 2, 3, 3, 2) and P (3, 0, 0, 0, 1, 1):
//
//   y 4   C . C . C
//   y 1   C . C . C
//   y 0   . P . . .
//         2 3 4 5 6
TEST(ExpandSiteLocs, FlagsOnASmallArchitecture)
{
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
            const coord_t tile = t.arch.getXY2TileXY({all[i].locX, all[i].locY});
            EXPECT_EQ(static_cast<std::size_t>(tile.x * (t.arch.maxTileY + 1) + tile.y), i) << c.what;
        }
        EXPECT_EQ(held, 7) << c.what;
    }
}

TEST(ExpandSiteLocs, BandRowsMakeTheCoreOverlap)
{
    test_arch t{{"core", {{2, 1, 2, 3, 3, 2}}}, {"P", {{3, 0, 0, 0, 1, 1}}}};
    t.arch.maxCoreTileY = 77;
    stdout_capture out;
    EXPECT_EQ(thrown_int([&] { build(t.arch, {true, false, false}); }), 0);
    EXPECT_EQ(out.text(), "Internal Error: overlapping tiles in architecture file\n"
                          "   core and core\n"
                          "location in the architecture file: (2, 4)\n"
                          "tile coordinates : (0, 0)\n");
    EXPECT_EQ(x_table(t.arch), (table{-1, -1, 0, 1, 2, -1, 3}));
    EXPECT_EQ(y_table(t.arch), (table{0, 0, -1, -1, 0}));
    EXPECT_EQ(t.arch.maxTileX, 3);
    EXPECT_EQ(t.arch.maxTileY, 0);
    EXPECT_EQ(cells(t.arch).size(), 4u);
    EXPECT_EQ(t.arch.maxCoreTileY, 77);
}

TEST(ExpandSiteLocs, MergingTheFirstColumns)
{
    struct {
        const char* what;
        flags f;
        table xt;
        std::int32_t max_tile_x;
        coord_t q1, q2;
    } const cases[] = {
        {"no flag", {false, false, false}, {0, 1, -1, -1, 2}, 2, {1, 2}, {2, 2}},
        {"merged", {false, false, true}, {0, 0, -1, -1, 1}, 1, {0, 2}, {1, 2}},
        {"merged, keepEmptyLines has no effect on columns", {false, true, true}, {0, 0, -1, -1, 1}, 1, {0, 2}, {1, 2}},
        {"keepEmptyLines", {false, true, false}, {0, 1, 2, 3, 4}, 4, {1, 2}, {4, 2}},
    };
    for (const auto& c : cases) {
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

TEST(ExpandSiteLocs, BandsAreMeasuredFromTheirFirstRow)
{
    test_arch t{{"A", {{0, 0, 1, 1, 1, 1}}}, {"B", {{1, 42, 1, 1, 1, 1}}}, {"C", {{2, 43, 1, 1, 1, 1}}},
                {"D", {{3, 85, 1, 1, 1, 1}}}, {"E", {{4, 86, 1, 1, 1, 1}}}};
    build(t.arch, {true, false, false});
    const table yt = y_table(t.arch);
    for (std::int32_t y = 0; y < static_cast<std::int32_t>(yt.size()); ++y) {
        const std::int32_t expected = y == 0 || y == 42 ? 0 : y == 43 || y == 85 ? 1 : y == 86 ? 2 : -1;
        EXPECT_EQ(yt[static_cast<std::size_t>(y)], expected) << "y " << y;
    }
    EXPECT_EQ(t.arch.maxTileX, 4);
    EXPECT_EQ(t.arch.maxTileY, 2);
    EXPECT_EQ(cells(t.arch).size(), 15u);

    test_arch keep{{"A", {{0, 2, 1, 1, 1, 1}}}, {"B", {{1, 50, 1, 1, 1, 1}}}};
    build(keep.arch, {true, true, false});
    EXPECT_EQ(keep.arch.maxTileY, 1) << "keepEmptyLines has no effect on banded rows";
    EXPECT_EQ(keep.arch.getY2TileY(0), -1);
}

TEST(ExpandSiteLocs, BandRowsDropGlobalMuxFirst)
{
    for (bool band : {true, false}) {
        test_arch t{{"P", {{0, 0, 1, 1, 1, 1}}}, {"Q", {{1, 30, 1, 1, 1, 1}}}, {"R", {{2, 60, 1, 1, 1, 1}}},
                    {"GlobalMUX", {{5, 100, 1, 1, 1, 1}}}};
        build(t.arch, {band, false, false});
        if (band) {
            EXPECT_EQ(t.arch.maxX, 2);
            EXPECT_EQ(t.arch.maxY, 60);
            EXPECT_EQ(t.arch.getY2TileY(30), 0);
            EXPECT_EQ(t.arch.getY2TileY(60), 1);
            EXPECT_EQ(t.arch.maxTileX, 2);
            EXPECT_EQ(t.arch.maxTileY, 1);
            EXPECT_TRUE(t[3].locs.empty());
        } else {
            EXPECT_EQ(t.arch.maxX, 5);
            EXPECT_EQ(t.arch.maxY, 100);
            EXPECT_EQ(x_table(t.arch), (table{0, 1, 2, -1, -1, 3}));
            EXPECT_EQ(t.arch.maxTileX, 3);
            EXPECT_EQ(t.arch.maxTileY, 3);
            const plmtCell& mux = t.arch.plmtMatrix[3 * 4 + 3];
            EXPECT_EQ(mux.siteType, &t[3]);
            EXPECT_EQ(mux.locX, 5);
            EXPECT_EQ(mux.locY, 100);
        }
    }
}

TEST(ExpandSiteLocs, TopRowsUseTheStoredStep)
{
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

    test_arch every{{"core", {{0, 0, 1, 1, 1, 1}}}, {"core", {{1, 5, 1, 1, 1, 1}}}, {"core", {{2, 2, 1, 1, 1, 1}}}};
    build(every.arch, {false, false, false});
    EXPECT_EQ(every.arch.maxCoreTileY, 2) << "every site type named core counts";
}

TEST(ExpandSiteLocs, EmptyArchitectures)
{
    test_arch none;
    test_arch without_arrays{{"core", {}}, {"P", {}}};
    for (test_arch* t : {&none, &without_arrays}) {
        t->arch.maxCoreTileY = 9;
        build(t->arch, {false, false, false});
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

TEST(ExpandSiteLocs, CountsOfZeroStillMarkTheirLines)
{
    test_arch t{{"P", {{0, 0, 2, 1, 2, 0}}}, {"Q", {{1, 1, 1, 1, 1, 1}}}};
    build(t.arch, {false, false, false});
    EXPECT_EQ(t.arch.maxX, 2);
    EXPECT_EQ(t.arch.maxY, 1);
    EXPECT_EQ(x_table(t.arch), (table{0, 1, 2}));
    EXPECT_EQ(y_table(t.arch), (table{-1, 0}));
    EXPECT_EQ(t.arch.maxTileX, 2);
    EXPECT_EQ(t.arch.maxTileY, 0);
    const std::vector<plmtCell> all = cells(t.arch);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].siteType, i == 1 ? &t[1] : nullptr) << "element " << i;
}

TEST(ExpandSiteLocs, OverlapKeepsWhatWasRecorded)
{
    test_arch t{{"P", {{0, 0, 1, 1, 2, 1}}}, {"Q", {{1, 0, 1, 1, 1, 1}}}};
    t.arch.maxMemoryDmuxTileY = 5;
    stdout_capture out;
    EXPECT_EQ(thrown_int([&] { build(t.arch, {false, false, false}); }), 0);
    EXPECT_EQ(out.text(), "Internal Error: overlapping tiles in architecture file\n"
                          "   Q and P\n"
                          "location in the architecture file: (1, 0)\n"
                          "tile coordinates : (1, 0)\n");
    const std::vector<plmtCell> all = cells(t.arch);
    ASSERT_EQ(all.size(), 2u);
    for (std::int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(all[static_cast<std::size_t>(i)].siteType, &t[0]);
        EXPECT_EQ(all[static_cast<std::size_t>(i)].locX, i);
    }
    EXPECT_EQ(t.arch.maxMemoryDmuxTileY, 5);
}

TEST(ExpandSiteLocs, TheBound10000)
{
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

TEST(ExpandSiteLocs, GlobalIoLocationsShareATileSilently)
{
    test_arch t{{"GlobalIO", {{0, 0, 1, 1, 2, 1}}}};
    stdout_capture out;
    build(t.arch, {false, false, true});
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(cells(t.arch).size(), 1u);
    EXPECT_EQ(t.arch.plmtMatrix[0].locX, 1) << "the later location stays";
}

TEST(ExpandSiteLocs, CutsRegularIoBeforeMeasuring)
{
    // The cut leaves zero steps as 5 and 32, which the build then measures.
    test_arch t{{"GlobalIO", {{0, 0, 1, 1, 1, 1}}}, {"RegularIO", {{0, 0, 0, 0, 2, 2}}}};
    stdout_capture out;
    build(t.arch, {false, false, false});
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(t[1].locs, (loc_list{{0, 32, 5, 32, 2, 1}, {5, 0, 5, 32, 1, 1}}));
    EXPECT_EQ(t.arch.maxX, 5);
    EXPECT_EQ(t.arch.maxY, 32);
    EXPECT_EQ(t.arch.plmtMatrix[0].siteType, &t[0]);
}

TEST(ExpandSiteLocs, WithoutArgumentsIsAllFlagsFalse)
{
    test_arch a{{"core", {{2, 1, 2, 3, 3, 2}}}, {"GlobalMUX", {{3, 0, 0, 0, 1, 1}}}};
    test_arch b{{"core", {{2, 1, 2, 3, 3, 2}}}, {"GlobalMUX", {{3, 0, 0, 0, 1, 1}}}};
    a.arch.expandSiteLocs();
    build(b.arch, {false, false, false});
    EXPECT_EQ(x_table(a.arch), x_table(b.arch));
    EXPECT_EQ(y_table(a.arch), y_table(b.arch));
    EXPECT_EQ(a.arch.maxTileX, b.arch.maxTileX);
    EXPECT_EQ(a.arch.maxTileY, b.arch.maxTileY);
    EXPECT_EQ(a[1].locs.size(), 1u);
}

TEST(ExpandSiteLocs, ARebuildReleasesTheEarlierGridFirst)
{
    VORKEL_REQUIRE_BINDING();
    test_arch t{{"GlobalIO", {{1, 1, 1, 1, 1, 1}}}, {"RegularIO", {{0, 1, 1, 1, 3, 1}}}};
    const long baseline = Shw32LiveBlocks();
    build(t.arch, {false, false, false});
    const long with_grid = Shw32LiveBlocks();
    stdout_capture out;
    build(t.arch, {false, false, false});
    EXPECT_EQ(Shw32LiveBlocks(), with_grid);
    EXPECT_EQ(out.text(), "") << "the cut ran without a grid held";
    t.arch.contractSiteLocs();
    EXPECT_EQ(Shw32LiveBlocks(), baseline) << "the regrown RegularIO list replaced its old storage";
}

TEST(ExpandSiteLocs, EachFailedRequestLeavesItsState)
{
    VORKEL_REQUIRE_BINDING();
    // Three requests in order: x table, y table, matrix.
    for (long granted = 0; granted <= 2; ++granted) {
        test_arch t{{"core", {{2, 1, 2, 3, 3, 2}}}};
        t.arch.maxTileX = 55;
        t.arch.maxCoreTileY = 66;
        const long baseline = Shw32LiveBlocks();
        int code = 1;
        {
            stdout_capture out;
            fail_after limit(granted);
            code = thrown_int([&] { build(t.arch, {false, false, false}); });
            EXPECT_EQ(out.text(), "") << granted;
        }
        EXPECT_EQ(code, -1) << granted;
        EXPECT_EQ(t.arch.maxX, 6) << "bounds are measured before any request";
        EXPECT_EQ(t.arch.maxCoreTileY, 66) << granted;
        EXPECT_EQ(t.arch.xToTileX == nullptr, granted == 0) << granted;
        EXPECT_EQ(t.arch.yToTileY == nullptr, granted <= 1) << granted;
        EXPECT_EQ(t.arch.plmtMatrix, nullptr) << granted;
        if (granted < 2) {
            EXPECT_EQ(t.arch.maxTileX, 55) << granted;
        } else {
            EXPECT_EQ(x_table(t.arch), (table{-1, -1, 0, -1, 1, -1, 2}));
            EXPECT_EQ(t.arch.maxTileX, 2);
            EXPECT_EQ(t.arch.maxTileY, 1);
        }
        t.arch.contractSiteLocs();
        EXPECT_EQ(Shw32LiveBlocks(), baseline) << granted;
    }
}

TEST(ExpandSiteLocs, ArraysTheGridCannotHoldAreAnArchitectureError)
{
    struct {
        const char* what;
        const char* name;
        siteLoc bad;
        const char* array_text;
    } const cases[] = {
        {"negative xStart", "P", {-1, 0, 1, 1, 2, 2}, "(-1, 0, 1, 1, 2, 2)"},
        {"negative yStart without locations", "P", {0, -3, 1, 1, 0, 0}, "(0, -3, 1, 1, 0, 0)"},
        {"last x past 32 bits", "P", {big - 1, 0, 1, 1, 3, 1}, "(2147483646, 0, 1, 1, 3, 1)"},
        {"last y past 32 bits", "P", {0, 5, 1, big, 1, 2}, "(0, 5, 1, 2147483647, 1, 2)"},
        {"last x below 32 bits", "P", {0, 0, big, 1, std::numeric_limits<std::int32_t>::min(), 1},
         "(0, 0, 2147483647, 1, -2147483648, 1)"},
        {"negative top row of a core array", "core", {0, 4, 1, -2, 1, 4}, "(0, 4, 1, -2, 1, 4)"},
    };
    for (const auto& c : cases) {
        VORKEL_REQUIRE_BINDING();
        test_arch t{{"Q", {{0, 0, 1, 1, 1, 1}}}, {c.name, {c.bad}}};
        std::string written;
        written.reserve(256);
        const long baseline = Shw32LiveBlocks();
        {
            stdout_capture out;
            EXPECT_EQ(thrown_int([&] { build(t.arch, {false, false, false}); }), 0) << c.what;
            written = out.text();
        }
        EXPECT_EQ(written, std::string("Internal Error: location array out of range in architecture file\n   ") +
                                  c.name + "\nlocation array in the architecture file: " + c.array_text + "\n")
            << c.what;
        EXPECT_EQ(t.arch.xToTileX, nullptr) << c.what;
        EXPECT_EQ(Shw32LiveBlocks(), baseline) << c.what << ": nothing is requested";
    }
}

TEST(ExpandSiteLocs, SizesThatCannotBeRequestedFailAsMemoryDoes)
{
    // A last x of 2^31 - 1 needs a table of 2^31 entries.
    test_arch wide{{"P", {{big, 0, 1, 1, 1, 1}}}};
    EXPECT_EQ(thrown_int([&] { build(wide.arch, {false, false, false}); }), -1);
    EXPECT_EQ(wide.arch.xToTileX, nullptr);
    EXPECT_EQ(wide.arch.maxX, big);

    // 65536 x 65536 tiles: more cells than a signed 32-bit count holds.
    test_arch dense{{"P", {{0, 0, 1, 1, 65536, 1}}}, {"Q", {{0, 1, 1, 1, 1, 65535}}}};
    EXPECT_EQ(thrown_int([&] { build(dense.arch, {false, false, false}); }), -1);
    EXPECT_NE(dense.arch.yToTileY, nullptr);
    EXPECT_EQ(dense.arch.plmtMatrix, nullptr);
    EXPECT_EQ(dense.arch.maxTileX, 65535);
    EXPECT_EQ(dense.arch.maxTileY, 65535);

    // 40000 x 40000 tiles fit the count but not the machine: 1.6e9 cells.
    if (std::ifstream("/proc/sys/vm/overcommit_memory").get() == '1') {
        GTEST_SKIP() << "memory is overcommitted without limit here: a matrix too large is not refused";
    }
    test_arch huge{{"P", {{0, 0, 1, 1, 40000, 1}}}, {"Q", {{0, 1, 1, 1, 1, 39999}}}};
    EXPECT_EQ(thrown_int([&] { build(huge.arch, {false, false, false}); }), -1);
    EXPECT_EQ(huge.arch.plmtMatrix, nullptr);
    EXPECT_EQ(huge.arch.maxTileX, 39999);
}

} // namespace
} // namespace vorkel::test
