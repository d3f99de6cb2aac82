// vorkel-grid on imported formats, end to end: the format told by content
// or forced, the choice of a VPR layout, renaming, errors with their place,
// and --write-arch read back giving the same outputs byte for byte.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <string>
#include <vector>

namespace {

using namespace vorkel::test;

// The fixtures are read in place; tests that need altered or broken files write them to a scratch
// directory instead.
const std::string fixtures = source_dir + "/tests/inspector/read/fixtures/";
// Comes with a system package and may be absent, so the tests that read it check for it and skip.
const std::string chip_8k = "/usr/share/fpga-icestorm/chipdb/chipdb-8k.txt";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The summary's table with its runs of blanks as one, for checks that do
// not hang on column widths.
std::string squeezed(const std::string& text)
{
    // A blank is dropped when the last character kept is also a blank. Newlines are not blanks and
    // stay, so an expected text may span two rows, as "io 2 16 16 16\nclb 1 8 8 8" does below.
    std::string out;
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// The exit codes in these tables follow one pattern: 0 for a finished run, 1 for overlapping
// tiles, 2 for input or options that are refused, 3 for a limit that is exceeded.
TEST(ImportTool, TellsTheFormatByContentOrAsForced)
{
    const std::string dir = scratch();
    // The copies and made-up files cover what detection has to separate: a known JSON, plain text,
    // XML with another root element, and JSON whose top level is an array.
    spill(dir + "/arch.json", slurp(source_dir + "/tests/tools/vorkel-grid/tiny.json"));
    spill(dir + "/odd", "hello\n");
    spill(dir + "/other.xml", "<?xml version=\"1.0\"?>\n<device/>\n");
    spill(dir + "/array.json", "[1]");
    // clang-format off
    struct { const char* what; std::vector<std::string> args; int status; const char* part; } cases[] = {
        {"our JSON", {dir + "/arch.json"}, 0, "2 site types"},
        {"VPR", {fixtures + "small.xml", "--size", "12"}, 0, "3 site types"},
        {"iCE40", {fixtures + "tiny.chipdb"}, 0, "6 site types"},
        // The PLL shares its tile with an I/O block: the overlap is the device's.
        {"iCE40 with extra cells", {fixtures + "tiny.chipdb", "--extra-cells"}, 1, "overlapping tiles: PLL (2, 5) on tile (2, 5), which holds RegularIO (2, 5)"},
        {"forced to its own format", {fixtures + "tiny.chipdb", "--format", "icebox"}, 0, "6 site types"},
        {"forced to another", {fixtures + "small.xml", "--format", "icebox"}, 2, "no .device line"},
        {"forced to JSON", {fixtures + "small.xml", "--format", "json"}, 2, "invalid JSON"},
        {"an unknown format name", {fixtures + "small.xml", "--format", "xml"}, 2, "expected json, vpr, icebox, trellis or oxide"},
        {"an unknown file", {dir + "/odd"}, 2, "our JSON (an object with \"sites\"), a VPR architecture"},
        {"XML of another kind", {dir + "/other.xml"}, 2, "not an architecture in a format vorkel-grid knows"},
        {"JSON of another shape goes to the JSON reader", {dir + "/array.json"}, 2, "top level: expected an object"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Summaries arrive on standard output and errors on standard error; searching both
        // together lets one column of the table serve for either.
        const outcome o = grid(c.args);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
        EXPECT_TRUE(has(o.out + o.err, c.part)) << c.what << ": " << o.out << o.err;
    }
}

// With --size 12 and an aspect ratio of 1.5 the height is 12 / 1.5 = 8, hence y 0..7, while 12x5
// sets both sides and the ratio plays no part. The stacked layout is read at die 0 unless --die
// says otherwise, which is why its io count is 0 at first and 6 on die 1.
TEST(ImportTool, ChoosesTheLayoutOrAsks)
{
    const std::string two = fixtures + "two_layouts.xml";
    const outcome list = grid({two, "--list-layouts"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Compared whole, so the listing must stand alone on standard output, with no summary after
    // it.
    EXPECT_EQ(list.out, "fixed \"small\" 6 x 4\nfixed \"stacked\" 5 x 5, dies 0 1\n");
    EXPECT_EQ(grid({fixtures + "small.xml", "--list-layouts"}).out, "auto, aspect ratio 1.5\n");

    // With two layouts and no choice the run stops rather than taking the first, and the message
    // carries the same lines as the listing.
    const outcome ask = grid({two});
    EXPECT_EQ(ask.status, 2);
    EXPECT_TRUE(has(ask.err, "choose a layout")) << ask.err;
    EXPECT_TRUE(has(ask.err, "fixed \"stacked\" 5 x 5, dies 0 1")) << ask.err;
    // clang-format off
    struct { std::vector<std::string> args; int status; const char* part; } cases[] = {
        {{two, "--layout", "small"}, 0, "io 2 16 16 16\nclb 1 8 8 8"},
        {{two, "--layout", "stacked"}, 0, "io 0 0 0 0\nclb 1 25 25 25"},
        {{two, "--layout", "stacked", "--die", "1"}, 0, "io 1 6 6 6\nclb 0 0 0 0"},
        {{two, "--layout", "stacked", "--die", "2"}, 2, "--die 2: there is no die 2; the layout's dies: 0 1"},
        {{fixtures + "small.xml", "--size", "12"}, 0, "bounds: x 0..11, y 0..7"},
        {{fixtures + "small.xml", "--size", "12x5"}, 0, "bounds: x 0..11, y 0..4"},
        {{fixtures + "small.xml", "--size", "0"}, 2, "--size 0: expected W or WxH"},
        {{fixtures + "small.xml", "--size", "3x"}, 2, "--size 3x: expected W or WxH"},
        {{fixtures + "gridlocations.xml"}, 2, "gridlocations.xml:7: <gridlocations>: <pb_type name=\"io\"> places"},
        {{fixtures + "tiny.chipdb", "--list-layouts"}, 2, "not one"},
        {{fixtures + "small.xml", "--size", "100000"}, 3, "grid has more cells than --max-cells allows"},
        {{fixtures + "small.xml", "--size", "100", "--max-cells", "1K"}, 3, "grid has more cells than --max-cells allows"},
        {{fixtures + "tiny.chipdb", "--max-input-bytes", "100"}, 3, "the input is longer than 100 bytes"},
        {{fixtures + "tiny.chipdb", "--size", "10"}, 2, "--size and --die choose the grid of a VPR architecture"},
        {{fixtures + "small.xml", "--size", "10", "--extra-cells"}, 2, "--extra-cells reads the extra cells of an iCE40"},
        {{two, "--layout", "small", "--die", "1"}, 2, "--die 1: there is no die 1; the layout's dies: 0"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Option mistakes and limits share the table with good runs; the code tells them apart, 2
        // for a wrong request and 3 for a limit.
        const outcome o = grid(c.args);
        EXPECT_EQ(o.status, c.status) << c.args[1] << ": " << o.err;
        EXPECT_TRUE(has(squeezed(o.out + o.err), c.part)) << o.out << o.err;
    }
}

// At size 3 the perimeter has 8 of the 9 cells, so emptying it leaves the one in the middle. At
// size 100 the inner 98 x 98 = 9,604 remain. The K of a limit is 1024, which makes 10K the 10240
// of the message.
TEST(ImportTool, ARepeatedBlockIsEmptiedUnlessKeptAndTheLayoutsWorkIsLimited)
{
    // The same file serves all the layout cases, so the difference between them comes from the
    // options alone.
    const std::string repeated = fixtures + "repeated.xml";
    // clang-format off
    struct { std::vector<std::string> args; int status; const char* part; } cases[] = {
        {{repeated, "--size", "3"}, 0, "pad 1 1 1 1"},
        {{repeated, "--size", "3"}, 0,
         "repeated.xml:11: <perimeter type=\"pad\">: 8 cells of pad emptied, as VPR does: the same type placed again "
         "at its own root"},
        {{repeated, "--size", "3", "--keep-repeated-blocks"}, 0, "pad 2 5 5 5"},
        {{repeated, "--size", "3", "--keep-repeated-blocks"}, 0, "finds pad already at 8 of its roots"},
        {{repeated, "--size", "100", "--max-layout-work", "10K"}, 3,
         "the layout's tags visit more than 10240 cells, more than --max-layout-work allows"},
        {{repeated, "--size", "100", "--max-layout-work", "1M"}, 0, "pad 1 9,604 9,604"},
        {{fixtures + "tiny.chipdb", "--keep-repeated-blocks"}, 2, "--keep-repeated-blocks reads the layout of a VPR"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The emptied and the kept case are each run twice, once for the counts in the summary and
        // once for the warning that explains them.
        const outcome o = grid(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.back() << ": " << o.err;
        EXPECT_TRUE(has(squeezed(o.out + o.err), c.part)) << o.out << o.err;
    }
}

// The rows of highest tiles are found by recognised site names, so they turn from none into
// numbers once clb and memory are renamed.
TEST(ImportTool, SiteMapGivesTheRecognisedNames)
{
    const outcome o =
        grid({fixtures + "small.xml", "--size", "12", "--site-map", "io=RegularIO,clb=core,memory=memoryDmux"});
    // The renaming is part of reading the file, so the summary already speaks of core and
    // memoryDmux.
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(has(o.out, "highest tile row: core 6, memoryDmux 5")) << o.out;
    // The hint about --site-map must disappear as soon as a recognised name is present.
    EXPECT_FALSE(has(o.out, "names: none")) << o.out;
    // Unmapped, the summary says why its highest rows read none.
    const outcome unmapped = grid({fixtures + "small.xml", "--size", "12"});
    EXPECT_TRUE(has(unmapped.out, "highest tile row: core none, memoryDmux none\nnames: none is one the library "
                                  "recognises (core, memoryDmux, RegularIO, GlobalIO, GlobalMUX); --site-map FROM=TO "
                                  "gives them (docs/importing.md)\n"))
        << unmapped.out;
    // Two names onto one site type join their arrays.
    const outcome joined = grid({fixtures + "small.xml", "--size", "12", "--site-map", "clb=core,memory=core"});
    // Three site types become two, because clb and memory now share one name. Nothing is lost in
    // the joining: core has three arrays with 51 tiles, and io is unchanged.
    EXPECT_TRUE(has(joined.out, "2 site types")) << joined.out;
    EXPECT_TRUE(has(squeezed(joined.out), "io 2 32 32 32\ncore 3 51 51 51")) << joined.out;
    // A pair without its equals sign is refused.
    EXPECT_EQ(grid({fixtures + "small.xml", "--size", "12", "--site-map", "io"}).status, 2);
}

// A lookup says what the page says: an empty tile inside a block is covered
// by it (it once read "empty tile"), and a location without a tile says which
// coordinate has no line, beside what the row lookup gave.
TEST(ImportTool, LookupsNameTheBlockAndTheMissingLine)
{
    // The block's root is (1, 1) and it measures 4 x 6, so it covers x 1..4 and y 1..6: (4, 6) is
    // its last tile and (5, 6) the first one past it. The grid ends at x 11 and y 9. When either
    // coordinate is outside, the tile is given as (-1, -1), yet the row lookup still answers by
    // itself: y 5 gives row 5 although x is -1.
    const struct {
        const char* at;
        const char* says;
    } cases[] = {
        {"2,2", "(2, 2) -> tile (2, 2), row 2: empty tile, covered by the 4 x 6 block of PCIE (1, 1) on tile (1, 1)"},
        {"4,6", "(4, 6) -> tile (4, 6), row 6: empty tile, covered by the 4 x 6 block of PCIE (1, 1) on tile (1, 1)"},
        {"5,6", "(5, 6) -> tile (5, 6), row 6: clb (5, 6)"},
        {"1,1", "(1, 1) -> tile (1, 1), row 1: PCIE (1, 1)"},
        {"0,0", "(0, 0) -> tile (0, 0), row 0: empty tile"},
        {"-1,5", "(-1, 5) -> tile (-1, -1), row 5: outside the grid (x -1 < 0); the row lookup of y 5 gives row 5"},
        {"5,20", "(5, 20) -> tile (-1, -1), row -1: outside the grid (y 20 > 9, the last y); the row lookup of y 20 "
                 "gives no row"},
        {"12,-3", "outside the grid (x 12 > 11, the last x; y -3 < 0); the row lookup of y -3 gives no row"},
    };
    for (const auto& c : cases) {
        const outcome o = grid({fixtures + "pcie_block.xml", "--lookup", c.at});
        // A location outside the grid is an answer and not an error, so the exit code stays 0.
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(has(o.out, c.says)) << c.at << ": " << o.out;
    }
}

// An iCE40 device's extra cell on another cell's tile stops the build with
// the library's overlap message, which reads like a crash: the tool says what
// it is and the way out.
TEST(ImportTool, AnExtraCellOnATakenTileIsExplained)
{
    const std::string dir = scratch();
    // The changed database is made from the fixture, so the rest of the device stays as in the
    // other tests.
    std::string db = slurp(fixtures + "tiny.chipdb");
    const std::string pll = ".extra_cell 2 5 PLL";
    // The replaced text has to be in the fixture exactly as spelled; if it is missing, find()
    // returns npos and replace() throws. Moving the cell from (2, 5) to (5, 3) makes it meet
    // GlobalIO rather than RegularIO.
    db.replace(db.find(pll), pll.size(), ".extra_cell 5 3 PLL"); // the tile of a global buffer's input
    spill(dir + "/pll.chipdb", db);
    const outcome o = grid({dir + "/pll.chipdb", "--extra-cells", "-o", "/dev/null"});
    // The overlap is reported as a finding about the device, with code 1, and not as unreadable
    // input, which would be 2.
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(has(o.err, "pll.chipdb: the device puts PLL and GlobalIO on one tile, (5, 3), and a tile of the grid "
                           "holds one location (only GlobalIO may stand on GlobalIO): build without --extra-cells, or "
                           "map PLL onto GlobalIO with --site-map PLL=GlobalIO\n"))
        << o.err;
    // Both ways out named in the message must work: under the name GlobalIO the cell may share the
    // tile, and without --extra-cells it is not read at all.
    EXPECT_EQ(grid({dir + "/pll.chipdb", "--extra-cells", "--site-map", "PLL=GlobalIO", "-q"}).status, 0);
    EXPECT_EQ(grid({dir + "/pll.chipdb", "-q"}).status, 0);
}

// Mistakes in a site map stop the build, saying what was meant: a recognised
// name missed by case or spaces once built site types named Core and
// " RegularIO" and exited 0.
TEST(ImportTool, SiteMapMistakesAreRefusedWithTheWayOut)
{
    // Left of the equals sign, a name must be one of the file's site types, and a near miss such
    // as cbl or clbb gets a suggestion while zzz gets the whole list. On the right, a name that
    // matches a recognised one apart from case or spaces is refused. The literal with the control
    // character is split because "\x01b" would be read as a single escape.
    const struct {
        const char* map;
        const char* says;
    } cases[] = {
        {"cbl=core", "--site-map cbl=core: no site type named cbl (did you mean clb?)"},
        {"clbb=core", "no site type named clbb (did you mean clb?)"},
        {"zzz=core", "no site type named zzz; the file's site types: io, clb, memory"},
        {"clb=Core", "--site-map clb=Core: \"Core\" differs from the recognised name core only in case or spaces"},
        {"memory=memoryDMux", "the recognised name memoryDmux only in case"},
        {"io=RegularIo", "the recognised name RegularIO only"},
        {"io= RegularIO", "\" RegularIO\" differs from the recognised name RegularIO"},
        {"io=GLOBALMUX ", "the recognised name GlobalMUX"},
        {"clb=a\x01"
         "b",
         "--site-map clb=a\\x01b: the new name of clb: the name contains the control character \\u0001"},
    };
    for (const auto& c : cases) {
        // Each map is tried on the same file and size that succeed elsewhere, so the refusal can
        // come from the map alone.
        const outcome o = grid({fixtures + "small.xml", "--size", "12", "--site-map", c.map});
        EXPECT_EQ(o.status, 2) << c.map;
        EXPECT_TRUE(has(o.err, c.says)) << c.map << ": " << o.err;
    }
    // A name that only looks like a recognised one from afar is the user's own.
    EXPECT_EQ(grid({fixtures + "small.xml", "--size", "12", "--site-map", "clb=cores"}).status, 0);
}

// The same kind of file is read twice, first with a formula that cannot be evaluated and then
// without it, to set an error that stops the run apart from a warning that does not.
TEST(ImportTool, WarningsAndErrorsNameTheirPlace)
{
    const std::string dir = scratch();
    spill(dir + "/warn.xml", "<architecture><tiles><tile name=\"a\"/></tiles><layout>\n"
                             "<fixed_layout name=\"f\" width=\"2\" height=\"2\">\n"
                             "<fill type=\"a\" priority=\"1\"/>\n<single type=\"a\" x=\"9\" y=\"0\" priority=\"1\"/>\n"
                             "<single type=\"a\" x=\"W / (H - 2)\" y=\"0\" priority=\"1\"/>\n"
                             "</fixed_layout></layout></architecture>\n");
    const outcome o = grid({dir + "/warn.xml"});
    EXPECT_EQ(o.status, 2);
    // The message gives file, line, tag and attribute, and quotes the formula as it was written.
    EXPECT_TRUE(has(o.err, dir + "/warn.xml:5: <single type=\"a\"> attribute x=\"W / (H - 2)\": division by zero"))
        << o.err;
    // Writes over the first file with the faulty line taken out; the tag at (9, 0) is now the one
    // thing to remark on.
    spill(dir + "/warn.xml", "<architecture><tiles><tile name=\"a\"/></tiles><layout>\n"
                             "<fixed_layout name=\"f\" width=\"2\" height=\"2\">\n"
                             "<fill type=\"a\" priority=\"1\"/>\n<single type=\"a\" x=\"9\" y=\"0\" priority=\"1\"/>\n"
                             "</fixed_layout></layout></architecture>\n");
    const outcome w = grid({dir + "/warn.xml"});
    // A tag beyond the grid is skipped with a warning, and the run still succeeds.
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_TRUE(has(w.err, "warn.xml:4: <single type=\"a\">: at (9, 0), beyond the 2 x 2 grid: skipped")) << w.err;
}

// Every output of the original and of the JSON written from it, both read
// from standard input so that they bear one name.
void expect_round_trip(const std::vector<std::string>& import_args, const std::string& original, int status = 0)
{
    // Both runs use this directory and the same output names, so what the first run wrote must be
    // read into memory before the second one starts.
    const std::string dir = scratch();
    // The leading "-" takes the architecture from standard input. The other entries ask for the
    // report, picture and page as files, while JSON and tiles go to standard output.
    std::vector<std::string> outputs = {"-",     "--json",      "--tiles", "-o",       "report.json",
                                        "--svg", "picture.svg", "--html",  "page.html"};
    std::vector<std::string> first = outputs;
    // The import options belong to the first run alone: sizes, renamings and extra cells are
    // already settled in the JSON that it writes.
    first.insert(first.end(), import_args.begin(), import_args.end());
    first.insert(first.end(), {"--write-arch", "arch.json"});
    const outcome a = grid(first, setup().in(dir).input(slurp(original)));
    // This leaves the helper early on a wrong status, as comparing the outputs of a failed run
    // would tell nothing. The calling test goes on with its next case.
    ASSERT_EQ(a.status, status) << a.err;
    // Has to come before the second run, which writes report.json, picture.svg and page.html again
    // under the same names.
    const std::string report = slurp(dir + "/report.json"), picture = slurp(dir + "/picture.svg"),
                      page = slurp(dir + "/page.html"), arch = slurp(dir + "/arch.json");
    std::vector<std::string> second = outputs;
    // A new name keeps the first architecture apart from the second, so the two can be compared:
    // writing out what was read back must change nothing.
    second.insert(second.end(), {"--write-arch", "again.json"});
    const outcome b = grid(second, setup().in(dir).input(arch));
    // The status must match too: an overlap in the original is still an overlap in the JSON, so
    // both runs end with 1 in that case.
    ASSERT_EQ(b.status, status) << b.err;
    // The one line that tells how the original was read: what --extra-cells
    // met, which the JSON written from it cannot know.
    std::string told = a.err;
    // Removes one whole line, its newline included. In "A\nB: the device puts C\nD\n" the search
    // backwards finds the newline after A and the search forwards the one after C, which leaves
    // "A\nD\n". When the line is the first, there is no newline before it and the cut starts at 0.
    if (const std::size_t at = told.find(": the device puts "); at != std::string::npos) {
        const std::size_t from = told.rfind('\n', at), to = told.find('\n', at);
        told.erase(from == std::string::npos ? 0 : from + 1, to - (from == std::string::npos ? 0 : from + 1) + 1);
    }
    // With that line gone, the remaining messages must be the same, so a warning that appears in
    // one run alone would show up here.
    EXPECT_EQ(told, b.err);
    EXPECT_EQ(slurp(dir + "/report.json"), report);
    EXPECT_EQ(slurp(dir + "/picture.svg"), picture);
    EXPECT_EQ(slurp(dir + "/page.html"), page);
    EXPECT_EQ(slurp(dir + "/again.json"), arch);
    EXPECT_EQ(a.out, b.out);
    // And the summary, from the files themselves.
    spill(dir + "/original", slurp(original));
    // Read from files this time, so each summary bears its own path, and the import options again
    // go to the original only.
    std::vector<std::string> summary_a = {dir + "/original"}, summary_b = {dir + "/arch.json"};
    summary_a.insert(summary_a.end(), import_args.begin(), import_args.end());
    std::string sa = grid(summary_a).out;
    const std::string sb = grid(summary_b).out;
    const std::size_t name = sa.find(dir + "/original");
    ASSERT_NE(name, std::string::npos) << sa;
    // The 9 is the length of "/original". Swapping in the other path makes the two summaries
    // comparable, since they should differ in nothing but the file's name.
    EXPECT_EQ(sa.replace(name, dir.size() + 9, dir + "/arch.json"), sb);
}

TEST(ImportTool, WriteArchReadsBackToTheSameOutputs)
{
    // Covers the renamed names and the height worked out from the aspect ratio, neither of which
    // the JSON could leave to be settled again.
    expect_round_trip({"--size", "12", "--site-map", "io=RegularIO,clb=core,memory=memoryDmux"},
                      fixtures + "small.xml");
    // The expected status is 1 for both runs, because the shared tile is carried over into the
    // JSON.
    expect_round_trip({"--extra-cells"}, fixtures + "tiny.chipdb", 1); // the PLL on an I/O tile
    // Placed after the two fixtures, so these are checked even where the package is absent and the
    // test ends up as skipped.
    if (!exists(chip_8k))
        GTEST_SKIP() << "fpga-icestorm-chipdb not installed";
    expect_round_trip({}, chip_8k);
}

TEST(ImportTool, WriteArchIsOneOfTheOutputs)
{
    const std::string dir = scratch();
    // Alone on standard output it takes it whole, as the picture does: the
    // summary moves to standard error.
    const outcome alone = grid({fixtures + "tiny.chipdb", "--write-arch", "-"}, setup().in(dir));
    EXPECT_EQ(alone.status, 0) << alone.err;
    // Searching backwards from position 0 can match only at the very start, so this also shows
    // that no text stands before the JSON.
    EXPECT_EQ(alone.out.rfind("{\"sites\": [", 0), 0u) << alone.out;
    EXPECT_TRUE(has(alone.err, "tiles: 6 columns")) << alone.err;
    // Two outputs that both claim standard output would run into each other, so the combination is
    // refused.
    const outcome both = grid({fixtures + "tiny.chipdb", "--write-arch", "-", "--json"}, setup().in(dir));
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(has(both.err, "--write-arch")) << both.err;
    // With the report sent to a file, standard output is free for the architecture.
    const outcome out = grid({fixtures + "tiny.chipdb", "--write-arch", "-", "-o", "r.txt"}, setup().in(dir));
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_TRUE(has(out.out, "{\"sites\": [\n  {\"name\": \"RegularIO\", \"locs\": [")) << out.out;
    // One name for two outputs would have one overwrite the other; the run stops and says so.
    const outcome same = grid({fixtures + "tiny.chipdb", "--write-arch", "x.json", "-o", "x.json"}, setup().in(dir));
    EXPECT_EQ(same.status, 2);
    EXPECT_TRUE(has(same.err, "name the same file")) << same.err;
    // A run refused at a limit (exit 3) leaves it as it leaves the others:
    // untouched.
    spill(dir + "/kept.json", "kept");
    // Both files hold known text beforehand, so any writing, even an emptying, would show.
    spill(dir + "/kept.svg", "kept");
    // Four cells are too few for this device, so the limit is what ends the run, at a moment when
    // both outputs have already been requested.
    const outcome limited =
        grid({fixtures + "tiny.chipdb", "--write-arch", "kept.json", "--svg", "kept.svg", "--max-cells", "4"},
             setup().in(dir));
    EXPECT_EQ(limited.status, 3) << limited.err;
    EXPECT_EQ(slurp(dir + "/kept.json"), "kept");
    EXPECT_EQ(slurp(dir + "/kept.svg"), "kept");
}

TEST(ImportTool, TheChipPictureRenders)
{
    if (!exists(chip_8k))
        GTEST_SKIP() << "fpga-icestorm-chipdb not installed";
    const std::string dir = scratch();
    // A full-size device makes a far larger picture than the fixtures do, and the check reads the
    // file as it was written.
    const outcome o = grid({chip_8k, "--svg", dir + "/8k.svg"});
    EXPECT_EQ(o.status, 0) << o.err;
    expect_good_svg(dir + "/8k.svg");
}

} // namespace

// Stands outside the unnamed namespace but can still use its names and those of vorkel::test,
// because an unnamed namespace is open to the scope around it and passes its using directive
// along.
TEST(ImportTool, AWarningKindIsShownAFewTimesThenCounted)
{
    const std::string dir = scratch();
    std::string singles;
    for (int x = 5; x < 15; ++x)
        singles += "<single type=\"io\" x=\"" + std::to_string(x) + "\" y=\"0\" priority=\"1\"/>\n";
    spill(dir + "/warn.xml", "<architecture>\n<tiles><tile name=\"io\"/></tiles>\n<layout><fixed_layout name=\"f\" "
                             "width=\"2\" height=\"2\">\n" +
                                 singles +
                                 "<fill type=\"io\" priority=\"1\"/>\n</fixed_layout></layout>\n</architecture>\n");
    // Run from inside the directory with a bare file name, so the messages begin with "warn.xml"
    // and hold no scratch path.
    const outcome o = grid({"warn.xml"}, setup().in(dir));
    EXPECT_EQ(o.status, 0) << o.err;
    // Ten warnings of one kind give three lines in full and one that counts the other 10 - 3 = 7.
    EXPECT_EQ(occurrences(o.err, "\n"), 4u) << o.err; // three shown, one line for the rest
    // The third warning is the last one shown, and the fourth, at x 8, must be absent. The closing
    // line quotes the first of the kind as its example.
    EXPECT_TRUE(has(o.err, "warn.xml:6: <single type=\"io\">: at (7, 0), beyond the 2 x 2 grid: skipped")) << o.err;
    EXPECT_FALSE(has(o.err, "at (8, 0)")) << o.err;
    EXPECT_TRUE(has(o.err, "warn.xml: 7 more warnings like \"warn.xml:4: <single type=\"io\">: at (5, 0), beyond the 2 "
                           "x 2 grid: skipped\" (the first 3 of a kind are shown)"))
        << o.err;
}
