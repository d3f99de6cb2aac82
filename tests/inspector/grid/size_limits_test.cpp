// The size-limit check on its own: each limit at its edge, and the readings of
// the domain it bounds (the build's steps, the cut's zero step, the flags that
// change how many lines the matrix may have).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "grid/size_limits.h"
#include "read/json_reader.h"

namespace {

using namespace vorkel::inspector;

// "" when accepted, else the limit's message after the file's name.
std::string verdict(const std::string& name, const std::string& locs, const build_flags& flags,
                    const size_limits& limits)
{
    // The name and arrays are pasted into the JSON unescaped, so name must need no escaping and
    // locs must be a comma-separated list of arrays.
    const arch_description a =
        read_arch_text("arch.json", R"({"sites": [{"name": ")" + name + R"(", "locs": [)" + locs + "]}]}");
    // Only limit_error becomes a verdict; any other exception leaves the function and fails the
    // calling test.
    try {
        check_size_limits(a, flags, limits);
    } catch (const limit_error& e) {
        return std::string(e.what()).substr(std::string("arch.json: ").size());
    }
    return "";
}

// Each helper tightens one limit and leaves the other far above the small fixtures (2^25 cells,
// 2^26 table entries), so a refusal comes from the limit under test.
size_limits tables(std::int64_t n) { return {n, std::int64_t{1} << 25}; }
size_limits cells(std::int64_t n) { return {std::int64_t{1} << 26, n}; }

TEST(SizeLimits, EachLimitHoldsAtItsEdge)
{
    const build_flags none{}, keep{false, true, false}, band{true, false, false};
    // Edges are set by the highest coordinate, not the count: RegularIO with x step 0 and three
    // columns is read as x 0, 5, 10, needing 11 entries against 10. With step 3, x 0, 3, 6 takes
    // three columns once empty lines merge, but seven when they are kept. The last case holds
    // 16384 x 16385 locations, just over 2^28, with the cell limit raised to 2^40 so that the walk
    // limit is what refuses it.
    const struct {
        const char* what;
        const char* name;
        const char* locs;
        build_flags flags;
        size_limits limits;
        const char* refused; // the start of the message, "" when accepted
    } cases[] = {
        {"x 9 needs 10 entries", "P", "[0, 0, 1, 1, 10, 1]", none, tables(10), ""},
        {"one entry short", "P", "[0, 0, 1, 1, 10, 1]", none, tables(9),
         "sites[0] (\"P\").locs[0] reaches x 9: the column table would need 10 entries, more than vorkel-grid "
         "requests (9; --max-table raises it)"},
        {"rows too", "P", "[0, 0, 1, 1, 1, 10]", none, tables(9),
         "sites[0] (\"P\").locs[0] reaches y 9: the row table"},
        {"a step below 1 reads as 1", "P", "[0, 0, -7, 0, 10, 1]", none, tables(10), ""},
        {"the cut reads a zero x step of RegularIO as 5", "RegularIO", "[0, 0, 0, 1, 3, 1]", none, tables(10),
         "sites[0] (\"RegularIO\").locs[0] reaches x 10"},
        {"other site types keep it as 1", "P", "[0, 0, 0, 1, 3, 1]", none, tables(10), ""},
        {"4 x 4 cells", "P", "[0, 0, 1, 1, 4, 4]", none, cells(16), ""},
        {"one cell short", "P", "[0, 0, 1, 1, 4, 4]", none, cells(15),
         "the placement matrix could need up to 4 x 4 = 16 cells, more than vorkel-grid requests (15; --max-cells "
         "raises it)"},
        {"empty lines merge away", "P", "[0, 0, 3, 1, 3, 1]", none, cells(3), ""},
        {"--keep-empty-lines keeps them", "P", "[0, 0, 3, 1, 3, 1]", keep, cells(3),
         "the placement matrix could need up to 7 x 1 = 7 cells"},
        {"--band-rows bands 100 rows into 3", "P", "[0, 0, 1, 1, 1, 100]", band, cells(3), ""},
        {"without it they are 100", "P", "[0, 0, 1, 1, 1, 100]", none, cells(99),
         "the placement matrix could need up to 1 x 100 = 100 cells"},
        {"too many locations to walk", "P", "[0, 0, 0, 0, 16384, 16385]", none, cells(std::int64_t{1} << 40),
         "the site types hold 268451840 locations, more than vorkel-grid walks (268435456)"},
    };
    for (const auto& c : cases) {
        const std::string v = verdict(c.name, c.locs, c.flags, c.limits);
        // Compares only as much of the message as the case spells out. An empty refused matches
        // any verdict, so the next check is what catches an unexpected refusal.
        EXPECT_EQ(v.substr(0, std::string(c.refused).size()), c.refused) << c.what << ": " << v;
        EXPECT_EQ(v.empty(), *c.refused == '\0') << c.what << ": " << v;
    }
}

// Uses the default limits. The 300 x 300 array gives the 90000 locations named in the message, and
// the same array alone must pass, which shows that the refusal depends on the cut and not on the
// size of the grid.
TEST(SizeLimits, CuttingManyGlobalIoLocationsIsRefused)
{
    const arch_description a =
        read_arch_text("arch.json", R"({"sites": [{"name": "RegularIO", "locs": [[0, 0, 1, 1, 2, 2]]},
                                   {"name": "GlobalIO", "locs": [[0, 0, 1, 1, 300, 300]]}]})");
    try {
        check_size_limits(a, build_flags{});
        // Reached only when the check did not throw; without it an accepted description would pass
        // unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const limit_error& e) {
        // The whole text is compared here, file name included, since this test does not go through
        // verdict.
        EXPECT_EQ(std::string(e.what()), "arch.json: cutting 90000 \"GlobalIO\" locations out of the \"RegularIO\" "
                                         "arrays is more work than vorkel-grid takes on");
    }
    // Without a "RegularIO" array there is nothing to cut.
    EXPECT_NO_THROW(check_size_limits(
        read_arch_text("arch.json", R"({"sites": [{"name": "GlobalIO", "locs": [[0, 0, 1, 1, 300, 300]]}]})"),
        build_flags{}));
}

} // namespace
