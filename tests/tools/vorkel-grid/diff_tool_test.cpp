// vorkel-grid A B --diff end to end: the exit status as diff's, the import
// options after --diff being side b's, the JSON comparison, --tiles and
// --align, and --write-arch's JSON compared with what it was written from.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using namespace vorkel::test;

const std::string fixtures = source_dir + "/tests/inspector/read/fixtures/";
const std::string tiny = source_dir + "/tests/tools/vorkel-grid/tiny.json";

// Runs of blanks read as one, so that the checks do not hang on column widths.
bool has(const std::string& text, const std::string& part)
{
    // A blank is dropped when the last character kept is a blank too, so "io   -  12" reads "io -
    // 12"; line ends are kept. Only `text` is squeezed, so `part` must be written with single
    // blanks.
    std::string squeezed;
    for (const char c : text)
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ')
            squeezed += c;
    return squeezed.find(part) != std::string::npos;
}

// With VORKEL_UPDATE_GOLDEN set, to whatever value, the golden is overwritten first and then
// compared with what was just written. Such a run renews the goldens and checks nothing about the
// output, so the changed files have to be read by hand.
void expect_golden(const std::string& name, const std::string& actual)
{
    const std::string path = source_dir + "/tests/tools/vorkel-grid/golden/" + name;
    if (std::getenv("VORKEL_UPDATE_GOLDEN") != nullptr)
        spill(path, actual);
    EXPECT_EQ(actual, slurp(path)) << "golden " << path;
}

// The text and the JSON as docs/comparing.md shows them, paths relative to
// the source tree.
TEST(VorkelGridDiff, OutputsMatchTheirGoldens)
{
    const std::string small = "tests/inspector/read/fixtures/small.xml";
    // clang-format off
    struct { std::vector<std::string> args; const char* golden; } const cases[] = {
        {{small, small, "--size", "6", "--diff", "--size", "8"}, "diff-two-sizes.txt"},
        {{small, small, "--size", "6", "--diff", "--size", "8", "--json"}, "diff-two-sizes.json.txt"},
        {{"tests/inspector/read/fixtures/tiny.chipdb", "tests/inspector/compare/fixtures/tiny_capture.json", "--diff",
          "--site-map", "pio=RegularIO,gbuf=GlobalIO,plb=core,ebr=memoryDmux", "--align", "--tiles"}, "diff-capture.txt"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const outcome o = grid(c.args);
        // Each of the three pairs differs, so success here is status 1, not 0.
        EXPECT_EQ(o.status, 1) << c.golden << ": " << o.err;
        expect_golden(c.golden, o.out);
    }
}

// Status 0 means the sides agree, 1 that they differ, 2 a command line that cannot be followed or
// an input that cannot be read. Status 3, for a limit that stops the run, goes beyond diff's own
// three.
TEST(VorkelGridDiff, ExitStatusAsDiffs)
{
    const std::string dir = scratch();
    // The same 2 x 2 block as square.json, one column to the right: square covers x 0 to 1, this
    // one x 1 to 2, both y 0 to 1. Column x = 0 is thus only in a, two locations of one array, and
    // moving b by (-1, 0) makes the sides equal.
    spill(dir + "/moved.json", R"({"sites": [{"name": "core", "locs": [[1, 0, 1, 1, 2, 2]]}]})");
    spill(dir + "/square.json", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2]]}]})");
    // Given as both a and b, so that status 1 can come only from the overlap and not from a
    // difference between two files.
    const std::string overlap = source_dir + "/examples/fabric-overlap.json";
    // clang-format off
    struct { const char* what; std::vector<std::string> args; int status; const char* part; } cases[] = {
        {"the same", {tiny, tiny, "--diff"}, 0, "result: the same"},
        {"different", {dir + "/square.json", dir + "/moved.json", "--diff"}, 1, "locations only in a: 2 in 1 array"},
        {"moved back by --align", {dir + "/square.json", dir + "/moved.json", "--diff", "--align"}, 0, "aligned: b moved by (-1, 0)"},
        {"an overlap on a side is compared, stated and a difference", {overlap, overlap, "--diff"}, 1, "overlap on b: "},
        {"b in another format", {tiny, fixtures + "small.xml", "--diff", "--size", "6"}, 1, "io - 12 +12"},
        {"b unreadable", {tiny, dir + "/none.json", "--diff"}, 2, "none.json"},
        {"one architecture", {tiny, "--diff"}, 2, "give A and B"},
        {"two without --diff", {tiny, tiny}, 2, "vorkel-grid reads one ARCH"},
        {"--align without --diff", {tiny, "--align"}, 2, "--align goes with --diff"},
        {"--check does not go with it", {tiny, tiny, "--check", "--diff"}, 2, "--check does not go with --diff"},
        {"the run's options after --diff are the run's", {tiny, tiny, "--diff", "--json"}, 0, "\"diffFormat\": 1"},
        {"an option b cannot take", {tiny, tiny, "--diff", "--list-layouts"}, 2, "--list-layouts does not go with --diff"},
        {"a limit", {tiny, tiny, "--max-cells", "1", "--diff"}, 3, "--max-cells"},
        {"both from standard input", {"-", "-", "--diff"}, 2, "only one side can be read from standard input"},
        {"the report onto b", {tiny, dir + "/square.json", "--diff", "-o", dir + "/square.json"}, 2, "is the input file"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const outcome o = grid(c.args);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.out << o.err;
        // Output and messages are searched together, because a result is expected on the one and a
        // mistake on the other.
        EXPECT_TRUE(has(o.out + o.err, c.part)) << c.what << ": " << o.out << o.err;
    }
}

