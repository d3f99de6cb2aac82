// The grid a VPR layout builds, one small fixture per rule, each with its
// grid worked out by hand. A grid is drawn top row first: a block's root in
// capitals, the other cells it covers in small letters, '.' for no block.
// The tile types are the same in every fixture:
//   I io 1 x 1   C clb 1 x 1   R ram 1 x 2   B big 2 x 2
#include <gtest/gtest.h>

#include "read/stepped_cover.h"
#include "read/vpr_reader.h"

#include <random>
#include <string>
#include <vector>

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::import;

std::string architecture(const std::string& layouts)
{
    return "<architecture>\n"
           "  <tiles>\n"
           "    <tile name=\"io\"/> <tile name=\"clb\"/> <tile name=\"ram\" height=\"2\"/>\n"
           "    <tile name=\"big\" width=\"2\" height=\"2\"/>\n"
           "  </tiles>\n"
           "  <layout>\n" +
           layouts + "\n  </layout>\n</architecture>\n";
}

std::string fixed(int w, int h, const std::string& tags)
{
    return architecture("<fixed_layout name=\"f\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                        "\">\n" + tags + "\n</fixed_layout>");
}

// The grid drawn from the roots and the block sizes the reader gives.
std::string draw(const imported_arch& a, int w, int h)
{
    // Starts as h rows of w dots, so a cell that no block covers stays '.'. The w and h passed in
    // must be the size of the grid that was read, because they alone size the rows.
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (std::size_t s = 0; s < a.arch.sites.size(); ++s) {
        const char letter =
            static_cast<char>(std::toupper(a.arch.sites[s].name == "big" ? 'b' : a.arch.sites[s].name[0]));
        // A siteLoc is an array of roots, not a single place: xCount by yCount of them, xStep and
        // yStep apart. The loops expand it to single blocks, and a type with no locs draws
        // nothing.
        for (const siteLoc& l : a.arch.sites[s].locs)
            for (int i = 0; i < l.xCount; ++i)
                for (int j = 0; j < l.yCount; ++j) {
                    // The root is the block's bottom-left cell, and the block grows right and up
                    // from it. With xStart 2 and xStep 8, i = 4 gives x = 34.
                    const int x = l.xStart + i * l.xStep, y = l.yStart + j * l.yStep;
                    for (int dx = 0; dx < a.arch.sites[s].block.width; ++dx)
                        for (int dy = 0; dy < a.arch.sites[s].block.height; ++dy) {
                            // y counts from the bottom while the rows are kept top first, hence
                            // the flip. On a grid 3 high, y = 0 goes to rows[2] and y = 2 to
                            // rows[0].
                            char& c =
                                rows[static_cast<std::size_t>(h - 1 - (y + dy))][static_cast<std::size_t>(x + dx)];
                            // A cell still '.' has not been covered yet, so this checks in passing
                            // that no two blocks overlap in any grid drawn. It must come before
                            // the letter is written, or it would find the block's own letter. The
                            // check does not stop the drawing, so the whole grid is still there to
                            // compare.
                            EXPECT_EQ(c, '.') << "two blocks cover (" << x + dx << ", " << y + dy << ")";
                            // Only the offset (0, 0) gets the capital. A ram at (0, 0) on a grid 2
                            // high thus draws as r above R, which tells one tall block from two
                            // blocks stacked.
                            c = dx == 0 && dy == 0 ? letter : static_cast<char>(std::tolower(letter));
                        }
                }
    }
    std::string out;
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

// Joins the warnings, one to a line, so that a test can search them all at once. No warnings give
// an empty string, which is what the cases with an empty expected warning compare with.
std::string warnings(const imported_arch& a)
{
    std::string out;
    for (const std::string& w : a.warnings)
        out += w + "\n";
    return out;
}

// One row of the table: the tags go into a fixed layout of w by h cells, and the result must match
// both the drawing and the warning. The drawing has h lines of w characters, each ending in a
// newline, as draw() writes them.
struct grid_case {
    const char* what;
    int w, h;
    const char* tags;
    const char* grid;    // top row first
    const char* warning; // a part of the warnings, or "" for none at all
};

// clang-format off
const grid_case grid_cases[] = {
    {"tags apply in file order: a removed ram leaves (1,0) free for the later, lower fill", 3, 2,
     R"t(<single type="ram" x="1" y="0" priority="10"/>
        <single type="clb" x="1" y="1" priority="20"/>
        <fill type="clb" priority="1"/>)t",
     "CCC\n"
     "CCC\n", ""},
    {"perimeter is left, right, top, bottom: the bottom's rams win over the top's", 3, 3,
     R"t(<perimeter type="ram" priority="1"/>)t",
     "...\n"
     "rrr\n"
     "RRR\n", ""},
    {"corners are bottom-left, bottom-right, top-left, top-right: the last one stays", 3, 3,
     R"t(<corners type="big" priority="1"/>)t",
     ".bb\n"
     ".Bb\n"
     "...\n", ""},
    {"a block is never clipped by the grid: the second ram of the col would stick out", 2, 3,
     R"t(<col type="ram" startx="0" priority="1"/>)t",
     "..\n"
     "r.\n"
     "R.\n", ""},
    {"a block is never clipped by its region: the second big would cross endx", 4, 3,
     R"t(<region type="big" endx="2" endy="1" priority="1"/>)t",
     "....\n"
     "bb..\n"
     "Bb..\n", ""},
    {"lower priority is not placed; higher removes the whole ram; its free cell takes a later fill", 3, 2,
     R"t(<single type="ram" x="0" y="0" priority="10"/>
        <single type="clb" x="0" y="1" priority="20"/>
        <single type="io" x="0" y="1" priority="15"/>
        <fill type="io" priority="1"/>)t",
     "CII\n"
     "III\n", ""},
    {"equal priority: the later tag wins, with a warning", 2, 1,
     R"t(<fill type="clb" priority="5"/>
        <single type="io" x="1" y="0" priority="5"/>)t",
     "CI\n", "equal priority 5"},
    {"EMPTY at a priority keeps lower blocks out and is no location", 3, 1,
     R"t(<single type="EMPTY" x="1" y="0" priority="5"/>
        <fill type="clb" priority="1"/>)t",
     "C.C\n", ""},
    {"a higher tag replaces EMPTY", 3, 1,
     R"t(<fill type="EMPTY" priority="5"/>
        <single type="io" x="2" y="0" priority="6"/>)t",
     "..I\n", ""},
    {"a perimeter over a fill of its own type empties the edge: the same type at its own root", 3, 3,
     R"t(<fill type="clb" priority="1"/>
        <perimeter type="clb" priority="2"/>)t",
     "...\n"
     ".C.\n"
     "...\n", "8 cells of clb emptied, as VPR does: the same type placed again at its own root"},
    {"a fill over a single of its own type leaves the single's cell empty", 3, 2,
     R"t(<single type="clb" x="1" y="1" priority="1"/>
        <fill type="clb" priority="10"/>)t",
     "C.C\n"
     "CCC\n", "1 cells of clb emptied"},
    {"a ram again at its own root empties both its cells, and they are free for a later tag", 2, 2,
     R"t(<single type="ram" x="0" y="0" priority="5"/>
        <single type="ram" x="0" y="0" priority="5"/>
        <single type="clb" x="1" y="0" priority="5"/>
        <fill type="io" priority="1"/>)t",
     "II\n"
     "IC\n", "2 cells of ram emptied"},
    {"fill, perimeter of the same type at the same priority, EMPTY corners: one tile at 3 x 3", 3, 3,
     R"t(<fill type="clb" priority="1"/>
        <perimeter type="clb" priority="1"/>
        <corners type="EMPTY" priority="3"/>)t",
     "...\n"
     ".C.\n"
     "...\n", "8 cells of clb emptied"},
    {"EMPTY meeting EMPTY changes nothing and warns nothing", 2, 2,
     R"t(<fill type="EMPTY" priority="1"/>
        <corners type="EMPTY" priority="2"/>
        <fill type="clb" priority="1"/>)t",
     "..\n"
     "..\n", ""},
    {"a tag starting beyond the grid is skipped with a warning", 2, 2,
     R"t(<col type="clb" startx="5" priority="1"/>)t",
     "..\n"
     "..\n", "beyond the 2 x 2 grid: skipped"},
    {"the start is checked before the end: a region starting beyond the grid is skipped", 4, 2,
     R"t(<region type="clb" startx="5" endx="3" priority="1"/>)t",
     "....\n"
     "....\n", "<region type=\"clb\">: starts at (5, 0), beyond the 4 x 2 grid: skipped"},
    {"a col starting above a grid 1 high is skipped, naming its own starty", 3, 1,
     R"t(<col type="clb" startx="0" starty="1" priority="1"/>)t",
     "...\n", "<col type=\"clb\">: starts at (0, 1), beyond the 3 x 1 grid: skipped"},
    {"a negative startx without repeatx places nothing: no copy a grid further on", 10, 2,
     R"t(<col type="clb" startx="0-3" priority="1"/>)t",
     "..........\n"
     "..........\n", "starts at (-3, 0), beyond the 10 x 2 grid: skipped"},
    {"a negative start with a repeat is skipped too", 6, 2,
     R"t(<col type="clb" startx="0-1" repeatx="2" priority="1"/>)t",
     "......\n"
     "......\n", "starts at (-1, 0)"},
    {"a negative starty of a row", 3, 10,
     R"t(<row type="clb" starty="0-7" priority="1"/>)t",
     "...\n...\n...\n...\n...\n...\n...\n...\n...\n...\n", "starts at (0, -7)"},
    {"a region wholly left of the grid", 10, 1,
     R"t(<region type="clb" startx="0-25" endx="0-20" priority="1"/>)t",
     "..........\n", "starts at (-25, 0)"},
    {"a negative starty of a col of rams places no shifted column", 2, 6,
     R"t(<col type="ram" startx="0" starty="0-11" priority="1"/>)t",
     "..\n..\n..\n..\n..\n..\n", "starts at (0, -11)"},
    {"a start two billion below the grid costs nothing", 3, 4,
     R"t(<col type="ram" startx="1" starty="0-2000000001" priority="1"/>)t",
     "...\n...\n...\n...\n", "starts at (1, -2000000001)"},
    {"a single beyond the grid is skipped with a warning", 2, 1,
     R"t(<single type="clb" x="2" y="0" priority="1"/>)t",
     "..\n", "beyond the 2 x 1 grid: skipped"},
    {"a single at a negative position is skipped with the same warning", 2, 1,
     R"t(<single type="clb" x="0-1" y="0" priority="1"/>)t",
     "..\n", "<single type=\"clb\">: at (-1, 0), beyond the 2 x 1 grid: skipped"},
    {"an interposer cut places nothing; one outside the grid is noted", 3, 1,
     R"t(<fill type="clb" priority="1"/>
        <interposer_cut x="W / 2"><interdie_wire sg_name="s" sg_link="L" offset_start="1" offset_end="1" offset_increment="1" num="4"/></interposer_cut>
        <interposer_cut y="H + 1"/>)t",
     "CCC\n", "<interposer_cut>: the cut at y = 2 lies outside the 3 x 1 grid"},
    {"a perimeter on a grid 1 wide is its two side columns, the same cells: emptied", 1, 2,
     R"t(<perimeter type="io" priority="1"/>)t",
     ".\n"
     ".\n", "its top and bottom rows start at x = 1, beyond the 1 x 2 grid: skipped"},
    {"formulas: truncating division and remainder, min, max, gcd, lcm", 6, 3,
     R"t(<single type="clb" x="W / 3" y="min(H, 2)" priority="1"/>
        <single type="io" x="max(W - 1, 0) % 4" y="(H - 1) / 2 * 2" priority="1"/>
        <single type="ram" x="gcd(W, 4) + lcm(2, 3) - 7" y="0" priority="1"/>
        <single type="clb" x="(W - 9) / 2 + 5" y="(W - 9) % 2 + 1" priority="1"/>)t",
     ".IC...\n"
     ".r....\n"
     ".R..C.\n", ""},
    {"col with repeatx and starty, incry defaulting to the block's height", 5, 5,
     R"t(<col type="ram" startx="1" repeatx="3" starty="1" priority="1"/>)t",
     ".r..r\n"
     ".R..R\n"
     ".r..r\n"
     ".R..R\n"
     ".....\n", ""},
    {"row with repeaty, startx and incrx", 5, 4,
     R"t(<row type="io" starty="1" repeaty="2" startx="1" incrx="2" priority="1"/>)t",
     ".I.I.\n"
     ".....\n"
     ".I.I.\n"
     ".....\n", ""},
    {"region repeated in x and y, with its increments", 6, 4,
     R"t(<region type="clb" startx="0" endx="1" repeatx="3" incrx="2" starty="1" endy="1" repeaty="2" priority="1"/>)t",
     "C..C..\n"
     "......\n"
     "C..C..\n"
     "......\n", ""},
    {"perimeter with EMPTY corners over a fill: a small academic device", 4, 3,
     R"t(<perimeter type="io" priority="100"/>
        <corners type="EMPTY" priority="101"/>
        <fill type="clb" priority="10"/>)t",
     ".II.\n"
     "ICCI\n"
     ".II.\n", ""},
};
// clang-format on

