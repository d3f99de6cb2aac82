// vorkel-grid's pictures: well-formed and rendered for every kind of grid,
// the overlap named where it covers nothing, lookups marked, a region drawn
// tile by tile, huge legends summarised, and in a large grid the thin site
// types (the ring, memory columns) kept as lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_runner.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace vorkel::test;

// The rectangles of the group `<g fill="COLOUR">` (without opacity: the
// lines of a site type, not its blocks).
std::size_t lines_in(const std::string& svg, const std::string& colour)
{
    // The closing `">` right after the colour is what leaves out groups that carry more
    // attributes, such as an opacity. Only the first such group is read, and a colour the picture
    // does not use counts as 0.
    const std::string open = "<g fill=\"" + colour + "\">\n";
    const std::size_t at = svg.find(open);
    if (at == std::string::npos)
        return 0;
    // The count stops at the first `</g>`, so it holds for a group with no groups nested inside
    // it.
    return occurrences(svg.substr(at, svg.find("</g>", at) - at), "<rect");
}

// Reads the first name="digits" in the text as a number, or gives -1 when there is none. The name
// goes into the regular expression as it is, so it must hold no special characters, and a value
// with a fraction does not match.
int attribute(const std::string& svg, const std::string& name)
{
    std::smatch m;
    const std::regex r(name + "=\"([0-9]+)\"");
    return std::regex_search(svg, m, r) ? std::stoi(m[1]) : -1;
}

// Runs the tool on an architecture that clashes: it must exit with 1 and still write a whole
// picture. The positions of the texts are then read back out of the SVG to check their order on
// the page.
TEST(VorkelGridPicture, OverlapIsDrawnAndNamedAboveTheGrid)
{
    const std::string dir = scratch();
    const std::string svg = dir + "/overlap.svg";
    const outcome r = grid({"examples/fabric-overlap.json", "--svg", svg});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.rfind("Internal Error: overlapping tiles in architecture file\n", 0), 0u);
    expect_good_svg(svg);
    const std::string picture = slurp(svg);
    EXPECT_NE(picture.find("<g id=\"overlap\">"), std::string::npos);
    EXPECT_NE(picture.find(">   memoryDmux and core</text>"), std::string::npos) << "the library's message";
    // The name of the clash stands between the message and the grid's top labels.
    std::smatch m;
    // Assertions stop the test here because the captured groups are read next, and they would be
    // empty without a match.
    ASSERT_TRUE(std::regex_search(
        picture, m,
        std::regex("<text x=\"10\" y=\"([0-9]+)\"[^>]*>overlap: memoryDmux \\(9, 56\\) on tile \\(8, 1\\), "
                   "which holds core \\(9, 56\\); ringed in red</text>")));
    // The number is taken out now, since the next search overwrites the match it comes from.
    const int label_y = std::stoi(m[1]);
    ASSERT_TRUE(std::regex_search(picture, m, std::regex("<g fill=\"#333333\">\n<text[^>]* y=\"([0-9]+)\"")));
    std::smatch index;
    ASSERT_TRUE(std::regex_search(picture, index, std::regex("font-size=\"9\" text-anchor=\"middle\">0</text>")));
    // Captures the top edge of the first white rectangle written in whole numbers, which stands
    // for the top of the grid.
    const std::regex grid_rect(
        "<rect x=\"[0-9]+\" y=\"([0-9]+)\" width=\"[0-9]+\" height=\"[0-9]+\" fill=\"#ffffff\"/>");
    std::smatch g;
    ASSERT_TRUE(std::regex_search(picture, g, grid_rect));
    // SVG's y grows downwards, so a smaller number is higher up. With the grid's top at 100 the
    // text must stand above 81, which leaves room for the row of indices between the two.
    EXPECT_LT(label_y, std::stoi(g[1]) - 9 - 10) << "above the tile indices over the grid";
}