TEST(VorkelGridDiff, OneSideFromStandardInput)
{
    // Side a gets the very bytes of the file read as b, so status 0 also shows that the piped
    // input was taken in as the file is.
    const outcome o = grid({"-", tiny, "--diff"}, setup().input(slurp(tiny)));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(has(o.out, "comparing a: standard input")) << o.out;
}

TEST(VorkelGridDiff, ImportOptionsAfterDiffAreSideBsOverThoseBefore)
{
    // Every case gives one file as both sides, so a difference can come only from the options.
    // Those before --diff hold for both sides and end in 0; one after it replaces or adds to b's
    // alone and ends in 1. In the last case the limit of 1 stops b, hence 3.
    const std::string small = fixtures + "small.xml", repeated = fixtures + "repeated.xml",
                      layers = fixtures + "two_layouts.xml";
    // clang-format off
    struct { const char* what; std::vector<std::string> args; int status; } cases[] = {
        {"both at one size", {small, small, "--size", "8", "--diff"}, 0},
        {"b at another", {small, small, "--size", "8", "--diff", "--size", "6"}, 1},
        {"b renamed, a not", {small, small, "--size", "8", "--diff", "--site-map", "clb=core"}, 1},
        {"both renamed", {small, small, "--size", "8", "--site-map", "clb=core", "--diff"}, 0},
        {"the renaming undone for b", {small, small, "--size", "8", "--site-map", "clb=core", "--diff", "--site-map", ""}, 1},
        {"both on die 1", {layers, layers, "--layout", "stacked", "--die", "1", "--diff"}, 0},
        {"b on die 0", {layers, layers, "--layout", "stacked", "--die", "1", "--diff", "--die", "0"}, 1},
        {"b keeps its repeated blocks", {repeated, repeated, "--size", "8", "--diff", "--keep-repeated-blocks"}, 1},
        {"both keep them", {repeated, repeated, "--size", "8", "--keep-repeated-blocks", "--diff"}, 0},
        {"b's layout work limited, a's not", {repeated, repeated, "--size", "8", "--diff", "--max-layout-work", "1"}, 3},
    };
    // clang-format on
    for (const auto& c : cases) {
        const outcome o = grid(c.args);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.out << o.err;
    }
}

