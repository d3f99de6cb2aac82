// Lookups, recording on tiles with the overlap rules, clearing and releasing,
// on small grids given by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

using access = VorkelPl_archTestAccess;

// Three tile columns, two tile rows:
//
//   x:  0  1  2  3  4      y:  0  1  2
//  tx: -1  0  1 -1  2     ty:  0 -1  1
//
// minX 1, minY 0, maxX 4, maxY 2.
class PlacementMatrix : public ::testing::Test {
protected:
    // The tables are followed by maxTileX, maxTileY, minX and minY. Tests that loop over cases
    // call this again, so that each case starts from a matrix with nothing recorded.
    void SetUp() override { give_grid(arch, {-1, 0, 1, -1, 2}, {0, -1, 1}, 2, 1, 1, 0); }

    // Reads through the library's own index, so it follows the element order that
    // RecordsOnlyInsideTheMatrixInElementOrder checks by number. The tests pass only tiles inside
    // the 3 x 2 matrix.
    const plmtCell& cell(std::int32_t tx, std::int32_t ty) const
    {
        return arch.plmtMatrix[arch.plmtCellIndex(tx, ty)];
    }

    VorkelPl_arch arch;
    // The location lists stay empty because the tests hand setSiteForTile() a tile and a location
    // directly.
    site core{"core", {}};
    site regular{"RegularIO", {}};
    site global{"GlobalIO", {}};
    // A second object with the same name as global, to tell a rule on names from one on site
    // identity.
    site global2{"GlobalIO", {}};
    site global_lower{"globalIO", {}};
};

TEST_F(PlacementMatrix, RecordsOnlyInsideTheMatrixInElementOrder)
{
    struct {
        const char* what;
        coord_t tile;
        // Tiles are stored column by column, as tx * 2 + ty with two rows: (1, 0) is element 2 and
        // (2, 1) is element 5. The tile (0, 2) would also give 2, inside the storage, so the row
        // needs a test of its own.
        int element; // -1: nothing may be written
    } const cases[] = {
        {"first tile", {0, 0}, 0},         {"tile (1, 0)", {1, 0}, 2}, {"last tile", {2, 1}, 5},
        {"column -1", {-1, 0}, -1},        {"row -1", {0, -1}, -1},    {"column past maxTileX", {3, 0}, -1},
        {"row past maxTileY", {0, 2}, -1},
    };
    for (const auto& c : cases) {
        SetUp();
        stdout_capture out;
        access::setSiteForTile(arch, c.tile, &core, {7, 9});
        // All six elements are checked, so a write that lands on a wrong tile shows as well as one
        // that is lacking.
        for (int i = 0; i < 6; ++i) {
            const plmtCell& got = arch.plmtMatrix[i];
            if (i == c.element) {
                EXPECT_EQ(got.siteType, &core) << c.what;
                EXPECT_EQ(got.locX, 7) << c.what;
                EXPECT_EQ(got.locY, 9) << c.what;
            } else {
                EXPECT_EQ(got.siteType, nullptr) << c.what << ", element " << i;
                // A locX of -1 with no site type is the state of a cell on which nothing was
                // recorded.
                EXPECT_EQ(got.locX, -1) << c.what << ", element " << i;
            }
        }
        EXPECT_EQ(out.text(), "") << c.what;
    }
}

TEST_F(PlacementMatrix, OverlapRules)
{
    struct {
        const char* what;
        site* first;
        site* second;
        bool overlap;
    } const cases[] = {
        {"GlobalIO on GlobalIO, one site type", &global, &global, false},
        {"GlobalIO on GlobalIO, two site types", &global, &global2, false},
        {"GlobalIO on RegularIO", &regular, &global, true},
        {"RegularIO on GlobalIO", &global, &regular, true},
        {"one ordinary site type twice", &core, &core, true},
        {"a name that differs only in case", &global, &global_lower, true},
    };
    for (const auto& c : cases) {
        SetUp();
        // The first recording meets an empty tile and is made before the capture, so the text
        // below comes from the second alone.
        access::setSiteForTile(arch, {1, 1}, c.first, {2, 2});
        stdout_capture out;
        if (c.overlap) {
            EXPECT_EQ(outcome_of([&] { access::setSiteForTile(arch, {1, 1}, c.second, {3, 3}); }), outcome::zero) << c.what;
            // The newcomer is named first and the holder of the tile second. Only the heading is
            // compared here; OverlapMessageByteForByte covers the rest.
            const std::string heading = "Internal Error: overlapping tiles in architecture file\n   " +
                                        std::string(c.second->name) + " and " + c.first->name + "\n";
            EXPECT_EQ(out.text().substr(0, heading.size()), heading) << c.what;
            // A refused location must not replace the one recorded before, neither its site type
            // nor its coordinates.
            EXPECT_EQ(cell(1, 1).siteType, c.first) << c.what;
            EXPECT_EQ(cell(1, 1).locX, 2) << c.what;
        } else {
            access::setSiteForTile(arch, {1, 1}, c.second, {3, 3});
            EXPECT_EQ(out.text(), "") << c.what;
            // Between GlobalIO sites the later one takes the tile, its site type included, even
            // when it is another object of the same name.
            EXPECT_EQ(cell(1, 1).siteType, c.second) << c.what;
            EXPECT_EQ(cell(1, 1).locX, 3) << c.what;
            EXPECT_EQ(cell(1, 1).locY, 3) << c.what;
        }
    }
}

