// The grid a VPR layout builds, one small fixture per rule, each with its
// grid worked out by hand. A grid is drawn top row first: a block's root in
// capitals, the other cells it covers in small letters, '.' for no block.
// The tile types are the same in every fixture:
//   I io 1 x 1   C clb 1 x 1   R ram 1 x 2   B big 2 x 2
#include <gtest/gtest.h>

#include "read/vpr_reader.h"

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
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (std::size_t s = 0; s < a.arch.sites.size(); ++s) {
        const char letter =
            static_cast<char>(std::toupper(a.arch.sites[s].name == "big" ? 'b' : a.arch.sites[s].name[0]));
        for (const siteLoc& l : a.arch.sites[s].locs)
            for (int i = 0; i < l.xCount; ++i)
                for (int j = 0; j < l.yCount; ++j) {
                    const int x = l.xStart + i * l.xStep, y = l.yStart + j * l.yStep;
                    for (int dx = 0; dx < a.arch.sites[s].block.width; ++dx)
                        for (int dy = 0; dy < a.arch.sites[s].block.height; ++dy) {
                            char& c =
                                rows[static_cast<std::size_t>(h - 1 - (y + dy))][static_cast<std::size_t>(x + dx)];
                            EXPECT_EQ(c, '.') << "two blocks cover (" << x + dx << ", " << y + dy << ")";
                            c = dx == 0 && dy == 0 ? letter : static_cast<char>(std::tolower(letter));
                        }
                }
    }
    std::string out;
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

std::string warnings(const imported_arch& a)
{
    std::string out;
    for (const std::string& w : a.warnings)
        out += w + "\n";
    return out;
}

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
    {"fill and perimeter of one type keep the fill's blocks, with a warning", 3, 3,
     R"t(<fill type="clb" priority="1"/>
        <perimeter type="clb" priority="2"/>)t",
     "CCC\n"
     "CCC\n"
     "CCC\n", "finds clb already at 8 of its roots"},
    {"a tag starting beyond the grid is skipped with a warning", 2, 2,
     R"t(<col type="clb" startx="5" priority="1"/>)t",
     "..\n"
     "..\n", "beyond the 2 x 2 grid: skipped"},
    {"a single beyond the grid is skipped with a warning", 2, 1,
     R"t(<single type="clb" x="2" y="0" priority="1"/>)t",
     "..\n", "beyond the 2 x 1 grid: skipped"},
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
    for (const grid_case& c : grid_cases) {
        SCOPED_TRACE(c.what);
        const imported_arch a = read_vpr("fixture.xml", fixed(c.w, c.h, c.tags), {});
        EXPECT_EQ(draw(a, c.w, c.h), c.grid);
        if (*c.warning == '\0')
            EXPECT_EQ(warnings(a), "");
        else
            EXPECT_NE(warnings(a).find(c.warning), std::string::npos) << warnings(a);
    }
}

TEST(VprLayout, SiteTypesAreTheTilesInOrderWithTheirSizes)
{
    const imported_arch a = read_vpr("f.xml", fixed(4, 4, R"t(<single type="big" x="1" y="1" priority="1"/>)t"), {});
    ASSERT_EQ(a.arch.sites.size(), 4u);
    const char* names[] = {"io", "clb", "ram", "big"};
    const block_size sizes[] = {{1, 1}, {1, 1}, {1, 2}, {2, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.arch.sites[i].name, names[i]);
        EXPECT_TRUE(a.arch.sites[i].block == sizes[i]) << names[i];
    }
    EXPECT_TRUE(a.arch.sites[0].locs.empty());
    ASSERT_EQ(a.arch.sites[3].locs.size(), 1u);
    EXPECT_EQ(a.arch.sites[3].locs[0].xStart, 1);
    EXPECT_EQ(a.arch.sites[3].locs[0].yStart, 1);
}

TEST(VprLayout, AColWithRepeatIsOneArray)
{
    const imported_arch a =
        read_vpr("f.xml", fixed(40, 21, R"t(<col type="ram" startx="2" repeatx="8" starty="1" priority="1"/>)t"), {});
    ASSERT_EQ(a.arch.sites[2].locs.size(), 1u);
    const siteLoc l = a.arch.sites[2].locs[0];
    EXPECT_EQ((std::vector<int>{l.xStart, l.yStart, l.xStep, l.yStep, l.xCount, l.yCount}),
              (std::vector<int>{2, 1, 8, 2, 5, 10}));
}