TEST(VorkelGridDiff, JsonCarriesTheComparisonAndTilesListsThePoints)
{
    const std::string small = fixtures + "small.xml";
    const outcome o = grid({small, small, "--size", "6", "--json", "--tiles", "--diff", "--size", "8"});
    // Stops here on another status, since the output might then not be JSON and parse would throw.
    // Parsing the whole output also shows that nothing but the JSON is written there.
    ASSERT_EQ(o.status, 1) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j["diffFormat"], 1);
    EXPECT_EQ(j["same"], false);
    EXPECT_EQ(j["a"]["maxTileX"], 5);
    EXPECT_EQ(j["b"]["maxTileX"], 7);
    EXPECT_EQ(j["locations"]["onlyA"]["count"], 0);
    EXPECT_EQ(j["locations"]["onlyB"]["count"], 15);
    // A wider grid changes tiles a already had: column 5 is a's last and holds io at (5, 1), while
    // b goes on to column 7 and has a clb there. The six changed are all in the one group checked
    // next.
    EXPECT_EQ(j["locations"]["changed"]["count"], 6);
    const nlohmann::json& change = j["locations"]["changed"]["groups"][0];
    EXPECT_EQ(change["a"], "io");
    EXPECT_EQ(change["b"], "clb");
    // The points come with --tiles: in the next test, run without it, the groups hold just a, b,
    // count and locs.
    EXPECT_EQ(change["points"].size(), 6u);
    EXPECT_EQ(j["tileNumbering"]["same"], false);
    // Numbered along the rows, tiles 0 to 5 lie alike on both sides. Tile 6 opens a's second row,
    // a being 6 wide, but is still in the first row of b, which is 8 wide.
    EXPECT_EQ(j["tileNumbering"]["at"], 6);
    // Null here, where the numbering differs; in the next test, where it is the same on both
    // sides, this key carries the changed tiles.
    EXPECT_TRUE(j["tiles"].is_null());
    const nlohmann::json io = j["sites"][0];
    EXPECT_EQ(io["name"], "io");
    EXPECT_EQ(io["a"]["locsAfter"], 12);
    EXPECT_EQ(io["b"]["locsAfter"], 18);
}

// The walk-through of docs/comparing.md: a hand capture, counted from 1 and
// with its own names, against the chip database it was drawn from.
TEST(VorkelGridDiff, AHandCaptureAlignedAgainstItsChipDatabase)
{
    // The --site-map stands after --diff and so renames the site types of the capture alone, to
    // the names the chip database gives. Without it the locations would differ by type name even
    // where the capture is right.
    const outcome o =
        grid({fixtures + "tiny.chipdb", source_dir + "/tests/inspector/compare/fixtures/tiny_capture.json", "--diff",
              "--site-map", "pio=RegularIO,gbuf=GlobalIO,plb=core,ebr=memoryDmux", "--align", "--json"});
    ASSERT_EQ(o.status, 1) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    // The capture counts from 1 and the database from 0, so b is moved by -1 both ways and its (1,
    // 1) meets a's (0, 0).
    EXPECT_EQ(j["offset"], nlohmann::json::parse("[-1, -1]"));
    EXPECT_EQ(j["align"]["agreeing"], 28);
    EXPECT_EQ(j["locations"]["onlyA"]["count"], 0);
    EXPECT_EQ(j["locations"]["onlyB"]["count"], 0);
    // Compared as text: nlohmann::json sorts an object's keys, so their order in the literal does
    // not matter, but the order of the groups in the array does.
    EXPECT_EQ(j["locations"]["changed"].dump(), nlohmann::json::parse(R"({"count": 2, "groups": [
                  {"a": "GlobalIO", "b": "RegularIO", "count": 1, "locs": [[5, 3, 1, 1, 1, 1]]},
                  {"a": "core", "b": "memoryDmux", "count": 1, "locs": [[4, 4, 1, 1, 1, 1]]}]})")
                                                    .dump());
    EXPECT_EQ(j["tileNumbering"]["same"], true);
    EXPECT_EQ(j["tiles"]["changed"]["count"], 2);
}