TEST(VprLayout, EachRuleBuildsItsHandWorkedGrid)
{
    // The cases do not depend on each other: each builds its own file and reads it anew, and the
    // checks do not end the loop, so one run reports every case that fails.
    for (const grid_case& c : grid_cases) {
        // Adds the case's description to failures raised inside draw() too, where the overlap
        // check knows only the cell and not which fixture it belongs to.
        SCOPED_TRACE(c.what);
        // The default choice is enough here because the fixture holds a single fixed layout, so
        // there is nothing to choose between.
        const imported_arch a = read_vpr("fixture.xml", fixed(c.w, c.h, c.tags), {});
        EXPECT_EQ(draw(a, c.w, c.h), c.grid);
        // The empty string needs its own branch: find("") succeeds at position 0 of any text, so a
        // search would accept unexpected warnings. A non-empty one is matched as a part, since the
        // full warning also holds wording the case does not care about.
        if (*c.warning == '\0')
            EXPECT_EQ(warnings(a), "");
        else
            EXPECT_NE(warnings(a).find(c.warning), std::string::npos) << warnings(a);
    }
}

// With keep_repeated_blocks set, a tag that meets its own type at the same root leaves the block
// standing instead of emptying the cell, and the block takes the later tag's priority. The first
// layout shows the block staying, the second shows the priority it has afterwards.
TEST(VprLayout, KeepRepeatedBlocksKeepsTheBlockAtTheHigherPriority)
{
    // The same fixtures as VPR's emptying above, read with the block kept.
    vpr_choice keep;
    keep.keep_repeated_blocks = true;
    // The fill places nine clb and the perimeter meets eight of them, the edge of a 3 x 3 grid, at
    // their own roots. By default the same tags leave one block in the centre, as the table above
    // has it.
    const imported_arch a = read_vpr("k.xml", fixed(3, 3, R"t(<fill type="clb" priority="1"/>
        <perimeter type="clb" priority="2"/>)t"),
                                     keep);
    EXPECT_EQ(draw(a, 3, 3), "CCC\nCCC\nCCC\n");
    EXPECT_NE(warnings(a).find("finds clb already at 8 of its roots and keeps those blocks"), std::string::npos)
        << warnings(a);
    // Kept at the later tag's priority: the io at 2 cannot take a kept cell.
    const imported_arch b = read_vpr("k.xml", fixed(2, 1, R"t(<fill type="clb" priority="1"/>
        <single type="clb" x="0" y="0" priority="3"/>
        <fill type="io" priority="2"/>)t"),
                                     keep);
    // The fill puts clb at priority 1 in both cells and the single raises (0, 0) to 3. The io fill
    // at 2 beats the 1 at (1, 0) but not the 3 at (0, 0), hence CI. Had the kept block stayed at
    // priority 1, the result would be II.
    EXPECT_EQ(draw(b, 2, 1), "CI\n");
}

