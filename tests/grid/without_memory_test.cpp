// Cuts and builds with no memory at all: where a cut needs no more room than
// its list has, it must go through as the plain algorithm does, and only a
// list that must grow may end in std::bad_alloc. A build then throws -1 at its
// first table, as a placement tool catching only int expects.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "arch_fixture.h"
#include "memory_probe.h"

namespace vorkel::test {
namespace {

struct no_memory_case {
    const char* what;
    std::function<void(test_arch&)> op;
    outcome ends;
    loc_list regular; // the first site type's list afterwards
    std::string out;
};

TEST(WithoutMemory, CutsFailOnlyWhereAListMustGrow)
{
    VORKEL_REQUIRE_BINDING();
    auto cut = [](std::int32_t x, std::int32_t y) {
        return [x, y](test_arch& t) { t.arch.removeSite(t[0].locs, x, y); };
    };
    auto io_cut = [](test_arch& t) { t.arch.removeOverlapFromIOSites(&t[1]); };
    const no_memory_case cases[] = {
        {"a cut that only shrinks the list", cut(4, 7), outcome::none, {}, ""},
        {"a point outside every array: the steps in use written back",
         cut(100, 100),
         outcome::none,
         {{4, 7, 5, 32, 1, 1}},
         ""},
        {"a cut that must grow the list", cut(1, 1), outcome::bad_alloc, {{0, 0, 1, 1, 3, 3}}, ""},
        // (0, 0) turns the pair into its right piece, on row 0 that has no tile
        // row: " Error"; (6, 6) must then grow the list to four pieces.
        {"an I/O cut whose second point must grow the list",
         io_cut,
         outcome::bad_alloc,
         {{1, 0, 1, 1, 1, 1}, {5, 5, 1, 1, 3, 3}},
         " Error\n"},
    };
    const loc_list starts[] = {
        {{4, 7, 1, 1, 1, 1}}, {{4, 7, 0, 0, 1, 1}}, {{0, 0, 1, 1, 3, 3}}, {{0, 0, 1, 1, 2, 1}, {5, 5, 1, 1, 3, 3}}};
    static_assert(std::size(starts) == std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const no_memory_case& c = cases[i];
        test_arch t{{"RegularIO", starts[i]}, {"GlobalIO", {{0, 0, 1, 1, 1, 1}, {6, 6, 1, 1, 1, 1}}}};
        t[0].locs.shrink_to_fit();
        // A grid held, with no tile row on row 0, for the row diagnostic.
        give_grid(t.arch, {0, 1, 2, 3, 4, 5, 6, 7}, {-1, 0, 1, 2, 3, 4, 5, 6}, 7, 6);
        stdout_capture out;
        outcome ends = outcome::other;
        {
            fail_after none(0);
            ends = outcome_of([&] { c.op(t); });
        }
        EXPECT_EQ(ends, c.ends) << c.what << ": " << name_of(ends);
        EXPECT_EQ(t[0].locs, c.regular) << c.what;
        EXPECT_EQ(out.text(), c.out) << c.what;
    }
}

// The zero steps are written back to (0, 0, 5, 32, 2, 2) by the cut, the
// bounds measured as 0, 0, 100, 100, and the first table is not obtained.
TEST(WithoutMemory, BuildThrowsMinusOneAtItsFirstTable)
{
    VORKEL_REQUIRE_BINDING();
    test_arch t{{"GlobalIO", {{100, 100, 1, 1, 1, 1}}}, {"RegularIO", {{0, 0, 0, 0, 2, 2}}}};
    stdout_capture out;
    outcome ends = outcome::other;
    {
        fail_after none(0);
        ends = outcome_of([&] { t.arch.expandSiteLocs(); });
    }
    EXPECT_EQ(ends, outcome::minus_one) << name_of(ends);
    EXPECT_EQ(t[1].locs, (loc_list{{0, 0, 5, 32, 2, 2}}));
    EXPECT_EQ(t.arch.minX, 0);
    EXPECT_EQ(t.arch.minY, 0);
    EXPECT_EQ(t.arch.maxX, 100);
    EXPECT_EQ(t.arch.maxY, 100);
    EXPECT_EQ(t.arch.xToTileX, nullptr);
    EXPECT_EQ(out.text(), "");
}

} // namespace
} // namespace vorkel::test
