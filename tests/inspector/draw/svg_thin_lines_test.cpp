// Which site types of a block the picture draws as lines: a ring's corner, a
// few columns, and the cases that stay part of the block's colour.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "draw/svg_thin_lines.h"

namespace {

using namespace vorkel::inspector::svg;

// The lines as (vertical, at, from, to), or "none" when the site type is no
// thin one.
std::string thin(const std::vector<local_tile>& tiles, int w, int h)
{
    std::vector<line> lines;
    std::vector<int> per_column, per_row;
    std::vector<char> covered;
    if (!thin_lines(tiles, w, h, lines, per_column, per_row, covered))
        return "none";
    std::string t;
    for (const line& l : lines)
        t += std::string(l.vertical ? "|" : "-") + std::to_string(l.at) + ":" + std::to_string(l.from) + ".." +
             std::to_string(l.to) + " ";
    return t;
}

std::vector<local_tile> column(int c, int from, int to)
{
    std::vector<local_tile> t;
    for (int r = from; r <= to; ++r)
        t.push_back({c, r});
    return t;
}

TEST(SvgThinLines, FewLinesHoldingEveryTileAreDrawnAsLines)
{
    std::vector<local_tile> corner = column(0, 0, 7);
    for (int c = 1; c < 8; ++c)
        corner.push_back({c, 0});
    std::vector<local_tile> two_columns = column(2, 0, 7);
    for (const local_tile& t : column(5, 1, 6))
        two_columns.push_back(t);
    std::vector<local_tile> scattered;
    for (int i = 0; i < 8; ++i)
        scattered.push_back({i, (i * 3) % 8});
    std::vector<local_tile> full;
    for (int c = 0; c < 2; ++c)
        for (const local_tile& t : column(c, 0, 1))
            full.push_back(t);

    const struct {
        const char* what;
        std::vector<local_tile> tiles;
        int w, h;
        const char* lines;
    } cases[] = {
        {"one column", column(3, 2, 5), 8, 8, "|3:2..5 "},
        {"a ring's corner: the fuller line first", corner, 8, 8, "|0:0..7 -0:1..7 "},
        {"two memory columns", two_columns, 8, 8, "|2:0..7 |5:1..6 "},
        {"scattered tiles need more than two lines of an 8 x 8 block", scattered, 8, 8, "none"},
        {"a site type filling its block is its colour", full, 2, 2, "none"},
        {"a one-column block is its own column: its line is a row", {{0, 1}}, 1, 4, "-1:0..0 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thin(c.tiles, c.w, c.h), c.lines) << c.what;
}

} // namespace