// Two ways to end a long build: a limit on the cells that the tags visit, which gives a
// limit_error naming the tag that went past it, and a poll function whose exception passes through
// the reader to the caller.
TEST(VprLayout, TheLayoutsWorkIsBoundedAndCanBeStopped)
{
    // The types alternate and the priorities rise, so each fill replaces the one before it and no
    // tag meets its own type at its own root. All three therefore have to visit the full 100
    // cells.
    const std::string fills = fixed(10, 10, R"t(<fill type="clb" priority="1"/>
        <fill type="io" priority="2"/>
        <fill type="clb" priority="3"/>)t");
    vpr_choice tight;
    tight.max_layout_work = 250; // two fills of 100 cells and their tags fit, not three
    try {
        read_vpr("w.xml", fills, tight);
        // Reached only if the read returns, so a limit that is not enforced fails the test rather
        // than passing it silently.
        ADD_FAILURE() << "a layout past its work limit built";
    } catch (const limit_error& e) {
        EXPECT_NE(std::string(e.what()).find("w.xml:10: <fill type=\"clb\">: the layout's tags visit more than 250 "
                                             "cells, more than --max-layout-work allows"),
                  std::string::npos)
            << e.what();
    }
    // Three fills of 100 cells plus one for each of the three tags come to 303, and a limit of
    // exactly that is enough. The last fill covers the whole grid, so clb, sites[1], comes back as
    // a single array.
    tight.max_layout_work = 303;
    EXPECT_EQ(read_vpr("w.xml", fills, tight).arch.sites[1].locs.size(), 1u);

    // The poll is called while a long layout is built, and what it throws stops the build.
    struct stop { };
    // The type thrown is local to this test and has no base class, so a handler for the reader's
    // own errors cannot catch it or turn it into another error.
    vpr_choice stopped;
    int polls = 0;
    // The first call returns normally and the second throws, which shows that the build goes on
    // after a poll that does not throw. The counter is captured by reference so that the test can
    // read it afterwards.
    stopped.poll = [&] {
        if (++polls == 2)
            throw stop{};
    };
    const std::string large = architecture(R"t(<auto_layout><fill type="clb" priority="1"/>
        <fill type="io" priority="2"/></auto_layout>)t");
    // The auto layout gives no aspect ratio and so uses 1: the grid is 3000 x 3000, nine million
    // cells for each fill. The size has to be large enough for the poll to be called at least
    // twice, which the small fixtures may not be.
    stopped.width = 3000;
    EXPECT_THROW(read_vpr("s.xml", large, stopped), stop);
    // Exactly two calls, so the reader does not poll again once the function has thrown.
    EXPECT_EQ(polls, 2);
}

