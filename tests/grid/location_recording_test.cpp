// Building the grid, its recording: every location on its tile, overlaps and
// what they leave, shared "GlobalIO" tiles, the I/O cut before measuring, and
// rebuilds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arch_fixture.h"
#include "build_flags.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

using table = std::vector<std::int32_t>;

TEST(LocationRecording, BandRowsMakeTheCoreOverlap)
{
    test_arch t{{"core", {{2, 1, 2, 3, 3, 2}}}, {"P", {{3, 0, 0, 0, 1, 1}}}};
    t.arch.maxCoreTileY = 77;
    stdout_capture out;
    EXPECT_EQ(outcome_of([&] { build(t.arch, {true, false, false}); }), outcome::zero);
    // The core has rows 1 and 4. With the first flag set both fall on tile row 0, so (2, 4) lands
    // on tile (0, 0), which (2, 1) already holds.
    EXPECT_EQ(out.text(), "Internal Error: overlapping tiles in architecture file\n"
                          "   core and core\n"
                          "location in the architecture file: (2, 4)\n"
                          "tile coordinates : (0, 0)\n");
    // The x of P, 3, lies between the core columns 2, 4 and 6 and takes tile column 1, which moves
    // the later ones up: four columns by one row, hence four cells.
    EXPECT_EQ(x_table(t.arch), (table{-1, -1, 0, 1, 2, -1, 3}));
    EXPECT_EQ(y_table(t.arch), (table{0, 0, -1, -1, 0}));
    EXPECT_EQ(t.arch.maxTileX, 3);
    EXPECT_EQ(t.arch.maxTileY, 0);
    EXPECT_EQ(cells(t.arch).size(), 4u);
    // The overlap ends the build before the top rows are noted, so the mark set above survives.
    EXPECT_EQ(t.arch.maxCoreTileY, 77);
}

TEST(LocationRecording, OverlapKeepsWhatWasRecorded)
{
    // P records tiles (0, 0) and (1, 0); Q then claims (1, 0).
    test_arch t{{"P", {{0, 0, 1, 1, 2, 1}}}, {"Q", {{1, 0, 1, 1, 1, 1}}}};
    t.arch.maxMemoryDmuxTileY = 5;
    stdout_capture out;
    EXPECT_EQ(outcome_of([&] { build(t.arch, {false, false, false}); }), outcome::zero);
    EXPECT_EQ(out.text(), "Internal Error: overlapping tiles in architecture file\n"
                          "   Q and P\n"
                          "location in the architecture file: (1, 0)\n"
                          "tile coordinates : (1, 0)\n");
    const std::vector<plmtCell> all = cells(t.arch);
    ASSERT_EQ(all.size(), 2u);
    for (std::int32_t i = 0; i < 2; ++i) {
        // With a single tile row the element index equals the tile column, and here also the x of
        // P. Element 1, which Q claimed, must still name P.
        EXPECT_EQ(all[static_cast<std::size_t>(i)].siteType, &t[0]);
        EXPECT_EQ(all[static_cast<std::size_t>(i)].locX, i);
    }
    EXPECT_EQ(t.arch.maxMemoryDmuxTileY, 5);
}

TEST(LocationRecording, GlobalIoLocationsShareATileSilently)
{
    test_arch t{{"GlobalIO", {{0, 0, 1, 1, 2, 1}}}};
    stdout_capture out;
    // With the third flag set, x 0 and x 1 fall on one tile column, so the second location meets
    // the first.
    build(t.arch, {false, false, true});
    EXPECT_EQ(out.text(), "");
    ASSERT_EQ(cells(t.arch).size(), 1u);
    EXPECT_EQ(t.arch.plmtMatrix[0].locX, 1) << "the later location stays";
}

TEST(LocationRecording, CutsRegularIoBeforeMeasuring)
{
    // The cut leaves zero steps as 5 and 32, which the build then measures.
    test_arch t{{"GlobalIO", {{0, 0, 1, 1, 1, 1}}}, {"RegularIO", {{0, 0, 0, 0, 2, 2}}}};
    stdout_capture out;
    build(t.arch, {false, false, false});
    EXPECT_EQ(out.text(), "");
    // With steps 5 and 32 the points are (0, 0), (5, 0), (0, 32) and (5, 32). Taking out (0, 0)
    // leaves the row at y 32 as one array and (5, 0) as another.
    EXPECT_EQ(t[1].locs, (loc_list{{0, 32, 5, 32, 2, 1}, {5, 0, 5, 32, 1, 1}}));
    EXPECT_EQ(t.arch.maxX, 5);
    EXPECT_EQ(t.arch.maxY, 32);
    // Tile (0, 0) belongs to GlobalIO alone; without the cut RegularIO would have claimed it too
    // and the build would have ended in an overlap.
    EXPECT_EQ(t.arch.plmtMatrix[0].siteType, &t[0]);
}

TEST(LocationRecording, WithoutArgumentsIsAllFlagsFalse)
{
    // Two equal architectures, because a build may change the site lists as well as the grid. The
    // mux at (3, 0) lies off the core's columns and rows.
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

TEST(LocationRecording, ARebuildReleasesTheEarlierGridFirst)
{
    VORKEL_REQUIRE_BINDING();
    // The global point (1, 1) is the middle of the regular x 0, 1, 2, so the cut splits one array
    // into two and the list has to grow.
    test_arch t{{"GlobalIO", {{1, 1, 1, 1, 1, 1}}}, {"RegularIO", {{0, 1, 1, 1, 3, 1}}}};
    const long baseline = Shw32LiveBlocks();
    build(t.arch, {false, false, false});
    const long with_grid = Shw32LiveBlocks();
    stdout_capture out;
    build(t.arch, {false, false, false});
    // The second build finds nothing left to cut. Had it not freed the first grid, the tables and
    // matrix of both would be counted here.
    EXPECT_EQ(Shw32LiveBlocks(), with_grid);
    EXPECT_EQ(out.text(), "") << "the cut ran without a grid held";
    t.arch.contractSiteLocs();
    EXPECT_EQ(Shw32LiveBlocks(), baseline) << "the regrown RegularIO list replaced its old storage";
}

} // namespace
} // namespace vorkel::test