TEST(VorkelGridPicture, PicturesAreWellFormedAndRender)
{
    const std::string dir = scratch();
    nlohmann::json many = {{"sites", nlohmann::json::array()}};
    for (int i = 0; i < 3000; ++i)
        many["sites"].push_back({{"name", "s" + std::to_string(i)}, {"locs", {{i % 300, i / 300, 1, 1, 1, 1}}}});
    spill(dir + "/many.json", many.dump());
    spill(dir + "/row.json", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 300, 1]]}]})");
    struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> shows; // texts the picture holds
        int tiles = -1;                 // squares with a tooltip, when counted
    } const cases[] = {
        {"example", {"examples/fabric.json"}, {"one square per tile"}, 483},
        {"example, banded", {"examples/fabric.json", "--band-rows"}, {}},
        {"names that need escaping", {"tests/tools/vorkel-grid/names.json"}, {"a&amp;b &lt;c&gt; &quot;d&quot;"}},
        {"no tile at all", {"tests/tools/vorkel-grid/empty.json"}, {"no tiles"}},
        {"a region, tile by tile",
         {"examples/fabric.json", "--region", "2,1,11,4"},
         {"tile columns 2..11 and rows 1..4, one square per tile, tile row 1 at the bottom"},
         40},
        {"lookups: marked where they have a tile, all in the legend",
         {"examples/fabric.json", "--lookup", "2,56", "--lookup", "1,1", "--lookup", "0,160"},
         {"<g id=\"lookups\"", "1: (2, 56) \u2192 tile (1, 1), core (2, 56)",
          "2: (1, 1) \u2192 no tile (x 1 has no tile column; y 1 has no tile row)"}},
        {"one row of 300 tiles, folded", {dir + "/row.json"}, {"architecture y", "tile row"}},
        {"3000 site types: the legend keeps to the page", {dir + "/many.json"}, {" more site types: ", "s0: 1 tile"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string svg = dir + "/" + std::to_string(n++) + ".svg";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--svg", svg});
        const outcome r = grid(args);
        EXPECT_EQ(r.status, 0) << r.err;
        expect_good_svg(svg);
        const std::string picture = slurp(svg);
        for (const std::string& s : c.shows)
            EXPECT_NE(picture.find(s), std::string::npos) << s;
        if (c.tiles >= 0) {
            EXPECT_EQ(static_cast<int>(occurrences(picture, "<title>tile (")), c.tiles);
        }
        EXPECT_LT(attribute(picture, "height"), 1200) << "the page stays a page";
    }
}

// 3000 x 3000 tiles: core columns, a memory column every 50 tiles, global
// muxes between them and an I/O ring. The picture folds it into blocks,
// stays small, and keeps the ring and every memory column as lines.
TEST(VorkelGridPicture, ALargeGridKeepsItsRingAndColumns)
{
    nlohmann::json core = nlohmann::json::array(), mux = nlohmann::json::array();
    for (int g = 0; g < 60; ++g)
        core.push_back({50 * g + 1, 1, 1, 1, 48, 2998});
    for (int g = 0; g < 59; ++g)
        mux.push_back({50 * g + 50, 2, 50, 7, 1, 400});
    const nlohmann::json arch = {
        {"sites",
         {{{"name", "RegularIO"}, {"locs", {{0, 0, 1, 2999, 3000, 2}, {0, 1, 2999, 1, 2, 2998}}}},
          {{"name", "GlobalIO"}, {"locs", {{0, 1000, 2999, 500, 2, 3}}}},
          {{"name", "core"}, {"locs", core}},
          {{"name", "memoryDmux"}, {"locs", {{49, 1, 50, 3, 59, 1000}}}},
          {{"name", "GlobalMUX"}, {"locs", mux}}}}};
    const std::string dir = scratch();
    spill(dir + "/large.json", arch.dump());
    const outcome r = grid({"large.json", "--svg", "large.svg"}, setup().in(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("tiles: 3,000 columns x 3,000 rows = 9,000,000 matrix cells"), std::string::npos);
    EXPECT_NE(r.out.find("one square per 25 x 25 tiles"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "vorkel-grid: the picture shows one square per 25 x 25 tiles; --region "
                     "TX0,TY0,TX1,TY1 draws a part tile by tile\n");
    const std::string picture = slurp(dir + "/large.svg");
    EXPECT_LT(picture.size(), 1u << 20) << "bytes";
    EXPECT_EQ(lines_in(picture, "#b07aa1"), 59u) << "one line per memory column";
    EXPECT_EQ(lines_in(picture, "#59a14f"), 4u) << "the ring: two rows, two columns";
    EXPECT_EQ(lines_in(picture, "#f28e2b"), 6u) << "each global pad";
    EXPECT_EQ(lines_in(picture, "#76b7b2"), 59u) << "each global mux column";
    // Every memory column alike: on whole pixels, one wide (a column of one
    // tile in 25 gets its line of pixels, and no more).
    const std::string open = "<g fill=\"#b07aa1\">\n";
    const std::size_t at = picture.find(open);
    const std::string group = picture.substr(at, picture.find("</g>", at) - at);
    const std::regex column("<rect x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"([0-9.]+)\"");
    std::size_t columns = 0;
    for (std::sregex_iterator m(group.begin(), group.end(), column), end; m != end; ++m, ++columns) {
        EXPECT_EQ((*m)[1].str().substr((*m)[1].str().size() - 2), ".0") << (*m)[0];
        EXPECT_EQ((*m)[2].str(), "1.0") << (*m)[0];
    }
    EXPECT_EQ(columns, 59u);
    expect_good_svg(dir + "/large.svg");
}

// A region in architecture coordinates draws the tiles they hold, and one
// reaching past the grid is cut to it; both say so. They were refused.
TEST(VorkelGridPicture, RegionsInArchitectureCoordinatesOrPastTheGrid)
{
    const std::string dir = scratch();
    const struct {
        const char* region;
        const char* note;
        const char* shows;
    } cases[] = {
        {"xy:0,0,10,60",
         "vorkel-grid: --region xy:0,0,10,60: architecture x 0..10, y 0..60 are tile columns 0..8 and "
         "rows 0..1\n",
         "<title>tile (8, 1): "},
        {"0,0,21,5",
         "vorkel-grid: --region 0,0,21,5 reaches past the grid (tile columns 0..20, rows 0..22): drawn as "
         "0,0,20,5\n",
         "<title>tile (20, 5): "},
    };
    for (const auto& c : cases) {
        const outcome r =
            grid({"examples/fabric.json", "--svg", dir + "/part.svg", "-o", "/dev/null", "--region", c.region});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.note);
        const std::string picture = slurp(dir + "/part.svg");
        EXPECT_NE(picture.find(c.shows), std::string::npos) << c.region;
        EXPECT_EQ(picture.find("<title>tile (21, "), std::string::npos) << c.region;
        // Tile by tile, a tile is a square: a region of 21 x 6 tiles was drawn 32 x 17 pixels a tile.
        const std::regex tile("width=\"([0-9]+)\" height=\"([0-9]+)\"><title>tile");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(picture, m, tile)) << c.region;
        EXPECT_EQ(m[1].str(), m[2].str()) << c.region;
    }
}

// CIE L*a*b* of an sRGB colour "#rrggbb", to judge how far apart colours look.
std::vector<double> lab(const std::string& hex)
{
    // Turns the two hex digits at the given position into linear light, from 0 to 1. Position 0 is
    // the '#', so red, green and blue start at 1, 3 and 5.
    const auto linear = [&](int at) {
        const double v = std::stoi(hex.substr(static_cast<std::size_t>(at), 2), nullptr, 16) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(1), g = linear(3), b = linear(5);
    // The cube root is replaced by a straight line near black, where it would be too steep; the
    // two pieces meet at about 0.207.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    // Each sum is divided by that of the reference white, so "#ffffff" gives about 1 for all three
    // and ends as L* 100 with a* and b* near 0.
    const double x = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047), y = f(0.2126 * r + 0.7152 * g + 0.0722 * b),
                 z = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return {116 * y - 16, 500 * (x - y), 200 * (y - z)};
}

// The straight-line distance between two colours in L*a*b*. Black and white are about 100 apart,
// which puts the limit of 12 used below in scale.
double apart(const std::string& p, const std::string& q)
{
    const std::vector<double> a = lab(p), b = lab(q);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// 40 site types, the five recognised names among them: every colour stands
// clear of every other (the old palette gave five of them one green), of the
// empty tile and of the overlap's red; the recognised names keep theirs;
// the page shows the picture's colours.
TEST(VorkelGridPicture, ManySiteTypesKeepTheirColoursApart)
{
    const std::string dir = scratch();
    const std::vector<std::pair<std::string, std::string>> known = {{"core", "#4e79a7"},
                                                                    {"memoryDmux", "#b07aa1"},
                                                                    {"RegularIO", "#59a14f"},
                                                                    {"GlobalIO", "#f28e2b"},
                                                                    {"GlobalMUX", "#76b7b2"}};
    nlohmann::json arch = {{"sites", nlohmann::json::array()}};
    for (int i = 0; i < 40; ++i) {
        const std::string name = i < 5 ? known[static_cast<std::size_t>(i)].first : "type" + std::to_string(i);
        // Blocks of 2 x 2 tiles on a pitch of 3, eight to a row, so an empty line always parts
        // neighbours. Type 39 starts at (21, 12).
        arch["sites"].push_back({{"name", name}, {"locs", {{i % 8 * 3, i / 8 * 3, 1, 1, 2, 2}}}});
    }
    spill(dir + "/forty.json", arch.dump());
    const outcome r = grid({"forty.json", "--svg", "forty.svg", "--html", "forty.html", "-q"}, setup().in(dir));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = slurp(dir + "/forty.html");
    const std::string open = "<script id=\"grid-data\" type=\"application/json\">";
    const std::size_t from = page.find(open) + open.size();
    const nlohmann::json types = nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from))["types"];
    // The known colours are looked up by position below, so the list must be complete and in the
    // order of the file.
    ASSERT_EQ(types.size(), 40u);
    const std::string svg = slurp(dir + "/forty.svg");
    std::vector<std::string> colours;
    for (const auto& t : types) {
        colours.push_back(t["colour"]);
        EXPECT_NE(svg.find("fill=\"" + colours.back() + "\" stroke=\"#666666\"/>"), std::string::npos)
            << "the legend of the picture has " << colours.back();
    }
    for (std::size_t i = 0; i < known.size(); ++i)
        EXPECT_EQ(colours[i], known[i].second) << known[i].first;
    double nearest = 1e9;
    // Each pair is measured once, 40 x 39 / 2 = 780 in all, and only the smallest distance is
    // kept.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t k = i + 1; k < colours.size(); ++k)
            nearest = std::min(nearest, apart(colours[i], colours[k]));
        for (const char* reserved : {"#ffffff", "#e00000", "#eceef1"})
            EXPECT_GT(apart(colours[i], reserved), 12) << colours[i] << " and " << reserved;
    }
    EXPECT_GT(nearest, 12) << "the closest two of 40 colours, in CIE L*a*b* units";
}