// The site list follows the tiles section and not the layout: a type that the layout never places
// still has its entry, in its declared place. Other tests rely on this when they index sites by
// number.
TEST(VprLayout, SiteTypesAreTheTilesInOrderWithTheirSizes)
{
    const imported_arch a = read_vpr("f.xml", fixed(4, 4, R"t(<single type="big" x="1" y="1" priority="1"/>)t"), {});
    ASSERT_EQ(a.arch.sites.size(), 4u);
    const char* names[] = {"io", "clb", "ram", "big"};
    // Width first, then height. A size that the tile leaves out is 1, so ram, which gives only its
    // height, is 1 x 2.
    const block_size sizes[] = {{1, 1}, {1, 1}, {1, 2}, {2, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.arch.sites[i].name, names[i]);
        // The comparison yields a plain true or false, so the name is added to show which type has
        // the wrong size.
        EXPECT_TRUE(a.arch.sites[i].block == sizes[i]) << names[i];
    }
    EXPECT_TRUE(a.arch.sites[0].locs.empty());
    // Asserted rather than expected because the next lines read locs[0], which must not be touched
    // when the list is empty.
    ASSERT_EQ(a.arch.sites[3].locs.size(), 1u);
    EXPECT_EQ(a.arch.sites[3].locs[0].xStart, 1);
    EXPECT_EQ(a.arch.sites[3].locs[0].yStart, 1);
}

TEST(VprLayout, AColWithRepeatIsOneArray)
{
    // Columns start at 2 and repeat every 8 while they fit in 40: 2, 10, 18, 26 and 34, five in
    // all. Going up from y = 1 in steps of the ram's height 2, the roots are 1, 3 and so on to 19,
    // ten of them; the last one covers rows 19 and 20, the top of a grid 21 high.
    const imported_arch a =
        read_vpr("f.xml", fixed(40, 21, R"t(<col type="ram" startx="2" repeatx="8" starty="1" priority="1"/>)t"), {});
    ASSERT_EQ(a.arch.sites[2].locs.size(), 1u);
    const siteLoc l = a.arch.sites[2].locs[0];
    // The order is start, step, count, x before y in each pair. Comparing all six as one vector
    // prints the whole array when any of them differs.
    EXPECT_EQ((std::vector<int>{l.xStart, l.yStart, l.xStep, l.yStep, l.xCount, l.yCount}),
              (std::vector<int>{2, 1, 8, 2, 5, 10}));
}