TEST(VprLayout, AutoLayoutTakesItsSizeFromTheCommandLine)
{
    // Height from the aspect ratio (width / height), rounded to nearest.
    const std::string text =
        architecture(R"t(<auto_layout aspect_ratio="2"><fill type="clb" priority="1"/></auto_layout>)t");
    struct {
        int width, height, expected_height;
    } cases[] = {{4, 0, 2}, {5, 0, 3}, {7, 0, 4}, {3, 7, 7}};
    for (const auto& c : cases) {
        vpr_choice choice;
        choice.width = c.width;
        if (c.height > 0)
            choice.height = c.height;
        const imported_arch a = read_vpr("a.xml", text, choice);
        EXPECT_EQ(a.arch.sites[1].locs.size(), 1u);
        EXPECT_EQ(a.arch.sites[1].locs[0].xCount, c.width);
        EXPECT_EQ(a.arch.sites[1].locs[0].yCount, c.expected_height) << c.width << "x" << c.height;
    }
}

TEST(VprLayout, LayeredLayoutBuildsTheChosenDie)
{
    const std::string text = architecture(R"t(<fixed_layout name="stack" width="3" height="2">
      <layer die="0"><fill type="clb" priority="1"/></layer>
      <layer die="1"><single type="io" x="2" y="1" priority="1"/></layer>
    </fixed_layout>)t");
    vpr_choice die1;
    die1.die = 1;
    EXPECT_EQ(draw(read_vpr("l.xml", text, {}), 3, 2), "CCC\nCCC\n");
    EXPECT_EQ(draw(read_vpr("l.xml", text, die1), 3, 2), "..I\n...\n");
    EXPECT_EQ(list_vpr_layouts("l.xml", text), std::vector<std::string>{"fixed \"stack\" 3 x 2, dies 0 1"});
    vpr_choice die2;
    die2.die = 2;
    EXPECT_THROW(read_vpr("l.xml", text, die2), input_error);
    const std::string twice = architecture(R"t(<fixed_layout name="t" width="3" height="2">
      <layer die="0"/><layer die="0"/></fixed_layout>)t");
    const std::string mixed = architecture(R"t(<fixed_layout name="m" width="3" height="2">
      <layer die="0"><fill type="clb" priority="1"/></layer>
      <fill type="io" priority="1"/>
    </fixed_layout>)t");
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

std::string message(const std::string& text, const vpr_choice& choice = {})
{
    try {
        read_vpr("bad.xml", text, choice);
    } catch (const input_error& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(VprLayout, BadInputNamesFileLineElementAndAttribute)
{
    // clang-format off
    struct {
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

TEST(VprLayout, TileTypesAreChecked)
{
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

TEST(VprLayout, TheChoiceOfLayoutIsAskedForWhenUnclear)
{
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
    for (const auto& c : unclear) {
        const std::string m = message(two, c.choice);
        EXPECT_NE(m.find(c.says), std::string::npos) << c.what << ": " << m;
        EXPECT_EQ(m.find('\n'), std::string::npos) << c.what << ": " << m;
    }
    EXPECT_EQ(message(two, b), "(accepted)");
    EXPECT_NE(message(with_auto).find("auto, aspect ratio 1"), std::string::npos);
    EXPECT_EQ(message(architecture(R"t(<fixed_layout name="a" width="2" height="2"/>)t")), "(accepted)");
}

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

TEST(VprLayout, SizesComeFromTopLevelPbTypesWithoutATilesSection)
{
    const std::string text = R"t(<architecture>
  <layout><fixed_layout name="f" width="3" height="2"><fill type="tall" priority="1"/></fixed_layout></layout>
  <complexblocklist><pb_type name="tall" height="2"><pb_type name="inner"/></pb_type></complexblocklist>
</architecture>)t";
    const imported_arch a = read_vpr("p.xml", text, {});
    ASSERT_EQ(a.arch.sites.size(), 1u);
    EXPECT_EQ(draw(a, 3, 2), "ttt\nTTT\n");
}

TEST(VprLayout, RecognisesItsFormatByTheRootElement)
{
    EXPECT_TRUE(looks_like_vpr("<?xml version=\"1.0\"?>\n<!-- <x> -->\n<architecture>"));
    EXPECT_TRUE(looks_like_vpr("<architecture/>"));
    EXPECT_FALSE(looks_like_vpr("<architectures>"));
    EXPECT_FALSE(looks_like_vpr("<device><architecture/></device>"));
    EXPECT_FALSE(looks_like_vpr("{\"sites\": []}"));
}

} // namespace