TEST_F(PlacementMatrix, OverlapMessageByteForByte)
{
    // A matrix of 3 x 6 tiles, so that tile (2, 5) exists. The two locations differ in y, which
    // shows that the message gives the refused one, (3, 7), and not the recorded (3, 6).
    give_grid(arch, {0, 0, 0, 0}, std::vector<std::int32_t>(8, 0), 2, 5);
    access::setSiteForTile(arch, {2, 5}, &regular, {3, 6});
    stdout_capture out;
    EXPECT_EQ(outcome_of([&] { access::setSiteForTile(arch, {2, 5}, &core, {3, 7}); }), outcome::zero);
    EXPECT_EQ(out.text(), "Internal Error: overlapping tiles in architecture file\n"
                          "   core and RegularIO\n"
                          "location in the architecture file: (3, 7)\n"
                          "tile coordinates : (2, 5)\n");
}

TEST_F(PlacementMatrix, LocationWithoutSiteTypeSaysStopHereAndRecords)
{
    // Either coordinate alone, when it is not -1 in a cell without a site type, is enough for the
    // message.
    for (const coord_t left_behind : {coord_t{4, -1}, coord_t{-1, 4}}) {
        SetUp();
        // Element 3 is tile (1, 1), as 1 * 2 + 1 = 3.
        arch.plmtMatrix[3].locX = left_behind.x;
        arch.plmtMatrix[3].locY = left_behind.y;
        stdout_capture out;
        access::setSiteForTile(arch, {1, 1}, &core, {5, 6});
        EXPECT_EQ(out.text(), "Stop here.\n") << left_behind;
        // The message does not end the call: the new location overwrites what was left behind.
        EXPECT_EQ(cell(1, 1).siteType, &core) << left_behind;
        EXPECT_EQ(cell(1, 1).locX, 5) << left_behind;
        EXPECT_EQ(cell(1, 1).locY, 6) << left_behind;
    }
}

TEST_F(PlacementMatrix, LookupsAtTheEdgesOfTheBox)
{
    struct {
        const char* what;
        coord_t loc;
        coord_t tile;
    } const cases[] = {
        {"(minX, minY)", {1, 0}, {0, 0}},
        {"(maxX, maxY)", {4, 2}, {2, 1}},
        {"left of minX", {0, 0}, {-1, -1}},
        {"above maxY", {4, 3}, {-1, -1}},
        {"right of maxX", {5, 0}, {-1, -1}},
        {"column without a tile line", {3, 2}, {-1, 1}},
        {"row without a tile line", {2, 1}, {1, -1}},
        {"negative y", {2, -1}, {-1, -1}},
    };
    // Outside the box both parts are -1, even where one axis alone would have a tile: (0, 0) lies
    // left of minX, though row 0 has tile row 0. Inside it each axis answers for itself, so (3, 2)
    // gives (-1, 1).
    for (const auto& c : cases)
        EXPECT_EQ(arch.getXY2TileXY(c.loc), c.tile) << c.what;
}

TEST_F(PlacementMatrix, LookupsAtTheEdgesOf32Bits)
{
    constexpr std::int32_t lowest = INT32_MIN, highest = INT32_MAX;
    // The x table has 5 entries and the y table 3, so these values must be turned away before they
    // serve as an index, and without overflow in the test itself.
    for (const coord_t loc : {coord_t{lowest, 0}, coord_t{highest, 0}, coord_t{1, lowest}, coord_t{1, highest},
                              coord_t{lowest, lowest}, coord_t{highest, highest}, coord_t{-1, -1}})
        EXPECT_EQ(arch.getXY2TileXY(loc), (coord_t{-1, -1})) << loc;
    for (const std::int32_t y : {lowest, -1, 3, highest})
        EXPECT_EQ(arch.getY2TileY(y), -1) << "y " << y;
}