// The check goes round in a circle: read the layout, expand the arrays to single roots, cover
// those with cover_points, and expect the same arrays in the same order. It does not say whether
// the grid itself is right, which is the hand-worked cases' job.
TEST(VprLayout, TheGridsCoverIsTheCoverOfItsRoots)
{
    // Types that fill much of the grid are covered on the grid itself; the
    // arrays must be those the cover of the list of their roots makes.
    std::string regions;
    // Five strips of big spread across the width, each starting one row higher and ending one row
    // lower than the last. At W = 64 they start at x = 1, 13, 26, 39 and 52. The shifted starts
    // put the roots of neighbouring strips on odd and even rows in turn, so they do not line up as
    // one array.
    for (int i = 0; i < 5; ++i)
        regions += "<region type=\"big\" startx=\"W * " + std::to_string(i) + " / 5 + 1\" endx=\"W * " +
                   std::to_string(i) + " / 5 + 4\" starty=\"" + std::to_string(i) + "\" endy=\"H - 1 - " +
                   std::to_string(i) + "\" priority=\"20\"/>";
    // Where a position depends on the size it is a formula in W and H, so the same tags build at
    // each of the three sides below, from 7 to 64.
    const std::string layouts[] = {
        R"t(<perimeter type="io" priority="100"/><corners type="EMPTY" priority="101"/><fill type="clb" priority="10"/>
            <col type="ram" startx="2" repeatx="4" starty="1" priority="20"/>)t",
        R"t(<fill type="clb" priority="1"/><region type="ram" startx="1" endx="W - 2" incrx="3" starty="2" incry="5"
            repeaty="11" endy="6" priority="2"/><single type="io" x="W / 2" y="H / 2" priority="9"/>)t",
        "<perimeter type=\"io\" priority=\"100\"/><fill type=\"clb\" priority=\"10\"/>" + regions,
        R"t(<row type="ram" starty="0" repeaty="3" incrx="2" priority="1"/><col type="clb" startx="1" repeatx="5" priority="2"/>
            <region type="io" startx="3" endx="W - 3" starty="4" endy="H - 3" incrx="2" priority="3"/>)t",
    };
    // And layouts of random tags, from a fixed seed.
    std::mt19937 pick(26);
    // Draws a number from 0 to n - 1 and returns it as text, since most go straight into an
    // attribute; where arithmetic is needed the caller turns it back. The standard fixes the
    // sequence of mt19937 but not how the distribution maps it, so another standard library may
    // draw other layouts from the same seed. The comparison must hold for whatever is drawn.
    const auto any = [&](int n) { return std::to_string(std::uniform_int_distribution<int>(0, n - 1)(pick)); };
    const char* type_names[] = {"io", "clb", "ram", "big", "EMPTY"};
    // Pairs of tags and grid width: twelve from the four layouts above at three sides, then 150
    // random ones.
    std::vector<std::pair<std::string, int>> cases;
    for (const std::string& tags : layouts)
        for (const int side : {7, 23, 64})
            cases.push_back({tags, side});
    for (int round = 0; round < 150; ++round) {
        std::string tags;
        // The number of tags runs from 1 to 6 in turn with the round, so each count comes up 25
        // times. The counter n is set once, before the loop, and not drawn at random.
        for (int t = 0, n = 1 + round % 6; t < n; ++t) {
            // Five types and priorities from 0 to 3 are few on purpose of collision: with up to
            // six tags, equal priorities, replaced blocks and a type meeting itself come up often.
            const std::string type =
                std::string("type=\"") + type_names[std::stoi(any(5))] + "\" priority=\"" + any(4) + "\"";
            switch (std::stoi(any(4))) {
            case 0:
                tags += "<fill " + type + "/>";
                break;
            case 1:
                // The repeat is 2 to 6 and never 1, because a repeat smaller than the block's
                // width is refused and big is 2 wide. A refused layout would throw here instead of
                // giving arrays to compare.
                tags += "<col " + type + " startx=\"" + any(6) + "\" repeatx=\"" +
                        std::to_string(2 + std::stoi(any(5))) + "\"/>";
                break;
            case 2:
                // Both increments are 2 to 4 for the same reason: one smaller than the block's
                // width or height is an error, and 2 is the largest of either among the types. The
                // starts, 0 to 4, lie inside even the smallest grid, 5 wide.
                tags += "<region " + type + " startx=\"" + any(5) + "\" incrx=\"" +
                        std::to_string(2 + std::stoi(any(3))) + "\" starty=\"" + any(5) + "\" incry=\"" +
                        std::to_string(2 + std::stoi(any(3))) + "\"/>";
                break;
            default:
                // Positions run from 0 to 19 while the grid may be as small as 5 x 8. A single
                // beyond it is skipped with a warning and not refused, so the case remains valid.
                tags += "<single " + type + " x=\"" + any(20) + "\" y=\"" + any(20) + "\"/>";
            }
        }
        cases.push_back({tags, 5 + std::stoi(any(36))});
    }
    for (const auto& [tags, side] : cases) {
        {
            // The height is the width plus 3, so no grid is square and a mix-up of x and y cannot
            // hide behind equal sides.
            const imported_arch a = read_vpr("c.xml", fixed(side, side + 3, tags), {});
            for (const site_description& s : a.arch.sites) {
                // Roots alone are listed, not the other cells a block covers, because the arrays
                // being compared are arrays of roots.
                std::vector<coord_t> roots;
                for (const siteLoc& l : s.locs)
                    for (int i = 0; i < l.xCount; ++i)
                        for (int j = 0; j < l.yCount; ++j)
                            roots.push_back({l.xStart + i * l.xStep, l.yStart + j * l.yStep});
                const std::vector<siteLoc> listed = cover_points(roots);
                // Asserted because the loop below indexes both lists by the length of one. The
                // message prints the tags, so a random layout that fails can be read again on its
                // own.
                ASSERT_EQ(listed.size(), s.locs.size()) << s.name << " at " << side << ": " << tags;
                for (std::size_t k = 0; k < listed.size(); ++k)
                    EXPECT_EQ((std::vector<int>{listed[k].xStart, listed[k].yStart, listed[k].xStep, listed[k].yStep,
                                                listed[k].xCount, listed[k].yCount}),
                              (std::vector<int>{s.locs[k].xStart, s.locs[k].yStart, s.locs[k].xStep, s.locs[k].yStep,
                                                s.locs[k].xCount, s.locs[k].yCount}))
                        << s.name << " array " << k << " at " << side;
            }
        }
    }
}

// The command line gives the width, and the height follows from the ratio unless it is given as
// well. A fill of 1 x 1 blocks covers the whole grid as one array, so its counts are the size that
// the reader chose.
TEST(VprLayout, AutoLayoutTakesItsSizeFromTheCommandLine)
{
    // Height from the aspect ratio (width / height), rounded to nearest.
    const std::string text =
        architecture(R"t(<auto_layout aspect_ratio="2"><fill type="clb" priority="1"/></auto_layout>)t");
    // With ratio 2, width 4 gives 2, width 5 gives 2.5 and so 3, and width 7 gives 3.5 and so 4.
    // The 5 is the telling case, as rounding halves to even would give 2. In the last row the
    // given height 7 wins over the ratio's 1.5.
    struct {
        int width, height, expected_height;
    } cases[] = {{4, 0, 2}, {5, 0, 3}, {7, 0, 4}, {3, 7, 7}};
    for (const auto& c : cases) {
        vpr_choice choice;
        choice.width = c.width;
        // A 0 in the table means that no height is given, so the field is left unset rather than
        // set to 0.
        if (c.height > 0)
            choice.height = c.height;
        const imported_arch a = read_vpr("a.xml", text, choice);
        EXPECT_EQ(a.arch.sites[1].locs.size(), 1u);
        EXPECT_EQ(a.arch.sites[1].locs[0].xCount, c.width);
        EXPECT_EQ(a.arch.sites[1].locs[0].yCount, c.expected_height) << c.width << "x" << c.height;
    }
}

// Turns a refusal into text that can be searched. Only input_error is caught, so any other
// exception leaves the function and fails the test instead of passing for a refusal.
std::string message(const std::string& text, const vpr_choice& choice = {})
{
    try {
        read_vpr("bad.xml", text, choice);
    } catch (const input_error& e) {
        return e.what();
    }
    // Stands for success. It cannot be found in place of an expected message, and a test that
    // wants the file accepted compares with it exactly.
    return "(accepted)";
}