// A path may hold any bytes: broken or overlong UTF-8, encoded surrogates,
// U+FFFF. The picture stays well-formed XML and the page's data valid JSON.
TEST(VorkelGridPicture, AnyPathIsWrittenAsValidText)
{
    const std::string dir = scratch();
    // In order: a surrogate written as three bytes, an overlong two-byte '/', U+FFFF, and a byte
    // that UTF-8 never uses. The '-' or '.' after each group also ends the hex escape, which would
    // otherwise take in a following hex digit.
    const std::string odd = dir + "/odd-\xed\xa0\x80-\xc0\xaf-\xef\xbf\xbf-\xff.json";
    spill(odd, R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2]]}]})");
    const outcome r = grid({odd, "--svg", dir + "/odd.svg", "--html", dir + "/odd.html", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_good_svg(dir + "/odd.svg");
    EXPECT_NE(slurp(dir + "/odd.svg").find("odd-\?\?\?-\?\?-\?\?\?-?.json"), std::string::npos);
    const std::string page = slurp(dir + "/odd.html");
    const std::string open = "<script id=\"grid-data\" type=\"application/json\">";
    const std::size_t from = page.find(open) + open.size();
    // Parsing is a check in itself: the library throws on text that is not valid UTF-8.
    const nlohmann::json data = nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
    EXPECT_EQ(data["architecture"].get<std::string>().find('\xed'), std::string::npos);
}

} // namespace