// Boxes that a build leaves empty, with tables held: an architecture without
// arrays (bounds 10000 and -1, tables of no entries) and one whose only array
// has no locations (minX 5 above maxX 4). No lookup may read a table there,
// except a row lookup up to maxY, which the rule allows.
TEST_F(PlacementMatrix, EmptyBoxesAnswerNone)
{
    test_arch none;
    none.arch.expandSiteLocs();
    // With a count of 0 the last x is 5 + 1 * (0 - 1) = 4, which puts the maximum below the
    // minimum; y works out the same.
    test_arch hollow{{"P", {{5, 5, 1, 1, 0, 0}}}};
    hollow.arch.expandSiteLocs();
    ASSERT_EQ(hollow.arch.minX, 5);
    ASSERT_EQ(hollow.arch.maxX, 4);
    for (VorkelPl_arch* built : {&none.arch, &hollow.arch}) {
        // The tables are held, so the -1 answers below come from the bounds and not from a null
        // table.
        ASSERT_NE(built->xToTileX, nullptr);
        // In the hollow box (4, 4) passes the upper bound and fails the lower, and (5, 5) does the
        // reverse, so both bounds have to be tested.
        for (const coord_t loc : {coord_t{0, 0}, coord_t{4, 4}, coord_t{5, 5}, coord_t{10000, 10000},
                                  coord_t{INT32_MAX, INT32_MAX}, coord_t{INT32_MIN, INT32_MIN}})
            EXPECT_EQ(built->getXY2TileXY(loc), (coord_t{-1, -1})) << loc;
    }
    // maxY is -1 here, so even row 0 lies above it and the table without entries is not read.
    EXPECT_EQ(none.arch.getY2TileY(0), -1);
    EXPECT_EQ(none.arch.getY2TileY(INT32_MAX), -1);
    EXPECT_EQ(hollow.arch.getY2TileY(4), -1) << "read from the table: row 4 has no tile";
    EXPECT_EQ(hollow.arch.getY2TileY(5), -1);
}

TEST_F(PlacementMatrix, RowLookupTestsOnlyTheUpperBound)
{
    arch.minY = 2; // rows below minY still answer from the table
    struct {
        std::int32_t y;
        std::int32_t row;
    } const cases[] = {{0, 0}, {1, -1}, {2, 1}, {3, -1}, {-1, -1}};
    // With minY at 2, y 0 still gives tile row 0, where a lookup that tested minY would give -1. A
    // negative y answers -1 all the same.
    for (const auto& c : cases)
        EXPECT_EQ(arch.getY2TileY(c.y), c.row) << "y " << c.y;
}

TEST_F(PlacementMatrix, ClearResetsOnlyPlacementWords)
{
    access::setSiteForTile(arch, {2, 0}, &core, {4, 0});
    // Each element gets its own nonzero word, 100 to 105, so one that the clearing misses can be
    // told by its value.
    for (int i = 0; i < 6; ++i)
        arch.plmtMatrix[i].placement = 100u + static_cast<std::uint32_t>(i);
    arch.clrPlmtMatrix();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(arch.plmtMatrix[i].placement, 0u) << "element " << i;
    EXPECT_EQ(cell(2, 0).siteType, &core);
    EXPECT_EQ(cell(2, 0).locX, 4);

    arch.plmtMatrix[0].placement = 9;
    // With maxTileX at -1 there are no columns to walk, so the word stays although the matrix is
    // still held.
    arch.maxTileX = -1;
    arch.clrPlmtMatrix();
    EXPECT_EQ(arch.plmtMatrix[0].placement, 9u);
    // Put back so that the maxima match the matrix again when the fixture is destroyed.
    arch.maxTileX = 2;
}

TEST_F(PlacementMatrix, ContractReleasesTablesAndKeepsBounds)
{
    arch.maxCoreTileY = 3;
    arch.contractSiteLocs();
    EXPECT_EQ(arch.xToTileX, nullptr);
    EXPECT_EQ(arch.yToTileY, nullptr);
    EXPECT_EQ(arch.plmtMatrix, nullptr);
    EXPECT_EQ(arch.minX, 1);
    EXPECT_EQ(arch.maxX, 4);
    EXPECT_EQ(arch.maxY, 2);
    EXPECT_EQ(arch.maxTileX, 2);
    EXPECT_EQ(arch.maxTileY, 1);
    EXPECT_EQ(arch.maxCoreTileY, 3);
    // A second release finds null pointers and must neither free anything twice nor fail.
    arch.contractSiteLocs();
    EXPECT_EQ(arch.xToTileX, nullptr);
}

TEST_F(PlacementMatrix, WithoutGridLookupsAnswerNoneAndTheRestDoesNothing)
{
    arch.contractSiteLocs(); // bounds and tile maxima still those of the grid
    stdout_capture out;
    // (1, 0) lies inside the bounds that were kept, so only a test for the missing tables stops
    // the lookup from reading through null.
    EXPECT_EQ(arch.getXY2TileXY({1, 0}), (coord_t{-1, -1}));
    EXPECT_EQ(arch.getY2TileY(0), -1);
    arch.clrPlmtMatrix();
    // The tile is within the maxima that were kept; without a matrix the call returns with nothing
    // written or printed.
    access::setSiteForTile(arch, {0, 0}, &core, {1, 0});
    EXPECT_EQ(out.text(), "");
}

TEST_F(PlacementMatrix, ContractAndDestructionReleaseEveryBlock)
{
    VORKEL_REQUIRE_BINDING();
    const long baseline = Shw32LiveBlocks();
    {
        VorkelPl_arch own;
        give_grid(own, {0}, {0}, 0, 0);
        // One block each for the x table, the y table and the matrix.
        EXPECT_EQ(Shw32LiveBlocks(), baseline + 3);
        own.contractSiteLocs();
        EXPECT_EQ(Shw32LiveBlocks(), baseline);
        // This grid is left held on purpose, so that the destructor at the end of the scope has to
        // release it.
        give_grid(own, {0}, {0}, 0, 0);
    }
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

} // namespace
} // namespace vorkel::test