// A layout may be split into layers, one for each die, and a read builds one of them. Without a
// choice that is die 0; a die the layout lacks is refused with the list of those it has.
TEST(VprLayout, LayeredLayoutBuildsTheChosenDie)
{
    const std::string text = architecture(R"t(<fixed_layout name="stack" width="3" height="2">
      <layer die="0"><fill type="clb" priority="1"/></layer>
      <layer die="1"><single type="io" x="2" y="1" priority="1"/></layer>
    </fixed_layout>)t");
    vpr_choice die1;
    die1.die = 1;
    // The same text gives two different grids, and neither shows blocks of the other die: the io
    // at (2, 1) is missing from die 0, and die 1 has no clb.
    EXPECT_EQ(draw(read_vpr("l.xml", text, {}), 3, 2), "CCC\nCCC\n");
    EXPECT_EQ(draw(read_vpr("l.xml", text, die1), 3, 2), "..I\n...\n");
    EXPECT_EQ(list_vpr_layouts("l.xml", text), std::vector<std::string>{"fixed \"stack\" 3 x 2, dies 0 1"});
    // A cut beside the layers is read and checked too.
    const std::string cut = architecture(R"t(<fixed_layout name="stack" width="3" height="2">
      <layer die="0"><fill type="clb" priority="1"/></layer>
      <interposer_cut y="H"/>
    </fixed_layout>)t");
    // The cut at y = H is 2 on a grid 2 high, so it must give the warning for a cut outside the
    // grid. That shows it is evaluated although it stands outside the layer being built, and that
    // a cut may stand beside layers where a fill may not.
    const imported_arch with_cut = read_vpr("l.xml", cut, {});
    EXPECT_EQ(draw(with_cut, 3, 2), "CCC\nCCC\n");
    EXPECT_NE(warnings(with_cut).find("<interposer_cut>: the cut at y = 2 lies outside the 3 x 2 grid"),
              std::string::npos)
        << warnings(with_cut);
    vpr_choice die2;
    die2.die = 2;
    EXPECT_NE(message(text, die2).find("bad.xml: --die 2: there is no die 2; the layout's dies: 0 1"),
              std::string::npos)
        << message(text, die2);
    // A layout without layers counts as having the single die 0, so asking for die 1 is an error
    // even here.
    EXPECT_NE(message(fixed(2, 2, ""), die1).find("--die 1: there is no die 1; the layout's dies: 0"),
              std::string::npos)
        << message(fixed(2, 2, ""), die1);
    const std::string twice = architecture(R"t(<fixed_layout name="t" width="3" height="2">
      <layer die="0"/><layer die="0"/></fixed_layout>)t");
    const std::string mixed = architecture(R"t(<fixed_layout name="m" width="3" height="2">
      <layer die="0"><fill type="clb" priority="1"/></layer>
      <fill type="io" priority="1"/>
    </fixed_layout>)t");
    // Two layers for die 0 leave it unclear which one to build, so the file is refused rather than
    // the first or last being taken.
    EXPECT_THROW(read_vpr("l.xml", twice, {}), input_error);
    try {
        read_vpr("l.xml", mixed, {});
        ADD_FAILURE() << "a layout of layers and tags accepted";
    } catch (const input_error& e) {
        EXPECT_NE(std::string(e.what()).find("l.xml:9: <fill type=\"io\">: a layout holds either <layer>s or grid "
                                             "location tags, not both"),
                  std::string::npos)
            << e.what();
    }
}

