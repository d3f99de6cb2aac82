// Building the grid, its failures: each refused request and the state it
// leaves, arrays the grid cannot hold, sizes that cannot be requested.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "arch_fixture.h"
#include "build_flags.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

using table = std::vector<std::int32_t>;

// The largest 32-bit coordinate; the range cases below pass it with a start, a step or both.
constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();

// What a build leaves when only `granted` of its three requests (x table, y
// table, matrix, in that order) succeed.
struct failed_request {
    outcome code;
    // Whether each pointer was set once the build had ended, read before contractSiteLocs() nulls
    // them.
    bool x_table, y_table, matrix;
    std::int32_t max_x, max_core_tile_y, max_tile_x, max_tile_y;
    table columns; // the x table, where there is one
    std::string out;
    // Live blocks after contractSiteLocs() less those before the build, so 0 means the failed
    // build kept nothing.
    long leaked;
};

// Runs one build in which the first `granted` requests succeed, and copies what it left before the
// grid is released. The core array gives x 2, 4, 6 and y 1, 4, so the numbering makes three tile
// columns and two tile rows.
failed_request build_granting(long granted)
{
    test_arch t{{"core", {{2, 1, 2, 3, 3, 2}}}};
    // Marks that the numbering of this architecture cannot produce, as its tile maxima are 2 and
    // 1: a field that still holds its mark was not written.
    t.arch.maxTileX = 55;
    t.arch.maxTileY = 44;
    t.arch.maxCoreTileY = 66;
    failed_request r{};
    r.columns.reserve(16); // before the count is read, so that it holds the table without allocating
    const long baseline = Shw32LiveBlocks();
    {
        stdout_capture out;
        fail_after limit(granted);
        r.code = outcome_of([&] { build(t.arch, {false, false, false}); });
        r.out = out.text();
    }
    r.x_table = t.arch.xToTileX != nullptr;
    r.y_table = t.arch.yToTileY != nullptr;
    r.matrix = t.arch.plmtMatrix != nullptr;
    // With the x table alone the columns stay empty; only the test that grants two requests reads
    // them.
    if (r.x_table && r.y_table)
        r.columns.assign(t.arch.xToTileX, t.arch.xToTileX + t.arch.maxX + 1);
    r.max_x = t.arch.maxX;
    r.max_core_tile_y = t.arch.maxCoreTileY;
    r.max_tile_x = t.arch.maxTileX;
    r.max_tile_y = t.arch.maxTileY;
    // The release comes before the count, so that a table the failure leaves in place is not taken
    // for a leak. The site lists of t are part of the baseline and still live here.
    t.arch.contractSiteLocs();
    r.leaked = Shw32LiveBlocks() - baseline;
    return r;
}

TEST(GridBuild, FailedTableRequestLeavesTheTileMaximaAlone)
{
    VORKEL_REQUIRE_BINDING();
    // 0 refuses the x table; 1 grants it and refuses the y table.
    for (const long granted : {0L, 1L}) {
        const failed_request r = build_granting(granted);
        EXPECT_EQ(r.code, outcome::minus_one) << granted;
        EXPECT_EQ(r.out, "") << granted;
        EXPECT_EQ(r.max_x, 6) << "bounds are measured before any request";
        // An x table that was granted stays held when the y table is refused, until
        // contractSiteLocs() frees it.
        EXPECT_EQ(r.x_table, granted == 1) << granted;
        EXPECT_FALSE(r.y_table) << granted;
        EXPECT_FALSE(r.matrix) << granted;
        EXPECT_EQ(r.max_tile_x, 55) << granted;
        EXPECT_EQ(r.max_tile_y, 44) << granted;
        EXPECT_EQ(r.max_core_tile_y, 66) << granted;
        EXPECT_EQ(r.leaked, 0) << granted;
    }
}

TEST(GridBuild, FailedMatrixRequestLeavesTheNumbering)
{
    VORKEL_REQUIRE_BINDING();
    // Both tables are granted and the matrix is refused, so the failure comes after the numbering.
    const failed_request r = build_granting(2);
    EXPECT_EQ(r.code, outcome::minus_one);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.matrix);
    // The x values 2, 4 and 6 hold locations and become tile columns 0, 1 and 2; the others have
    // no tile and stay -1.
    EXPECT_EQ(r.columns, (table{-1, -1, 0, -1, 1, -1, 2}));
    EXPECT_EQ(r.max_tile_x, 2);
    EXPECT_EQ(r.max_tile_y, 1);
    EXPECT_EQ(r.max_core_tile_y, 66) << "top rows are noted after the recording";
    EXPECT_EQ(r.leaked, 0);
}