// The picture of the union: each differing tile ringed in its kind's class
// with what each side holds, the legend's counts, and where tiles fold into
// blocks, runs of marks rather than one a block, so that the picture stays
// near the size of one grid's.
TEST(VorkelGridDiff, ThePictureMarksWhatDiffers)
{
    const std::string dir = scratch(), small = fixtures + "small.xml";
    const outcome o = grid({small, small, "--size", "6", "--diff", "--size", "8", "--svg", dir + "/d.svg", "-q"});
    ASSERT_EQ(o.status, 1) << o.err;
    const std::string svg = slurp(dir + "/d.svg");
    // One rectangle a tile at this size, so the counts are those of the JSON comparison of the
    // same two sizes: none only in a (ka), 15 only in b (kb), 6 of another type (kc). The legend
    // must repeat the 15 and the 6.
    EXPECT_EQ(occurrences(svg, "<rect class=\"ka\""), 0u);
    EXPECT_EQ(occurrences(svg, "<rect class=\"kb\""), 15u);
    EXPECT_EQ(occurrences(svg, "<rect class=\"kc\""), 6u);
    for (const char* part : {"only in b (15)", "another site type, b's in the corner (6)", "(0, 3): a nothing, b io",
                             "(5, 1): a io, b clb", "equal: drawn pale"})
        EXPECT_TRUE(has(svg, part)) << part;
    expect_good_svg(dir + "/d.svg");

    // 1000 x 667 against 1010 x 673 tiles: the new ring and edges are a few
    // runs of blocks.
    ASSERT_EQ(
        grid({small, small, "--size", "1000", "--diff", "--size", "1010", "--svg", dir + "/big.svg", "-q"}).status, 1);
    // The larger grid drawn alone is the yardstick for the size of the picture of the union.
    ASSERT_EQ(grid({small, "--size", "1010", "--svg", dir + "/one.svg", "-q"}).status, 0);
    const std::string big = slurp(dir + "/big.svg");
    // The union has 1010 x 673 - 1000 x 667 = 12730 tiles that a lacks; a mark for each would
    // swell the file. The product is taken before the division, as 3 / 2 by itself would be 1 in
    // integers.
    EXPECT_LT(big.size(), slurp(dir + "/one.svg").size() * 3 / 2);
    EXPECT_TRUE(has(big, "tiles that differ"));
    expect_good_svg(dir + "/big.svg");
}

TEST(VorkelGridDiff, WrittenArchitectureComparesTheSame)
{
    const std::string dir = scratch();
    // The first word of `read` is the file, the rest are its import options; the second run below
    // relies on that order.
    struct {
        std::vector<std::string> read;
    } cases[] = {{{fixtures + "small.xml", "--size", "12"}},
                 {{fixtures + "tiny.chipdb"}},
                 {{source_dir + "/examples/fabric.json"}}};
    for (const auto& c : cases) {
        std::vector<std::string> args = c.read;
        args.insert(args.end(), {"--write-arch", dir + "/written.json", "-q"});
        // All cases write the same written.json in turn, so a failed write must end the test here,
        // or the comparison would read the file of the case before.
        ASSERT_EQ(grid(args).status, 0) << c.read[0];
        // Our JSON takes no VPR options: a is the JSON, b the file with its
        // options after --diff.
        args = {dir + "/written.json", c.read[0], "--diff"};
        // Skips the file name, which is already in place as side b: the first case becomes
        // written.json small.xml --diff --size 12. For the other two the range is empty and --diff
        // stays last.
        args.insert(args.end(), c.read.begin() + 1, c.read.end());
        const outcome o = grid(args);
        EXPECT_EQ(o.status, 0) << c.read[0] << ": " << o.out << o.err;
    }
}

} // namespace