TEST(VprLayout, BadInputNamesFileLineElementAndAttribute)
{
    // clang-format off
    struct {
        // The description is printed on failure, the tags go inside the fixed layout, and the
        // expected text need only be a part of the message. Some cases leave out the file and line
        // for that reason.
        const char* what;
        const char* tags;
        const char* expected;
    } cases[] = {
        {"end before start", R"t(<region type="clb" startx="3" endx="2" priority="1"/>)t",
         "bad.xml:8: <region type=\"clb\">: endx 2 lies before startx 3"},
        {"increment smaller than the block", R"t(<region type="ram" incry="1" priority="1"/>)t",
         "<region type=\"ram\">: incry 1 is smaller than the block's height 2"},
        {"repeat smaller than the region", R"t(<region type="clb" startx="0" endx="2" repeatx="2" priority="1"/>)t",
         "repeatx 2 is smaller than the region's width 3"},
        {"col repeat smaller than the block", R"t(<col type="big" startx="0" repeatx="1" priority="1"/>)t",
         "repeatx 1 is smaller than the region's width 2"},
        {"division by zero names the formula", R"t(<single type="clb" x="W / (H - 4)" y="0" priority="1"/>)t",
         "<single type=\"clb\"> attribute x=\"W / (H - 4)\": division by zero at character 3"},
        {"unary minus", R"t(<single type="clb" x="-1" y="0" priority="1"/>)t", "attribute x=\"-1\": no unary minus"},
        {"decimals", R"t(<single type="clb" x="1.5" y="0" priority="1"/>)t", "no decimals"},
        {"unknown name", R"t(<single type="clb" x="X" y="0" priority="1"/>)t", "unknown name 'X'"},
        {"overflow", R"t(<single type="clb" x="65536 * 65536" y="0" priority="1"/>)t", "outside 32 bits"},
        {"missing required attribute", R"t(<single type="clb" x="1" priority="1"/>)t",
         "<single type=\"clb\">: attribute y is required"},
        {"missing priority", R"t(<fill type="clb"/>)t", "<fill type=\"clb\">: attribute priority is required"},
        {"priority not an integer", R"t(<fill type="clb" priority="high"/>)t", "attribute priority=\"high\": expected a 32-bit integer"},
        {"unknown attribute", R"t(<col type="clb" startx="0" endy="2" priority="1"/>)t", "attribute endy is not one of <col>'s"},
        {"unknown type", R"t(<fill type="dsp" priority="1"/>)t", "attribute type=\"dsp\": no such tile type"},
        {"unknown tag", R"t(<column type="clb" priority="1"/>)t", "<column type=\"clb\">: not a grid location tag"},
        {"not well-formed", R"t(<fill type="clb" priority="1">)t", "bad.xml:9: not well-formed XML"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NE(message(fixed(4, 4, c.tags)).find(c.expected), std::string::npos)
            << c.what << ": " << message(fixed(4, 4, c.tags));
}

// These cases hold whole files rather than tags, because some faults lie on the layout element
// itself. On a grid 2 wide the perimeter's rows would run from 1 to 0, which is refused; on a grid
// 1 wide the start at 1 is already beyond the grid, so those rows are skipped with a warning, as
// in the table above.
TEST(VprLayout, WhatVprRefusesIsRefused)
{
    // clang-format off
    struct { const char* what; std::string text; const char* expected; } cases[] = {
        {"a perimeter on a grid 2 wide", fixed(2, 4, R"t(<perimeter type="io" priority="1"/>)t"),
         "bad.xml:8: <perimeter type=\"io\">: on a grid 2 wide the top and bottom rows between the side columns "
         "would run from startx 1 to endx W - 2 = 0, an end before its start"},
        {"an unknown attribute on a fixed layout",
         architecture(R"t(<fixed_layout name="f" width="2" height="2" foo="1"/>)t"),
         "<fixed_layout name=\"f\">: attribute foo is not one of <fixed_layout>'s"},
        {"an unknown attribute on an auto layout", architecture(R"t(<auto_layout ratio="2"/>)t"),
         "<auto_layout>: attribute ratio is not one of <auto_layout>'s"},
        {"an unknown attribute on a layer",
         architecture(R"t(<fixed_layout name="f" width="2" height="2"><layer die="0" z="1"/></fixed_layout>)t"),
         "<layer die=\"0\">: attribute z is not one of <layer>'s"},
        {"a type given twice", fixed(2, 2, R"t(<fill type="clb" type="io" priority="1"/>)t"),
         "<fill type=\"clb\">: attribute type given twice"},
        {"a formula given twice", fixed(2, 2, R"t(<col type="clb" startx="0" startx="1" priority="1"/>)t"),
         "attribute startx given twice"},
        {"a size given twice", architecture(R"t(<fixed_layout name="f" width="2" width="3" height="2"/>)t"),
         "attribute width given twice"},
        {"a cut along both axes", fixed(2, 2, R"t(<interposer_cut x="1" y="1"/>)t"),
         "<interposer_cut>: give x or y, not both"},
        {"a cut along neither", fixed(2, 2, R"t(<interposer_cut/>)t"),
         "<interposer_cut>: attribute x or y is required"},
        {"a cut's formula", fixed(2, 2, R"t(<interposer_cut x="W / 0"/>)t"),
         "<interposer_cut> attribute x=\"W / 0\": division by zero"},
        {"a cut with a type", fixed(2, 2, R"t(<interposer_cut x="1" type="clb"/>)t"),
         "attribute type is not one of <interposer_cut>'s"},
        {"a cut holding another element", fixed(2, 2, R"t(<interposer_cut x="1"><fill type="clb" priority="1"/></interposer_cut>)t"),
         "<fill type=\"clb\">: expected <interdie_wire> inside <interposer_cut>"},
        {"a wire without its link", fixed(2, 2, R"t(<interposer_cut x="1"><interdie_wire sg_name="s"/></interposer_cut>)t"),
         "<interdie_wire>: attribute sg_link is required"},
        {"a wire's unknown attribute", fixed(2, 2, R"t(<interposer_cut x="1"><interdie_wire sg_name="s" sg_link="L" len="2"/></interposer_cut>)t"),
         "attribute len is not one of <interdie_wire>'s"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NE(message(c.text).find(c.expected), std::string::npos) << c.what << ": " << message(c.text);
}

// The height is the width divided by the ratio. For 65536 the second ratio gives about 2.8e14 and
// the first about 6.6e304, far beyond a 32-bit integer. Converting such a double to int has no
// defined result in C++, so the range has to be checked before the conversion.
TEST(VprLayout, AnAspectRatioThatGivesNoIntegerHeightIsRefused)
{
    for (const char* ratio : {"1e-300", "2.32830643653863e-10"}) {
        vpr_choice size;
        size.width = 65536;
        const std::string m = message(architecture(std::string("<auto_layout aspect_ratio=\"") + ratio +
                                                   "\"><fill type=\"clb\" priority=\"1\"/></auto_layout>"),
                                      size);
        EXPECT_NE(m.find("--size 65536 with the aspect ratio"), std::string::npos) << ratio << ": " << m;
        EXPECT_NE(m.find("gives a height beyond 32 bits"), std::string::npos) << m;
    }
}

TEST(VprLayout, TextInAnotherEncodingIsReadOnlyWhenItIsAscii)
{
    const auto declared = [](const std::string& encoding, const std::string& tile) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<architecture><tiles><tile name=\"" + tile +
               "\"/></tiles><layout><fixed_layout name=\"f\" width=\"1\" height=\"1\"><fill type=\"" + tile +
               "\" priority=\"1\"/></fixed_layout></layout></architecture>\n";
    };
    // The whole message is compared, since it includes a command for the user to copy, with the
    // file's own encoding in it. The byte e9 is an e with an acute accent in ISO-8859-1 but is not
    // valid UTF-8 on its own.
    EXPECT_EQ(message(declared("ISO-8859-1", "caf\xe9")),
              "bad.xml:2: the file declares the encoding ISO-8859-1 and holds bytes beyond ASCII; the reader takes "
              "UTF-8: convert the file (iconv -f ISO-8859-1 -t UTF-8)");
    EXPECT_NE(message(declared("windows-1252", "\x80")).find("declares the encoding windows-1252"), std::string::npos);
    // The declared encoding alone is no reason to refuse: ASCII bytes mean the same in ISO-8859-1
    // and UTF-8, so this file needs no conversion. In the next line the accented letter is two
    // bytes of proper UTF-8 and is taken as it is.
    EXPECT_EQ(message(declared("ISO-8859-1", "cafe")), "(accepted)");
    EXPECT_EQ(message(declared("UTF-8", "caf\xc3\xa9")), "(accepted)");
}

TEST(VprLayout, TileTypesAreChecked)
{
    // The layout holds no tags and is valid as it stands, so a refusal can come only from the
    // tiles put in.
    const auto with_tiles = [](const std::string& tiles) {
        return "<architecture><tiles>" + tiles +
               "</tiles><layout><fixed_layout name=\"f\" width=\"2\" height=\"2\"/></layout></architecture>";
    };
    // clang-format off
    struct { const char* tiles; const char* expected; } cases[] = {
        {R"t(<tile name="a" width="0"/>)t", "<tile name=\"a\">: attribute width=\"0\": a tile is 1 or more cells wide"},
        {R"t(<tile name="a" height="-2"/>)t", "attribute height=\"-2\": a tile is 1 or more cells high"},
        {R"t(<tile name="a" height="two"/>)t", "attribute height=\"two\": expected a 32-bit integer"},
        {R"t(<tile name="a"/><tile name="a"/>)t", "tile type a declared twice"},
        {R"t(<tile name="EMPTY"/>)t", "EMPTY is the built-in empty type"},
        {R"t(<tile/>)t", "<tile>: attribute name is required"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NE(message(with_tiles(c.tiles)).find(c.expected), std::string::npos) << message(with_tiles(c.tiles));
}

// When the file and the choice do not settle which layout to build, the reader refuses and lists
// the layouts instead of guessing. A file with one fixed layout needs no choice.
TEST(VprLayout, TheChoiceOfLayoutIsAskedForWhenUnclear)
{
    // Two fixed layouts and no auto layout: a name can settle the choice, a size cannot.
    const std::string two = architecture(R"t(<fixed_layout name="a" width="2" height="2"/>
        <fixed_layout name="b" width="3" height="4"/>)t");
    const std::string with_auto = architecture(R"t(<auto_layout/><fixed_layout name="a" width="2" height="2"/>)t");
    vpr_choice b, missing, near, size, both, spelt_for_python;
    b.layout = "b";
    missing.layout = "c";
    near.layout = "B";
    size.width = 3;
    both.layout = "a";
    both.width = 3;
    // Sets the wording that messages use for the options. The same refusal then speaks of
    // layout=NAME and size=(W, H) instead of --layout NAME and --size WxH, so a Python caller is
    // not told to use command-line flags.
    spelt_for_python.words = &python_call;
    // Every message one line (a message's newline reached the terminal as \x0a), the layouts after it.
    const struct {
        const char* what;
        vpr_choice choice;
        const char* says;
    } unclear[] = {
        {"no choice",
         {},
         "choose a layout: --layout NAME for a fixed layout, --size W or WxH for the auto layout; "
         "the file's layouts: fixed \"a\" 2 x 2; fixed \"b\" 3 x 4"},
        {"a misspelt name", missing, "no fixed layout named c; the file's layouts: "},
        {"a name in the wrong case", near, "no fixed layout named B (did you mean b?); "},
        {"a size without an auto layout", size,
         "--size builds the auto layout, and the file has none: choose one "
         "with --layout NAME"},
        {"both", both, "--layout and --size both given: --layout builds a fixed layout, --size the auto layout"},
        {"the Python package's words", spelt_for_python,
         "choose a layout: layout=NAME for a fixed layout, size=W or "
         "size=(W, H) for the auto layout; "},
    };
    // All of these read the file with two fixed layouts, so only the choice differs. The case with
    // both a name and a size must be refused for the conflict, although the name alone would have
    // been accepted.
    for (const auto& c : unclear) {
        const std::string m = message(two, c.choice);
        EXPECT_NE(m.find(c.says), std::string::npos) << c.what << ": " << m;
        EXPECT_EQ(m.find('\n'), std::string::npos) << c.what << ": " << m;
    }
    EXPECT_EQ(message(two, b), "(accepted)");
    // An auto layout beside a fixed one is not picked by default either. The list shows aspect
    // ratio 1 because the tag gives none.
    EXPECT_NE(message(with_auto).find("auto, aspect ratio 1"), std::string::npos);
    EXPECT_EQ(message(architecture(R"t(<fixed_layout name="a" width="2" height="2"/>)t")), "(accepted)");
}

// Older files place blocks through <gridlocations> inside each block type instead of through tags
// in the layout. Such a file is refused with an explanation and not read as an empty grid.
TEST(VprLayout, OldFilesAreRefusedWithTheWayOut)
{
    const std::string old = R"t(<architecture>
  <layout auto="1.0"/>
  <complexblocklist>
    <pb_type name="io" capacity="8">
      <gridlocations>
        <loc type="perimeter" priority="10"/>
      </gridlocations>
    </pb_type>
  </complexblocklist>
</architecture>)t";
    const std::string m = message(old);
    EXPECT_NE(m.find("bad.xml:5: <gridlocations>: <pb_type name=\"io\"> places its blocks through <gridlocations>"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("current VPR refuses"), std::string::npos);
}

// Without a tiles section the site types are the <pb_type> elements directly under
// <complexblocklist>. The layout comes before them in this text, so the grid cannot be built in
// the order of the file: the sizes have to be known first.
TEST(VprLayout, SizesComeFromTopLevelPbTypesWithoutATilesSection)
{
    const std::string text = R"t(<architecture>
  <layout><fixed_layout name="f" width="3" height="2"><fill type="tall" priority="1"/></fixed_layout></layout>
  <complexblocklist><pb_type name="tall" height="2"><pb_type name="inner"/></pb_type></complexblocklist>
</architecture>)t";
    const imported_arch a = read_vpr("p.xml", text, {});
    // One site type, so the nested inner is not taken for a tile. It is part of the inside of tall
    // and has no place of its own on the grid.
    ASSERT_EQ(a.arch.sites.size(), 1u);
    // The height comes from the pb_type and the missing width counts as 1. Three blocks of 1 x 2
    // then fill the grid, their roots in the bottom row.
    EXPECT_EQ(draw(a, 3, 2), "ttt\nTTT\n");
}

// The test looks at the root element's name, whatever the file is called. The declaration and
// comments before it are passed over, even a comment that holds something like a tag. The name
// must match in full, so <architectures> does not count, and an <architecture> further inside does
// not either.
TEST(VprLayout, RecognisesItsFormatByTheRootElement)
{
    EXPECT_TRUE(looks_like_vpr("<?xml version=\"1.0\"?>\n<!-- <x> -->\n<architecture>"));
    EXPECT_TRUE(looks_like_vpr("<architecture/>"));
    EXPECT_FALSE(looks_like_vpr("<architectures>"));
    EXPECT_FALSE(looks_like_vpr("<device><architecture/></device>"));
    EXPECT_FALSE(looks_like_vpr("{\"sites\": []}"));
}

} // namespace