TEST(GridBuild, ArraysTheGridCannotHoldAreAnArchitectureError)
{
    struct {
        const char* what;
        const char* name;
        // In the order xStart, yStart, xStep, yStep, xCount, yCount. The last coordinate on an
        // axis is start + step * (count - 1).
        siteLoc bad;
        const char* array_text;
    } const cases[] = {
        {"negative xStart", "P", {-1, 0, 1, 1, 2, 2}, "(-1, 0, 1, 1, 2, 2)"},
        {"negative yStart without locations", "P", {0, -3, 1, 1, 0, 0}, "(0, -3, 1, 1, 0, 0)"},
        {"last x past 32 bits", "P", {big - 1, 0, 1, 1, 3, 1}, "(2147483646, 0, 1, 1, 3, 1)"},
        {"last y past 32 bits", "P", {0, 5, 1, big, 1, 2}, "(0, 5, 1, 2147483647, 1, 2)"},
        {"last x below 32 bits",
         "P",
         {0, 0, big, 1, std::numeric_limits<std::int32_t>::min(), 1},
         "(0, 0, 2147483647, 1, -2147483648, 1)"},
        {"negative top row of a core array", "core", {0, 4, 1, -2, 1, 4}, "(0, 4, 1, -2, 1, 4)"},
    };
    // In the third case the last x is 2147483646 + 1 * (3 - 1) = 2147483648, one more than a
    // signed 32-bit value holds. The core case has rows 4, 2, 0 and -2, so a start in range is not
    // enough.
    for (const auto& c : cases) {
        VORKEL_REQUIRE_BINDING();
        // A valid array comes first, to show that it leads to no request either when a later one
        // is refused.
        test_arch t{{"Q", {{0, 0, 1, 1, 1, 1}}}, {c.name, {c.bad}}};
        std::string written;
        // Reserved before the baseline, so that storing the message does not add a block to the
        // count.
        written.reserve(256);
        const long baseline = Shw32LiveBlocks();
        {
            stdout_capture out;
            // This error ends with outcome zero, where a refused request ends with minus one.
            EXPECT_EQ(outcome_of([&] { build(t.arch, {false, false, false}); }), outcome::zero) << c.what;
            written = out.text();
        }
        EXPECT_EQ(written, std::string("Internal Error: location array out of range in architecture file\n   ") +
                               c.name + "\nlocation array in the architecture file: " + c.array_text + "\n")
            << c.what;
        EXPECT_EQ(t.arch.xToTileX, nullptr) << c.what;
        EXPECT_EQ(Shw32LiveBlocks(), baseline) << c.what << ": nothing is requested";
    }
}

TEST(GridBuild, SizesThatCannotBeRequestedFailAsMemoryDoes)
{
    // A last x of 2^31 - 1 needs a table of 2^31 entries.
    test_arch wide{{"P", {{big, 0, 1, 1, 1, 1}}}};
    EXPECT_EQ(outcome_of([&] { build(wide.arch, {false, false, false}); }), outcome::minus_one);
    EXPECT_EQ(wide.arch.xToTileX, nullptr);
    // The bounds are measured first, so maxX keeps the value that made the table too large.
    EXPECT_EQ(wide.arch.maxX, big);

    // 65536 x 65536 tiles: more cells than a signed 32-bit count holds.
    test_arch dense{{"P", {{0, 0, 1, 1, 65536, 1}}}, {"Q", {{0, 1, 1, 1, 1, 65535}}}};
    // P gives columns 0 to 65535 on row 0 and Q adds rows 1 to 65535, which makes 65536 * 65536 =
    // 2^32 cells. Both tables are granted and numbered, so only the matrix fails.
    EXPECT_EQ(outcome_of([&] { build(dense.arch, {false, false, false}); }), outcome::minus_one);
    EXPECT_NE(dense.arch.yToTileY, nullptr);
    EXPECT_EQ(dense.arch.plmtMatrix, nullptr);
    EXPECT_EQ(dense.arch.maxTileX, 65535);
    EXPECT_EQ(dense.arch.maxTileY, 65535);

    // 40000 x 40000 tiles fit the count but not the machine: 1.6e9 cells.
    if (std::ifstream("/proc/sys/vm/overcommit_memory").get() == '1') {
        // Only the last case is skipped, as the expectations above have already run. Where the
        // setting cannot be read, get() returns end of file and the case runs.
        GTEST_SKIP() << "memory is overcommitted without limit here: a matrix too large is not refused";
    }
    // 40000 * 40000 = 1600000000 is below 2147483647, so here the allocation itself has to be
    // refused.
    test_arch huge{{"P", {{0, 0, 1, 1, 40000, 1}}}, {"Q", {{0, 1, 1, 1, 1, 39999}}}};
    EXPECT_EQ(outcome_of([&] { build(huge.arch, {false, false, false}); }), outcome::minus_one);
    EXPECT_EQ(huge.arch.plmtMatrix, nullptr);
    EXPECT_EQ(huge.arch.maxTileX, 39999);
}

} // namespace
} // namespace vorkel::test
