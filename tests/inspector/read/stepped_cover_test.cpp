// The array cover: every point exactly once, nothing else, and few arrays
// for the patterns devices are made of.
#include <gtest/gtest.h>

#include "read/stepped_cover.h"

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using vorkel::inspector::import::cover_points;

using point_set = std::set<std::pair<int, int>>;

// A repeated insert returns false in second, so an overlap fails here; the returned set alone
// would hide it, as it keeps one copy of a point.
point_set expand(const std::vector<siteLoc>& arrays)
{
    point_set out;
    for (const siteLoc& a : arrays)
        for (int i = 0; i < a.xCount; ++i)
            for (int j = 0; j < a.yCount; ++j)
                EXPECT_TRUE(out.insert({a.xStart + i * a.xStep, a.yStart + j * a.yStep}).second)
                    << "covered twice: " << a.xStart + i * a.xStep << ", " << a.yStart + j * a.yStep;
    return out;
}

// The set hands its points out sorted by x, then y, and without repeats, so a test that wants
// disorder or duplicates has to add them itself.
std::vector<coord_t> points_of(const point_set& s)
{
    std::vector<coord_t> out;
    for (const auto& [x, y] : s)
        out.push_back({x, y});
    return out;
}

TEST(SteppedCover, CoversEveryPointOnceAndNothingElse)
{
    // The fixed seed draws the same point sets on each run, so a failing round number can be run
    // again.
    std::mt19937 random(20261218);
    for (int round = 0; round < 200; ++round) {
        point_set s;
        // n may be 0, which tests an empty set, and a span of 1 puts every draw on (0, 0); larger
        // spans go from dense to sparse patterns.
        const int n = static_cast<int>(random() % 300);
        const int span = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i)
            s.insert({static_cast<int>(random() % span), static_cast<int>(random() % span)});
        std::vector<coord_t> points = points_of(s);
        // Given twice and shuffled: duplicates and order do not matter.
        points.insert(points.end(), points.begin(), points.end());
        std::shuffle(points.begin(), points.end(), random);
        EXPECT_EQ(expand(cover_points(points)), s) << "round " << round;
    }
    EXPECT_TRUE(cover_points({}).empty());
}

TEST(SteppedCover, RegularPatternsTakeFewArrays)
{
    point_set ring, full_ring, columns, ram, lattice, negative, pairs;
    for (int x = 0; x < 6; ++x) // a perimeter with its corners: the sides pair up
        for (int y = 0; y < 4; ++y)
            if (x == 0 || x == 5 || y == 0 || y == 3)
                full_ring.insert({x, y});
    // Leaving out the corners keeps the sides disjoint: x 0 and 33 make one 2 x 32 array with an x
    // step of 33, and y 0 and 33 make the other.
    for (int i = 1; i <= 32; ++i) // the I/O ring of a 34 x 34 device: two sides per array
        for (const auto& p : {std::pair{0, i}, std::pair{33, i}, std::pair{i, 0}, std::pair{i, 33}})
            ring.insert(p);
    for (int x = 1; x <= 32; ++x) // logic columns broken by two RAM columns
        for (int y = 1; y <= 32; ++y)
            if (x != 8 && x != 25)
                columns.insert({x, y});
    for (int y = 1; y <= 31; y += 2)
        ram.insert({8, y}), ram.insert({25, y});
    for (int x = 3; x < 100; x += 7)
        for (int y = 2; y < 50; y += 5)
            lattice.insert({x, y});
    for (int x = -3; x < 3; ++x)
        negative.insert({x, -1});
    // Four runs of step 9, such as 4, 13, 22, would also cover this row, so the 5 below pins the
    // cover's present result, not the least possible.
    for (const int x : {4, 5, 8, 9, 13, 14, 17, 18, 22, 23, 26, 27}) // roots in pairs, every 9 columns: 5, not 6 pairs
        pairs.insert({x, 37});
    struct {
        const char* what;
        const point_set& points;
        std::size_t arrays;
    } cases[] = {{"ring", ring, 2},       {"full ring", full_ring, 2}, {"columns", columns, 3}, {"ram", ram, 1},
                 {"lattice", lattice, 1}, {"negative", negative, 1},   {"pairs", pairs, 5}};
    for (const auto& c : cases) {
        const std::vector<siteLoc> arrays = cover_points(points_of(c.points));
        // The count is exact: a cover with fewer arrays fails here too, and the table then needs
        // its new number.
        EXPECT_EQ(arrays.size(), c.arrays) << c.what;
        EXPECT_EQ(expand(arrays), c.points) << c.what;
    }
    const siteLoc r = cover_points(points_of(ram)).front();
    EXPECT_EQ((std::vector<int>{r.xStart, r.yStart, r.xStep, r.yStep, r.xCount, r.yCount}),
              (std::vector<int>{8, 1, 17, 2, 2, 16}));
}

TEST(SteppedCover, AOnePointArrayHasStepOne)
{
    // With a count of 1 the step is multiplied by 0 only, so expand cannot notice a wrong one; the
    // fields are compared directly.
    const std::vector<siteLoc> a = cover_points({{5, 9}});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ((std::vector<int>{a[0].xStart, a[0].yStart, a[0].xStep, a[0].yStep, a[0].xCount, a[0].yCount}),
              (std::vector<int>{5, 9, 1, 1, 1, 1}));
}

} // namespace
