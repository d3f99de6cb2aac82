// The many-point cut session against the plain cut, one removeSite a point, on
// small crafted lists: every list and every diagnostic must come out the same.
// The session is compiled into this test from its sources, so that its index,
// its chains and its search trees are driven directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "arch_fixture.h"
#include "cut_session.h"

namespace vorkel::test {
namespace {

using vorkel::detail::cut_box;
using vorkel::detail::cut_session;

struct point {
    std::int32_t x, y;
};

struct session_result {
    loc_list list;
    std::string text;
};

cut_box reach_of(const std::vector<point>& points)
{
    cut_box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const point& p : points)
        box = {std::min<std::int64_t>(box.x0, p.x), std::min<std::int64_t>(box.y0, p.y),
               std::max<std::int64_t>(box.x1, p.x), std::max<std::int64_t>(box.y1, p.y)};
    return box;
}

session_result by_session(const VorkelPl_arch& arch, loc_list list, const std::vector<point>& points)
{
    stdout_capture out;
    cut_session session(list, arch, reach_of(points), static_cast<std::int64_t>(points.size()));
    for (const point& p : points)
        session.cut(p.x, p.y);
    session.finish(list);
    return {list, out.text()};
}

session_result one_at_a_time(VorkelPl_arch& arch, loc_list list, const std::vector<point>& points)
{
    stdout_capture out;
    for (const point& p : points)
        arch.removeSite(list, p.x, p.y);
    return {list, out.text()};
}

// Every point of an array, columns first, as a cut of one site type out of
// another walks them.
std::vector<point> every_point(const siteLoc& a)
{
    std::vector<point> out;
    for (std::int32_t i = 0; i < a.xCount; ++i)
        for (std::int32_t j = 0; j < a.yCount; ++j)
            out.push_back({a.xStart + i * a.xStep, a.yStart + j * a.yStep});
    return out;
}

struct session_case {
    const char* what;
    loc_list list;
    std::vector<point> points;
};

std::vector<session_case> crafted_cases()
{
    return {
        {"one point in the middle: four pieces", {{0, 0, 1, 1, 5, 5}}, {{2, 2}}},
        {"the same point twice", {{0, 0, 1, 1, 5, 5}}, {{2, 2}, {2, 2}}},
        {"a point between the steps hits the box only", {{0, 0, 2, 3, 4, 4}}, {{1, 1}, {2, 4}, {3, 3}}},
        {"pieces cut again, below, above, left and right",
         {{0, 0, 1, 1, 6, 6}},
         {{3, 3}, {1, 1}, {4, 5}, {1, 3}, {5, 3}, {0, 0}, {5, 5}}},
        {"a whole array cut to nothing, point by point", {{4, 4, 1, 1, 2, 2}}, {{4, 4}, {5, 5}, {4, 5}, {5, 4}}},
        {"a single location gone, its neighbours kept", {{0, 0, 1, 1, 1, 1}, {1, 0, 1, 1, 2, 1}}, {{0, 0}}},
        {"one point in three overlapping arrays, met in list order",
         {{0, 0, 1, 1, 4, 4}, {9, 9, 1, 1, 2, 2}, {2, 2, 1, 1, 3, 3}, {1, 1, 1, 1, 5, 5}},
         {{3, 3}, {2, 2}, {9, 9}}},
        {"zero steps come back as the steps in use, cut or not",
         {{0, 0, 0, 0, 3, 3}, {100, 100, 0, 0, 2, 2}},
         {{5, 32}, {0, 64}}},
        {"points outside every array change nothing but the steps", {{10, 10, 1, 1, 2, 2}}, {{0, 0}, {30, 30}}},
        {"arrays without locations or with negative steps are never cut",
         {{0, 0, 1, 1, 0, 3}, {0, 0, -1, 1, 3, 3}, {0, 0, 1, 1, 3, 3}},
         {{0, 0}, {1, 1}}},
        {"a row cut across, then every point of it",
         {{0, 0, 1, 1, 8, 3}},
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
    };
}

TEST(CutSession, MatchesThePlainCutOnCraftedLists)
{
    for (const session_case& c : crafted_cases()) {
        VorkelPl_arch arch;
        const session_result got = by_session(arch, c.list, c.points);
        const session_result expected = one_at_a_time(arch, c.list, c.points);
        EXPECT_EQ(got.list, expected.list) << c.what;
        EXPECT_EQ(got.text, "") << c.what << ": no grid, no row diagnostics";
    }
}

// With a grid held, a left or right piece on a row without a tile row says
// "Error" or " Error", in the order the one-at-a-time cuts say it.
TEST(CutSession, WritesTheRowDiagnosticsInThePlainOrder)
{
    // Tile rows on even y only, up to y 7.
    std::vector<std::int32_t> rows(8, -1);
    for (std::size_t y = 0; y < rows.size(); y += 2)
        rows[y] = static_cast<std::int32_t>(y / 2);
    for (const session_case& c : crafted_cases()) {
        VorkelPl_arch arch;
        give_grid(arch, {0}, rows, 0, 3);
        const session_result got = by_session(arch, c.list, c.points);
        const session_result expected = one_at_a_time(arch, c.list, c.points);
        EXPECT_EQ(got.list, expected.list) << c.what;
        EXPECT_EQ(got.text, expected.text) << c.what;
    }
}

// Many arrays over one another and a dense source, so that every array is cut
// many times and its pieces are found through its search tree.
TEST(CutSession, DenseSourcesOverCrowdedArrays)
{
    loc_list list;
    for (std::int32_t k = 0; k < 12; ++k)
        list.push_back({k % 4, k / 4, 1 + k % 2, 1 + k % 3, 9 - k % 5, 8 + k % 3});
    for (const siteLoc& source : {siteLoc{0, 0, 1, 1, 6, 6}, siteLoc{1, 0, 3, 2, 4, 9}, siteLoc{0, 3, 1, 1, 20, 1}}) {
        const std::vector<point> points = every_point(source);
        VorkelPl_arch arch;
        give_grid(arch, {0}, {0, -1, 1, 2, -1, -1, 3, -1, 4, 5, -1, -1, 6, 7, -1, 8, -1, -1, -1, 9}, 0, 9);
        const session_result got = by_session(arch, list, points);
        const session_result expected = one_at_a_time(arch, list, points);
        EXPECT_EQ(got.list, expected.list) << "source " << source;
        EXPECT_EQ(got.text, expected.text) << "source " << source;
    }
}

// finish() is the only place the caller's list changes: a session dropped
// before it, as when memory runs out mid-cut, leaves the list as it was.
TEST(CutSession, TheListChangesOnlyInFinish)
{
    const loc_list before{{0, 0, 0, 1, 4, 4}, {2, 2, 1, 1, 3, 3}};
    loc_list list = before;
    VorkelPl_arch arch;
    {
        cut_session session(list, arch, {0, 0, 10, 10}, 3);
        session.cut(2, 2);
        session.cut(3, 3);
        EXPECT_EQ(list, before);
    }
    EXPECT_EQ(list, before);
}

} // namespace
} // namespace vorkel::test