// Blocks of several cells drawn across the tiles they cover: the covered
// empty tiles paler in the block's colour and named in their tooltip, each
// block outlined and its root dotted. A block whose other cells hold no tile
// line covers its root's tile alone; one rooted left of a region still
// reaches into it, outlined without its dot.
TEST(VorkelGridPicture, BlocksAreDrawnAcrossTheirTiles)
{
    const std::string dir = scratch();
    spill(dir + "/blocks.json", R"({"sites": [
        {"name": "core", "locs": [[0, 0, 1, 1, 1, 4], [2, 0, 1, 1, 1, 4]]},
        {"name": "ram", "locs": [[1, 0, 1, 2, 1, 2]], "block": [1, 2]},
        {"name": "wide", "locs": [[0, 5, 1, 1, 1, 1]], "block": [3, 1]},
        {"name": "tall", "locs": [[4, 0, 1, 1, 1, 1]], "block": [1, 3]},
        {"name": "top", "locs": [[5, 5, 1, 1, 1, 1]], "block": [1, 2]}]})");
    const outcome whole = grid({"blocks.json", "--svg", "whole.svg"}, setup().in(dir));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const outcome part = grid({"blocks.json", "--svg", "part.svg", "--region", "1,0,4,4"}, setup().in(dir));
    ASSERT_EQ(part.status, 0) << part.err;
    for (const char* name : {"whole.svg", "part.svg"})
        expect_good_svg(dir + "/" + name);
    EXPECT_NE(whole.out.find("block\n"), std::string::npos) << "the summary's block column\n" << whole.out;
    EXPECT_NE(whole.out.find("   1x2\n"), std::string::npos) << whole.out;

    const std::string svg = slurp(dir + "/whole.svg");
    const std::size_t at = svg.find("<g id=\"blocks\"");
    ASSERT_NE(at, std::string::npos);
    const std::string blocks = svg.substr(at, svg.find("</g>", at) - at);
    EXPECT_EQ(occurrences(blocks, "<rect"), 4u) << "two rams, the wide and the tall one; not the top one\n" << blocks;
    EXPECT_EQ(occurrences(blocks, "<circle"), 4u);
    for (const char* covered : {"tile (1, 1): empty, covered by the 1 x 2 block of ram (1, 0) on tile (1, 0)",
                                "tile (1, 3): empty, covered by the 1 x 2 block of ram (1, 2) on tile (1, 2)",
                                "tile (2, 4): empty, covered by the 3 x 1 block of wide (0, 5) on tile (0, 4)",
                                "tile (3, 2): empty, covered by the 1 x 3 block of tall (4, 0) on tile (3, 0)"})
        EXPECT_NE(svg.find(covered), std::string::npos) << covered;
    EXPECT_EQ(occurrences(svg, "covered by"), 6u);
    EXPECT_NE(svg.find("its root dotted"), std::string::npos) << "the legend says what the outline is";

    const std::string region = slurp(dir + "/part.svg");
    EXPECT_NE(region.find("tile (2, 4): empty, covered by the 3 x 1 block of wide (0, 5) on tile (0, 4)"),
              std::string::npos)
        << "a root left of the region";
    const std::size_t in = region.find("<g id=\"blocks\"");
    ASSERT_NE(in, std::string::npos);
    const std::string drawn = region.substr(in, region.find("</g>", in) - in);
    EXPECT_EQ(occurrences(drawn, "<rect"), 4u) << drawn;
    EXPECT_EQ(occurrences(drawn, "<circle"), 3u) << "the wide block's root lies outside the region";
}
