// Cutting points out of location arrays, one site type out of another, and the
// I/O cut that runs before every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

using access = VorkelPl_archTestAccess;
// Starts and steps near this value test coordinate sums that would no longer fit in 32 bits, such
// as big - 10 + 999 * 4 in the case with 1000 columns.
constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();

// An array reads start x, start y, step x, step y, columns, rows. {3, 2, 4, 5, 5, 4} therefore has
// columns at x 3, 7, 11, 15, 19 and rows at y 2, 7, 12, 17. Cut at (11, 12), it leaves two rows
// from y 2, one row at y 17, and in row 12 two columns from x 3 and two from x 15.
struct cut_case {
    const char* what;
    loc_list before;
    // The point need not be a location of the array: inside the box it splits the array all the
    // same. With steps of 2 from (0, 0), the point (1, 1) lies between rows and leaves just the
    // rows below and above, while (1, 2) lies on a row and also parts that row into x 0 and x 2 to
    // 4, losing no location.
    std::int32_t x, y;
    // Pieces come as rows below, rows above, left part, right part, and a piece without locations
    // is left out. The comparison is exact, so another split of the same locations fails. Zero
    // steps come back as 5 in x and 32 in y, even where the point misses the array.
    loc_list after;
};

// The 3 x 3 block (0, 0, 1, 1, 3, 3):   y 2  . . .
//                                       y 1  . . .
//                                       y 0  . . .
//                                            x 0 1 2
// One case a line, as laid out by hand.
// clang-format off
const cut_case cuts[] = {
    {"block centre", {{0, 0, 1, 1, 3, 3}}, 1, 1,
     {{0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}}},
    {"block lowest row", {{0, 0, 1, 1, 3, 3}}, 1, 0, {{0, 1, 1, 1, 3, 2}, {0, 0, 1, 1, 1, 1}, {2, 0, 1, 1, 1, 1}}},
    {"block highest row", {{0, 0, 1, 1, 3, 3}}, 1, 2, {{0, 0, 1, 1, 3, 2}, {0, 2, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1}}},
    {"block leftmost column", {{0, 0, 1, 1, 3, 3}}, 0, 1, {{0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {1, 1, 1, 1, 2, 1}}},
    {"block rightmost column", {{0, 0, 1, 1, 3, 3}}, 2, 1, {{0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 2, 1}}},
    {"block corner", {{0, 0, 1, 1, 3, 3}}, 0, 0, {{0, 1, 1, 1, 3, 2}, {1, 0, 1, 1, 2, 1}}},
    {"block opposite corner", {{0, 0, 1, 1, 3, 3}}, 2, 2, {{0, 0, 1, 1, 3, 2}, {0, 2, 1, 1, 2, 1}}},
    {"outside, far", {{0, 0, 1, 1, 3, 3}}, 5, 5, {{0, 0, 1, 1, 3, 3}}},
    {"outside, right", {{0, 0, 1, 1, 3, 3}}, 3, 1, {{0, 0, 1, 1, 3, 3}}},
    {"outside, negative", {{0, 0, 1, 1, 3, 3}}, -1, 1, {{0, 0, 1, 1, 3, 3}}},
    {"step 2, between rows and columns", {{0, 0, 2, 2, 3, 3}}, 1, 1, {{0, 0, 2, 2, 3, 1}, {0, 2, 2, 2, 3, 2}}},
    {"step 2, on a row between columns", {{0, 0, 2, 2, 3, 3}}, 1, 2,
     {{0, 0, 2, 2, 3, 1}, {0, 4, 2, 2, 3, 1}, {0, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 1}}},
    {"step 2, on a column between rows", {{0, 0, 2, 2, 3, 3}}, 2, 1, {{0, 0, 2, 2, 3, 1}, {0, 2, 2, 2, 3, 2}}},
    {"stepped, on a location", {{3, 2, 4, 5, 5, 4}}, 11, 12,
     {{3, 2, 4, 5, 5, 2}, {3, 17, 4, 5, 5, 1}, {3, 12, 4, 5, 2, 1}, {15, 12, 4, 5, 2, 1}}},
    {"stepped, between columns", {{3, 2, 4, 5, 5, 4}}, 12, 12,
     {{3, 2, 4, 5, 5, 2}, {3, 17, 4, 5, 5, 1}, {3, 12, 4, 5, 3, 1}, {15, 12, 4, 5, 2, 1}}},
    {"stepped, between rows", {{3, 2, 4, 5, 5, 4}}, 11, 13, {{3, 2, 4, 5, 5, 3}, {3, 17, 4, 5, 5, 1}}},
    {"zero steps, top row", {{10, 100, 0, 0, 3, 2}}, 15, 132,
     {{10, 100, 5, 32, 3, 1}, {10, 132, 5, 32, 1, 1}, {20, 132, 5, 32, 1, 1}}},
    {"zero steps, outside", {{10, 100, 0, 0, 3, 2}}, 0, 0, {{10, 100, 5, 32, 3, 2}}},
    {"zero steps, between columns", {{10, 100, 0, 0, 3, 2}}, 11, 100,
     {{10, 132, 5, 32, 3, 1}, {10, 100, 5, 32, 1, 1}, {15, 100, 5, 32, 2, 1}}},
    {"one location, hit", {{4, 7, 1, 1, 1, 1}}, 4, 7, {}},
    {"one location with zero steps, hit", {{4, 7, 0, 0, 1, 1}}, 4, 7, {}},
    {"one location, missed", {{4, 7, 1, 1, 1, 1}}, 4, 8, {{4, 7, 1, 1, 1, 1}}},
    {"one row", {{0, 5, 3, 7, 4, 1}}, 6, 5, {{0, 5, 3, 7, 2, 1}, {9, 5, 3, 7, 1, 1}}},
    {"no columns", {{0, 0, 1, 1, 0, 3}}, 0, 0, {{0, 0, 1, 1, 0, 3}}},
    {"no rows", {{0, 0, 1, 1, 3, 0}}, 0, 0, {{0, 0, 1, 1, 3, 0}}},
    {"empty list", {}, 0, 0, {}},
    {"several arrays keep their order", {{10, 10, 1, 1, 2, 2}, {0, 0, 1, 1, 3, 3}, {1, 1, 3, 3, 2, 2}}, 1, 1,
     {{10, 10, 1, 1, 2, 2}, {0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1},
      {1, 4, 3, 3, 2, 1}, {4, 1, 3, 3, 1, 1}}},
    // Outside what a cut can read: such arrays stay whole instead of yielding
    // pieces that hold the point again or locations the array never had.
    {"negative step, one column", {{5, 5, -1, 1, 1, 3}}, 5, 6, {{5, 5, -1, 1, 1, 3}}},
    {"negative step, one row", {{5, 5, 1, -3, 3, 1}}, 6, 5, {{5, 5, 1, -3, 3, 1}}},
    {"box past 32 bits", {{big - 10, 0, 4, 1, 1000, 2}}, big - 2, 0, {{big - 10, 0, 4, 1, 1000, 2}}},
    {"negative start is cut like any other", {{-2, 0, 1, 1, 3, 1}}, -1, 0, {{-2, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1}}},
};
// clang-format on

TEST(RemoveSite, CutsEachArrayIntoItsPieces)
{
    for (const cut_case& c : cuts) {
        // A new object for each case holds no grid, so the row diagnostic tested further down has
        // nothing to report and the captured text must stay empty.
        VorkelPl_arch arch;
        loc_list list = c.before;
        stdout_capture out;
        arch.removeSite(list, c.x, c.y);
        EXPECT_EQ(list, c.after) << c.what;
        EXPECT_EQ(out.text(), "") << c.what;
        // No piece holds the point that cut it, so a second cut changes nothing.
        arch.removeSite(list, c.x, c.y);
        // This also holds where the first cut removed no location: after the cut at (1, 2) with
        // steps of 2, the left piece ends at x 0 and the right one starts at x 2, so x 1 is
        // outside both boxes.
        EXPECT_EQ(list, c.after) << c.what << ", cut again";
    }
}

// With a grid held, a cut in a row whose table entry is -1 writes one line for each side piece it
// keeps: "Error" for the left one, then " Error" with a leading space for the right one. The space
// is the one thing that tells the two apart.
TEST(RemoveSite, RowDiagnosticWhileAGridIsHeld)
{
    struct {
        const char* what;
        // An empty table here selects the last case: the grid gets a full table, but maxY is then
        // set to -1, so row 1 lies past the bound and counts as having no tile row.
        std::vector<std::int32_t> y_table;
        std::int32_t x, y;
        const char* written;
    } const cases[] = {
        {"centre, row 1 without tile row", {0, -1, 2}, 1, 1, "Error\n Error\n"},
        {"left column: no left piece", {0, -1, 2}, 0, 1, " Error\n"},
        {"right column: no right piece", {0, -1, 2}, 2, 1, "Error\n"},
        {"row 0 has a tile row", {0, -1, 2}, 1, 0, ""},
        {"every row has a tile row", {0, 1, 2}, 1, 1, ""},
        {"maxY reset to -1", {}, 1, 1, "Error\n Error\n"},
    };
    for (const auto& c : cases) {
        VorkelPl_arch arch;
        give_grid(arch, {0, 1, 2}, c.y_table.empty() ? std::vector<std::int32_t>{0, 1, 2} : c.y_table, 2, 2);
        if (c.y_table.empty())
            arch.maxY = -1;
        loc_list list{{0, 0, 1, 1, 3, 3}};
        stdout_capture out;
        arch.removeSite(list, c.x, c.y);
        EXPECT_EQ(out.text(), c.written) << c.what;
        // The same cut on an object without a grid gives the reference, so the diagnostic may add
        // output but must not alter the pieces or their order.
        loc_list without_grid{{0, 0, 1, 1, 3, 3}};
        VorkelPl_arch().removeSite(without_grid, c.x, c.y);
        EXPECT_EQ(list, without_grid) << c.what << ": the pieces do not depend on the grid";
    }
}

TEST(RemoveSite, FailedGrowthLeavesTheListAsItWas)
{
    VORKEL_REQUIRE_BINDING();
    VorkelPl_arch arch;
    // With steps 5 and 32 put in for the zeros, (5, 32) is the centre of the first array. One
    // entry would turn into four pieces, so the list has to grow and needs memory.
    loc_list list{{0, 0, 0, 0, 3, 3}, {20, 0, 1, 1, 2, 2}};
    {
        // The inner scope ends the allocation failures before the check below, which allocates a
        // list of its own to compare with.
        fail_after none(0);
        EXPECT_THROW(arch.removeSite(list, 5, 32), std::bad_alloc);
    }
    // The zeros must still be there as well: a cut that wrote 5 and 32 into the list before it ran
    // out of memory would fail here.
    EXPECT_EQ(list, (loc_list{{0, 0, 0, 0, 3, 3}, {20, 0, 1, 1, 2, 2}}));
}

// The order of visits shows in the order of the pieces. In the second case (3, 2) is cut before
// (3, 3), which leaves the piece at y 3 ahead of the one at y 2; going downwards would swap them.
TEST(RemoveOverlapFromSites, VisitsColumnByColumnWithRawSteps)
{
    struct {
        const char* what;
        // Steps of the source are taken as stored, without 5 and 32. A zero step puts start +
        // (count - 1) * step on the start whatever the count, while step 1 with count 0 puts it
        // one before the start, which matches the cases below. In the last case the walk must end
        // at big, since one more step would overflow.
        loc_list source;
        loc_list target;
        loc_list after;
    } const cases[] = {
        {"2 x 2 source over the 3 x 3 block",
         {{0, 0, 1, 1, 2, 2}},
         {{0, 0, 1, 1, 3, 3}},
         {{0, 2, 1, 1, 3, 1}, {2, 1, 1, 1, 1, 1}, {2, 0, 1, 1, 1, 1}}},
        {"upwards within a column",
         {{3, 2, 1, 1, 1, 2}},
         {{3, 1, 1, 1, 4, 3}},
         {{3, 1, 1, 1, 4, 1}, {4, 3, 1, 1, 3, 1}, {4, 2, 1, 1, 3, 1}}},
        {"zero steps visit only the start",
         {{1, 1, 0, 0, 4, 4}},
         {{0, 0, 1, 1, 3, 3}},
         {{0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}}},
        {"zero steps and zero counts still visit the start",
         {{1, 1, 0, 0, 0, 0}},
         {{0, 0, 1, 1, 3, 3}},
         {{0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}}},
        {"a positive step and count 0 visit nothing", {{1, 1, 1, 1, 0, 3}}, {{0, 0, 1, 1, 3, 3}}, {{0, 0, 1, 1, 3, 3}}},
        {"the same array empties the target", {{0, 0, 1, 1, 3, 3}}, {{0, 0, 1, 1, 3, 3}}, {}},
        {"a walk up to the largest coordinate ends", {{big, big - 1, 1, 1, 1, 2}}, {{big, big, 1, 1, 1, 1}}, {}},
    };
    for (const auto& c : cases) {
        VorkelPl_arch arch;
        site source{"GlobalIO", c.source};
        site target{"RegularIO", c.target};
        access::removeOverlapFromSites(arch, &source, &target);
        EXPECT_EQ(target.locs, c.after) << c.what;
        EXPECT_EQ(source.locs, c.source) << c.what;
    }
}

// GlobalIO covers (0, 0) and (0, 1). The first cut leaves row 1 whole and (1, 0); the second
// shortens row 1 to (1, 1). GlobalMUX lies apart from the rest, so the flag alone decides whether
// it is emptied.
TEST(RemoveOverlappingSites, CutsGlobalIoOutOfRegularIoAndDropsGlobalMux)
{
    for (bool drop : {false, true}) {
        test_arch t{{"GlobalIO", {{0, 0, 1, 1, 1, 2}}},
                    {"RegularIO", {{0, 0, 1, 1, 2, 2}}},
                    {"GlobalMUX", {{7, 7, 1, 1, 2, 2}}},
                    {"core", {{0, 0, 1, 1, 2, 2}}}};
        access::removeOverlappingSites(t.arch, drop);
        EXPECT_EQ(t[0].locs, (loc_list{{0, 0, 1, 1, 1, 2}}));
        EXPECT_EQ(t[1].locs, (loc_list{{1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1}}));
        EXPECT_EQ(t[3].locs, (loc_list{{0, 0, 1, 1, 2, 2}})) << "other site types never change";
        if (drop) {
            EXPECT_TRUE(t[2].locs.empty());
            // Clearing a vector keeps its capacity, so this holds only if the storage is given up
            // too.
            EXPECT_EQ(t[2].locs.capacity(), 0u) << "the emptied list keeps no storage";
        } else {
            EXPECT_EQ(t[2].locs, (loc_list{{7, 7, 1, 1, 2, 2}}));
        }
    }
}

TEST(RemoveOverlappingSites, ZeroStepsOfRegularIoAreReplacedEvenWithoutAHit)
{
    // The point (100, 100) is outside both arrays. Each step is replaced on its own: the second
    // array keeps its x step of 1 and gets 32 just for y.
    test_arch t{{"GlobalIO", {{100, 100, 1, 1, 1, 1}}}, {"RegularIO", {{0, 0, 0, 0, 2, 2}, {3, 3, 1, 0, 2, 1}}}};
    access::removeOverlappingSites(t.arch, false);
    EXPECT_EQ(t[1].locs, (loc_list{{0, 0, 5, 32, 2, 2}, {3, 3, 1, 32, 2, 1}}));
}

TEST(RemoveOverlappingSites, TheLastSiteTypeOfEachNameCounts)
{
    // The last GlobalIO holds (1, 1) and the last RegularIO is cut there, which leaves row 0 and
    // (0, 1). The earlier pair would have been cut at (0, 0), so a wrong choice on either side
    // shows in the results.
    test_arch t{{"GlobalIO", {{0, 0, 1, 1, 1, 1}}},  {"RegularIO", {{0, 0, 1, 1, 2, 2}}},
                {"GlobalIO", {{1, 1, 1, 1, 1, 1}}},  {"RegularIO", {{0, 0, 1, 1, 2, 2}}},
                {"GlobalMUX", {{0, 0, 1, 1, 1, 1}}}, {"GlobalMUX", {{5, 5, 1, 1, 1, 1}}}};
    access::removeOverlappingSites(t.arch, true);
    EXPECT_EQ(t[1].locs, (loc_list{{0, 0, 1, 1, 2, 2}}));
    EXPECT_EQ(t[3].locs, (loc_list{{0, 0, 1, 1, 2, 1}, {0, 1, 1, 1, 1, 1}}));
    EXPECT_EQ(t[4].locs, (loc_list{{0, 0, 1, 1, 1, 1}}));
    EXPECT_TRUE(t[5].locs.empty());

    test_arch u{{"GlobalIO", {{0, 0, 1, 1, 1, 1}}},
                {"RegularIO", {{0, 0, 1, 1, 2, 2}}},
                {"GlobalIO", {{1, 1, 1, 1, 1, 1}}},
                {"RegularIO", {{0, 0, 1, 1, 2, 2}}}};
    // Here the caller names the source, so the first GlobalIO cuts at (0, 0), but the target is
    // still the last RegularIO.
    EXPECT_TRUE(u.arch.removeOverlapFromIOSites(&u[0]));
    EXPECT_EQ(u[1].locs, (loc_list{{0, 0, 1, 1, 2, 2}}));
    EXPECT_EQ(u[3].locs, (loc_list{{0, 1, 1, 1, 2, 1}, {1, 0, 1, 1, 1, 1}}));
}

TEST(RemoveOverlappingSites, NamesMatchExactly)
{
    // The names differ from the real ones in case or by a trailing space, and each must be left
    // alone.
    test_arch t{{"GlobalIO", {{0, 0, 1, 1, 1, 1}}},
                {"regularIO", {{0, 0, 1, 1, 2, 2}}},
                {"RegularIO ", {{0, 0, 1, 1, 2, 2}}},
                {"GlobalMux", {{0, 0, 1, 1, 1, 1}}}};
    access::removeOverlappingSites(t.arch, true);
    EXPECT_EQ(t[1].locs, (loc_list{{0, 0, 1, 1, 2, 2}}));
    EXPECT_EQ(t[2].locs, (loc_list{{0, 0, 1, 1, 2, 2}}));
    EXPECT_EQ(t[3].locs, (loc_list{{0, 0, 1, 1, 1, 1}}));
    // Without a site type named exactly RegularIO there is no target, and the call answers false.
    EXPECT_FALSE(t.arch.removeOverlapFromIOSites(&t[0]));

    test_arch only_global{{"GlobalIO", {{0, 0, 1, 1, 1, 1}}}, {"GlobalMUX", {{0, 0, 1, 1, 1, 1}}}};
    access::removeOverlappingSites(only_global.arch, true);
    EXPECT_TRUE(only_global[1].locs.empty()) << "GlobalMUX is emptied without a cut";
}

TEST(RemoveOverlapFromIOSites, RefusesNullAndRegularIoItself)
{
    test_arch t{{"RegularIO", {{0, 0, 1, 1, 2, 2}}}, {"GlobalIO", {{0, 0, 1, 1, 1, 1}}}};
    EXPECT_FALSE(t.arch.removeOverlapFromIOSites(nullptr));
    // Cutting RegularIO out of itself would empty it, as the case of identical arrays above shows,
    // so the call refuses and the list stays whole.
    EXPECT_FALSE(t.arch.removeOverlapFromIOSites(&t[0]));
    EXPECT_EQ(t[0].locs, (loc_list{{0, 0, 1, 1, 2, 2}}));
    // The source does not have to belong to the architecture; this one is a local object.
    site elsewhere{"GlobalIO", {{9, 9, 1, 1, 1, 1}}};
    EXPECT_TRUE(t.arch.removeOverlapFromIOSites(&elsewhere)) << "true also when nothing lay in the target";
    EXPECT_TRUE(t.arch.removeOverlapFromIOSites(&t[1]));
    EXPECT_EQ(t[0].locs, (loc_list{{0, 1, 1, 1, 2, 1}, {1, 0, 1, 1, 1, 1}}));
}

TEST(RemoveOverlapFromIOSites, RowDiagnosticsFollowTheListOrder)
{
    // Both arrays hold (2, 1): the first keeps a left piece, the second a right one.
    test_arch t{{"RegularIO", {{0, 0, 1, 1, 3, 3}, {2, 1, 1, 1, 3, 1}}}, {"GlobalIO", {{2, 1, 1, 1, 1, 1}}}};
    // Row 1 has no tile row, so both side pieces are reported. The x table runs to 4 because the
    // second array reaches x 4.
    give_grid(t.arch, {0, 1, 2, 3, 4}, {0, -1, 2}, 4, 2);
    stdout_capture out;
    EXPECT_TRUE(t.arch.removeOverlapFromIOSites(&t[1]));
    // The first array ends at x 2 and keeps a left piece, the second starts there and keeps a
    // right one. Walking the list backwards would swap the two lines.
    EXPECT_EQ(out.text(), "Error\n Error\n");
    EXPECT_EQ(t[0].locs, (loc_list{{0, 0, 1, 1, 3, 1}, {0, 2, 1, 1, 3, 1}, {0, 1, 1, 1, 2, 1}, {3, 1, 1, 1, 2, 1}}));
}

} // namespace
} // namespace vorkel::test
