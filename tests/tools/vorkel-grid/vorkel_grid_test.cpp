// End-to-end tests of vorkel-grid's reports, input and command line: the
// program is run as a user runs it, and its exit status, standard output and
// standard error are checked. Golden outputs live in golden/ beside this
// file; run the tests with VORKEL_UPDATE_GOLDEN=1 to rewrite them after an
// intended change. The outputs have output_test.cpp, the pictures picture_test.cpp.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "memory_probe.h"
#include "report_tables.h"
#include "tool_runner.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace vorkel::test;

// The absolute path lets the test process read goldens and tiny.json itself from any working
// directory. The relative paths in the argument lists are for the tool instead, and resolve
// because setup::cwd defaults to source_dir.
const std::string here = source_dir + "/tests/tools/vorkel-grid";

// Compares a captured output with a golden byte for byte. A golden that does not exist reads as an
// empty string through slurp, so a new case fails until it is written, unless its output is empty
// too.
void expect_golden(const std::string& name, const std::string& actual)
{
    const std::string path = here + "/golden/" + name;
    // The variable only has to be set: even an empty value switches updating on. The new text is
    // written before the comparison below reads it back, so an updating run passes here if the
    // write worked.
    if (std::getenv("VORKEL_UPDATE_GOLDEN") != nullptr)
        spill(path, actual);
    EXPECT_EQ(actual, slurp(path)) << "golden " << path;
}

// Searching backwards from position 0 lets rfind try index 0 alone, so a long text is not scanned
// for a later match. For example, "b" is in "abc" but gives npos here. An empty head matches any
// text.
bool starts(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Runs each row of the table in source_dir and checks exit status, standard error and the text
// report. To add a case, add a row and create its golden file.
TEST(VorkelGrid, SummariesMatchTheirGoldens)
{
    // One case a line, as laid out by hand.
    // clang-format off
    struct {
        // Shown only when a check fails, to tell which row it was.
        const char* what;
        std::vector<std::string> args;
        const char* golden;
        int status;
        // The whole of standard error, compared exactly; "" demands that the run stays silent
        // there.
        const char* err;
    } const cases[] = {
        {"the example, with lookups and the check",
         {"examples/fabric.json", "--check", "--lookup", "2,56", "--lookup", "0,160", "--lookup", "15,0", "--lookup",
          "1,1", "--lookup", "40,3"},
         "fabric.txt", 0, ""},
        {"the example with banded rows: GlobalMUX dropped, rows merged",
         {"examples/fabric.json", "--band-rows", "--check", "--lookup", "22,68"}, "fabric-band-rows.txt", 0, ""},
        {"the overlapping example: the library's message first, then the located clash; one line on stderr",
         {"examples/fabric-overlap.json", "--check", "--lookup", "9,56"}, "fabric-overlap.txt", 1,
         "vorkel-grid: examples/fabric-overlap.json: overlapping tiles: memoryDmux (9, 56) on tile (8, 1), which "
         "holds core (9, 56)\n"},
        {"every coordinate its own line, x 1 with x 0; no memoryDmux location, one of each, every tile listed",
         {"tests/tools/vorkel-grid/tiny.json", "--keep-empty-lines", "--merge-first-columns", "--tiles"},
         "tiny-keep-merge.txt", 0, ""},
    }; // clang-format on

    // The checks are EXPECT, not ASSERT, so one failing row does not hide the results of the rows
    // after it.
    for (const auto& c : cases) {
        const outcome r = grid(c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        // This is reached even when the status or standard error was wrong. With
        // VORKEL_UPDATE_GOLDEN set, such a run still rewrites its golden, so look at the other
        // failures before keeping the new file.
        expect_golden(c.golden, r.out);
    }
}

TEST(VorkelGrid, JsonReportMatchesItsGolden)
{
    // Tiles, lookups and the check are asked for in one run, so a single golden pins the layout of
    // these parts of the JSON report together.
    const outcome r = grid(
        {"tests/tools/vorkel-grid/tiny.json", "--json", "--check", "--tiles", "--lookup", "2,1", "--lookup", "9,9"});
    EXPECT_EQ(r.status, 0);
    expect_golden("tiny.json.txt", r.out);
}

// The compact report agrees with itself and with the per-tile listing: the
// series rebuild the tables, every listed tile is where the tables put its
// location, and the counts add up. The report alone is on standard output,
// also on an overlap.
TEST(VorkelGrid, JsonReportIsConsistentOnBothExamples)
{
    // Two architectures times two flags make four runs. Nothing here is compared with a golden:
    // the report is checked against itself, so the examples can change without new expected
    // numbers.
    for (const char* arch : {"examples/fabric.json", "examples/fabric-overlap.json"})
        for (const char* flag : {"--keep-empty-lines", "--band-rows"}) {
            // Adds the architecture and flag to every failure message until the end of this loop
            // body, as the checks below do not name them.
            SCOPED_TRACE(std::string(arch) + " " + flag);
            const outcome r = grid({arch, flag, "--json", "--tiles", "--lookup", "9,56"});
            // The parser accepts one JSON value and nothing but whitespace after it. A stray line
            // before or after the report on standard output makes it throw, which fails the test.
            const nlohmann::json j = nlohmann::json::parse(r.out);
            // The report's own outcome decides what is expected, so neither example is hard-wired
            // as the overlapping one. The exit status and the diagnostics below must then both
            // agree with it.
            const bool overlap = j["outcome"] == "overlap";
            EXPECT_EQ(j["format"], 3);
            EXPECT_EQ(r.status, overlap ? 1 : 0);
            EXPECT_EQ(r.err, j["diagnostics"].get<std::string>()) << "the library's text goes to stderr";
            EXPECT_EQ(overlap, starts(j["diagnostics"], "Internal Error: overlapping tiles"));

            // The series are expanded to ordered maps from an architecture coordinate to its tile
            // column or row, which the checks below look up.
            const auto xt = report_table(j["xToTileXSeries"]);
            const auto yt = report_table(j["yToTileYSeries"]);
            // The last key of the ordered map is the highest x covered, so the expanded series has
            // to end exactly at the reported bound.
            EXPECT_EQ(xt.rbegin()->first, j["bounds"]["maxX"]);
            // Counts the listed tiles by site index, to be compared with the total that each site
            // reports.
            std::map<int, int> held;
            for (const auto& t : j["occupied"]) {
                // An entry of the list is read as tile column, tile row, site index, x, y. The
                // map's at() throws for a coordinate the series left out, so a gap in the table
                // also fails the test.
                EXPECT_EQ(t[0], xt.at(t[3].get<int>())) << t;
                EXPECT_EQ(t[1], yt.at(t[4].get<int>())) << t;
                ++held[t[2].get<int>()];
            }
            EXPECT_EQ(j["occupied"].size(), j["occupiedTiles"]);
            // Goes through the sites rather than the counted entries, so a site without tiles is
            // checked too: held[] creates a 0 for it, and the report must say 0.
            for (std::size_t i = 0; i < j["sites"].size(); ++i)
                EXPECT_EQ(j["sites"][i]["tiles"], held[static_cast<int>(i)]) << "site " << i;
            const auto& l = j["lookups"][0];
            // The single lookup, x 9 and y 56, must give the same tile as the two expanded tables.
            EXPECT_EQ(l["tile"], nlohmann::json::array({xt.at(9), yt.at(56)}));
        }
}

// The report grows with the architecture, not with its coordinates: four
// tiles near 60,000,000 make a report of a few hundred bytes, and a file
// of one site type says so in the singular.
TEST(VorkelGrid, ReportSizeFollowsTheArchitecture)
{
    const std::string dir = scratch();
    // The steps are 1 and the counts 2, so the array covers x 60000000 and 60000001 and y 59999990
    // and 59999991: four tiles.
    spill(dir + "/far.json", R"({"sites": [{"name": "core", "locs": [[60000000, 59999990, 1, 1, 2, 2]]}]})");
    // Running inside the folder keeps the file name in messages short and independent of the
    // random folder name. The temporary setup lives until the end of this full expression, so the
    // reference that in() returns is still valid during the run.
    const outcome j = grid({"far.json", "--json"}, setup().in(dir));
    EXPECT_EQ(j.status, 0) << j.err;
    // A report that listed each coordinate up to 60,000,001 would be far over this bound. The
    // exact size is left open so that small changes of wording do not break the test.
    EXPECT_LT(j.out.size(), 1000u) << j.out;
    // The two used columns become runs that start at tile columns 0 and 1, and the empty
    // coordinates below them take no run. Comparing parsed values ignores whitespace and the order
    // of keys.
    EXPECT_EQ(nlohmann::json::parse(j.out)["xToTileXSeries"],
              nlohmann::json::parse(R"([{"runs": [[60000000, 0, 1], [60000001, 1, 1]], "repeat": 1, "step": 0, "lines": 0}])"));
    const outcome text = grid({"far.json"}, setup().in(dir));
    EXPECT_NE(text.out.find("far.json, 1 site type, 1 location array\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("tiles: 2 columns x 2 rows = 4 matrix cells"), std::string::npos) << text.out;
    // Tile rows count from 0, so the higher of the two rows is 1. The file has no memoryDmux site,
    // which must read as "none" and not as a row number.
    EXPECT_NE(text.out.find("highest tile row: core 1, memoryDmux none\n"), std::string::npos) << text.out;
}

// The table of site types lines up by characters, whatever bytes the names
// take, and large counts are grouped by thousands as the page writes them.
TEST(VorkelGrid, SummaryTableAlignsNamesAndGroupsCounts)
{
    const std::string dir = scratch();
    // The first site fills x 0..999 and y 0..1099, which is 1,100,000 locations; the second adds x
    // 1000 with y 0..6, which is 7. The grid is therefore 1,001 by 1,100, or 1,101,100 cells. The
    // first name has 5 characters in 8 UTF-8 bytes, so padding by bytes would shift its row by 3.
    spill(dir + "/wide.json", "{\"sites\": [{\"name\": \"c\u00f6re\u4e2d\", \"locs\": [[0, 0, 1, 1, 1000, 1100]]}, "
                              "{\"name\": \"\", \"locs\": [[1000, 0, 1, 1, 1, 7]]}]}");
    const outcome r = grid({"wide.json"}, setup().in(dir));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wide.json, 2 site types, 2 location arrays\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tiles: 1,001 columns x 1,100 rows = 1,101,100 matrix cells"), std::string::npos) << r.out;
    // Header and rows are matched as one block, so a shifted column fails. An empty site name must
    // appear as a quoted "" rather than as blank space.
    EXPECT_NE(r.out.find("site type  arrays  locations  after cut      tiles\n"
                         "c\xc3\xb6re\xe4\xb8\xad           1  1,100,000  1,100,000  1,100,000\n"
                         "\"\"              1          7          7          7\n"),
              std::string::npos)
        << r.out;
}

// Every case asks for a picture and a report over files that already exist. Both must keep their
// old text, so the input has to be refused before either output is replaced.
TEST(VorkelGrid, BadInputExitsTwoAndTouchesNoOutput)
{
    struct {
        const char* what;
        std::string text;     // the architecture file, or "" for none at all
        const char* err;      // after "vorkel-grid: "
        // The default lets the other rows leave this field out. The last row fills it: yStart 4,
        // yStep -2 and yCount 4 give rows 4, 2, 0 and -2, and the library prints its own message
        // about that.
        const char* out = ""; // the library's own message, when it is the one that refuses
    } const cases[] = {
        {"no file", "", "arch.json: cannot read: No such file or directory"},
        {"invalid JSON, with line and column", "{\"sites\": [\n  {\"name\": \"core\",, \"locs\": []}\n]}",
         "arch.json:2:19: invalid JSON: syntax error while parsing object key - unexpected ','; expected string "
         "literal"},
        {"bytes that are no text: stopped at the first", std::string("\xff\xfe{\"sites\": []}"),
         "arch.json:1:1: invalid JSON: syntax error while parsing value - invalid literal; last read: '\\xff'"},
        {"a duplicate key at the top", "{\"sites\": [],\n \"sites\": []}",
         "arch.json:2:2: duplicate key \"sites\" in an object"},
        {"a duplicate key in a site type", R"({"sites": [{"name": "a", "locs": [], "name": "b"}]})",
         "arch.json:1:38: duplicate key \"name\" in an object"},
        {"not an object", "[1]", "arch.json: top level: expected an object {\"sites\": [...]}, found an array"},
        {"unknown key", R"({"sites": [], "site": []})",
         "arch.json: top level: unknown key \"site\" (expected only \"sites\")"},
        {"locs missing", R"({"sites": [{"name": "core"}]})", "arch.json: sites[0]: missing \"locs\""},
        {"name not a string", R"({"sites": [{"name": 7, "locs": []}]})",
         "arch.json: sites[0].name: expected a string, found a number"},
        {"five numbers", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2]]}]})",
         "arch.json: sites[0] (\"core\").locs[0]: expected an array of 6 integers [xStart, yStart, xStep, yStep, "
         "xCount, yCount], found an array of 5"},
        {"a fraction", R"({"sites": [{"name": "core", "locs": [[0, 0, 1.5, 1, 2, 2]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][2] (xStep): expected an integer, found the number 1.5"},
        {"above 32 bits", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2147483648]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][5] (yCount): 2147483648 is outside the signed 32-bit range"},
        {"beyond 64 bits, as written", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 99999999999999999999999]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][5] (yCount): 99999999999999999999999 is outside the signed 32-bit range"},
        {"embedded NUL", R"({"sites": [{"name": "co\u0000re", "locs": []}]})",
         "arch.json: sites[0].name: the name contains a NUL character (\\u0000)"},
        {"control character", R"({"sites": [{"name": "core\n", "locs": []}]})",
         "arch.json: sites[0].name: the name contains the control character \\u000a"},
        {"negative start", R"({"sites": [{"name": "P", "locs": [[0, 0, 1, 1, 1, 1], [3, -1, 1, 1, 1, 1]]}]})",
         "arch.json: sites[0] (\"P\").locs[1][1] (yStart): -1 is negative; architecture coordinates start at 0"},
        {"a core array reaching below row 0: the library refuses it, the summary names it",
         R"({"sites": [{"name": "P", "locs": []}, {"name": "core", "locs": [[0, 0, 1, 1, 1, 1], [0, 4, 1, -2, 1, 4]]}]})",
         "arch.json: sites[1] (\"core\").locs[1] (0, 4, 1, -2, 1, 4): the library cannot hold this location array "
         "(location array out of range)",
         "Internal Error: location array out of range in architecture file\n   core\n"
         "location array in the architecture file: (0, 4, 1, -2, 1, 4)\n"},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the "no file" case from finding an arch.json of another
        // case, and gives both outputs their old text again.
        const std::string dir = scratch();
        if (!c.text.empty())
            spill(dir + "/arch.json", c.text);
        spill(dir + "/out.svg", "an older picture");
        spill(dir + "/report.txt", "an older report");
        const outcome r = grid({"arch.json", "--svg", "out.svg", "-o", "report.txt"}, setup().in(dir));
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, std::string("vorkel-grid: ") + c.err + "\n") << c.what;
        // The report goes to a file by -o, so the library's message is the only text that may
        // appear on standard output.
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(slurp(dir + "/out.svg"), "an older picture") << c.what;
        EXPECT_EQ(slurp(dir + "/report.txt"), "an older report") << c.what;
    }
}

// No output may be the input, by whatever name: refused before any work.
TEST(VorkelGrid, TheInputIsNoOutput)
{
    struct {
        const char* what;
        // Run through sh(), so "$0" is the tool and the shell performs the redirection. In the
        // last case the tool gets no name for its input, only an open descriptor to the file it is
        // asked to overwrite.
        const char* command; // in a folder with in.json, link.json -> in.json and hard.json, a second name
        const char* err;     // after "vorkel-grid: "
    } const cases[] = {
        {"the picture", R"("$0" in.json --svg in.json)", "--svg in.json"},
        {"the report, by ./", R"("$0" in.json -o ./in.json)", "-o ./in.json"},
        {"the page, through a symlink", R"("$0" in.json --html link.json)", "--html link.json"},
        {"the picture, by a hard link", R"("$0" link.json --svg hard.json -o /dev/null)", "--svg hard.json"},
        {"standard input from the file", R"("$0" - -o in.json --json < in.json)", "-o in.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch();
        const std::string arch = slurp(here + "/tiny.json");
        spill(dir + "/in.json", arch);
        // ASSERT ends the test if a link cannot be made, as the cases that use the links would
        // then check nothing. The target is relative and resolves against the folder that holds
        // the link.
        ASSERT_EQ(::symlink("in.json", (dir + "/link.json").c_str()), 0);
        // A hard link is a second directory entry for the same file. There is no link to resolve,
        // so comparing resolved paths alone would take the two names for different files.
        ASSERT_EQ(::link((dir + "/in.json").c_str(), (dir + "/hard.json").c_str()), 0);
        const outcome r = sh(c.command, setup().in(dir));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("vorkel-grid: ") + c.err +
                             " is the input file: writing it would replace the architecture (see vorkel-grid --help)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(dir + "/in.json"), arch);
        // The listing is sorted, so the order of these names matters. Comparing the whole folder
        // also shows that the refused run left no additional file behind.
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"hard.json", "in.json", "link.json"}));
    }
}

// Standard input reads like a file, named "standard input" in messages.
TEST(VorkelGrid, StandardInputIsAnInput)
{
    const std::string arch = slurp(here + "/tiny.json");
    // run() stores this text in a file and opens it as descriptor 0, so the tool reads from a
    // regular file here and not from a pipe.
    const outcome r = grid({"-", "--json"}, setup().input(arch));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["architecture"], "standard input");
    // The closing brace is the 12th character of the input, where a value or the end of the array
    // should stand, hence position 1:12 in the message.
    const outcome bad = grid({"-"}, setup().input("{\"sites\": [}"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "vorkel-grid: standard input:1:12: invalid JSON: syntax error while parsing value - unexpected "
                       "'}'; expected '[', '{', or a literal\n");
}

// Limits end the run with status 3, name the option that raises them, and
// give way when it does.
TEST(VorkelGrid, LimitsExitThreeAndCanBeRaised)
{
    const std::string dir = scratch();
    // A single location at x 70000000 needs a column table for 0..70000000, which is 70000001
    // entries. That is over the default of 67108864 and under 128M, which is 134217728.
    spill(dir + "/far.json", R"({"sites": [{"name": "P", "locs": [[70000000, 0, 1, 1, 1, 1]]}]})");
    // P fills 6000 columns of row 0 and Q fills rows 1..5999 of column 0. Only 11999 locations
    // exist, yet their bounding matrix has 6000 x 6000 = 36000000 cells, over the default limit.
    spill(
        dir + "/wide.json",
        R"({"sites": [{"name": "P", "locs": [[0, 0, 1, 1, 6000, 1]]}, {"name": "Q", "locs": [[0, 1, 1, 1, 1, 5999]]}]})");
    spill(dir + "/fabric.json", slurp(source_dir + "/examples/fabric.json"));
    // Leading spaces are valid JSON, so the input is too long for 1K but otherwise good. The
    // raised limit of 2200 leaves 200 bytes for tiny.json; if that file outgrows this, the limit
    // in the table must grow too.
    spill(dir + "/long.json", std::string(2000, ' ') + slurp(here + "/tiny.json"));
    // One case a line, as laid out by hand.
    // clang-format off
    struct {
        const char* what;
        std::vector<std::string> args;
        // A limit that was reached gives 3, while a limit that cannot be read as a count is a
        // command line mistake and gives 2.
        int status;
        const char* err;
    } const cases[] = {
        {"a table too large", {"far.json"}, 3,
         "vorkel-grid: far.json: sites[0] (\"P\").locs[0] reaches x 70000000: the column table would need 70000001 "
         "entries, more than vorkel-grid requests (67108864; --max-table raises it)\n"},
        {"the table limit raised", {"far.json", "--max-table", "128M"}, 0, ""},
        {"a matrix too large", {"wide.json"}, 3,
         "vorkel-grid: wide.json: the placement matrix could need up to 6000 x 6000 = 36000000 cells, more than "
         "vorkel-grid requests (33554432; --max-cells raises it)\n"},
        {"the matrix limit lowered", {"fabric.json", "--max-cells", "100"}, 3,
         "vorkel-grid: fabric.json: the placement matrix could need up to 27 x 36 = 972 cells, more than "
         "vorkel-grid requests (100; --max-cells raises it)\n"},
        {"an input too long", {"long.json", "--max-input-bytes", "1K"}, 3,
         "vorkel-grid: long.json: the input is longer than 1024 bytes, the most vorkel-grid reads (--max-input-bytes "
         "raises it)\n"},
        {"the input limit raised", {"long.json", "--max-input-bytes", "2200"}, 0, ""},
        {"a limit that is no count", {"long.json", "--max-cells", "1X"}, 2,
         "vorkel-grid: --max-cells 1X: expected a positive count, optionally with K, M, G or T (powers of 1024) "
         "(see vorkel-grid --help)\n"},
    }; // clang-format on

    for (const auto& c : cases) {
        const outcome r = grid(c.args, setup().in(dir));
        EXPECT_EQ(r.status, c.status) << c.what << r.err;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// Each row is a command line that must be refused with one exact message and an empty standard
// output. The architecture itself is a good one, so the arguments alone cause the refusal.
TEST(VorkelGrid, CommandLineMistakesExitTwo)
{
    const std::string arch = "examples/fabric.json";
    // Shared by the rows that name output files, and checked after the loop: it must still be
    // empty.
    const std::string dir = scratch();
    struct {
        const char* what;
        std::vector<std::string> args;
        // A std::string, unlike in the other tables, because one row builds its message from the
        // random folder name at run time.
        std::string err;
    } const cases[] = {
        {"no architecture",
         {},
         "vorkel-grid: no architecture given (ARCH, or - for standard input) (see vorkel-grid "
         "--help)\n"},
        {"unknown option", {arch, "--bands"}, "vorkel-grid: unknown option --bands (see vorkel-grid --help)\n"},
        {"lookup without a comma",
         {arch, "--lookup", "12"},
         "vorkel-grid: --lookup 12: expected X,Y, two signed 32-bit integers (see vorkel-grid --help)\n"},
        {"lookup past 32 bits",
         {arch, "--lookup", "1,2147483648"},
         "vorkel-grid: --lookup 1,2147483648: expected X,Y, two signed 32-bit integers (see vorkel-grid --help)\n"},
        {"region of three numbers",
         {arch, "--svg", "-", "-o", "/dev/null", "--region", "1,2,3"},
         "vorkel-grid: --region 1,2,3: expected TX0,TY0,TX1,TY1, tile columns TX0 <= TX1 and rows TY0 <= TY1 from 0 "
         "(or xy:X0,Y0,X1,Y1 in architecture coordinates) (see vorkel-grid --help)\n"},
        {"region starting past the grid (one reaching past it is cut to it)",
         {arch, "--svg", "-", "-o", "/dev/null", "--region", "21,0,22,5"},
         "vorkel-grid: --region 21,0,22,5: the grid has tile columns 0..20 and rows 0..22 (see vorkel-grid --help)\n"},
        {"region of architecture coordinates without a tile",
         {arch, "--svg", "-", "-o", "/dev/null", "--region", "xy:100,0,200,60"},
         "vorkel-grid: --region xy:100,0,200,60: architecture x 100..200 holds no tile column (the grid's x 0..26, "
         "y 0..344) (see vorkel-grid --help)\n"},
        {"region without a picture",
         {arch, "--region", "0,0,1,1"},
         "vorkel-grid: --region 0,0,1,1: only the picture is drawn in part; give --svg FILE "
         "(see vorkel-grid --help)\n"},
        {"region with only the page, which shows the whole grid",
         {arch, "--html", dir + "/page.html", "--region", "0,0,1,1"},
         "vorkel-grid: --region 0,0,1,1: only the picture is drawn in part; give --svg FILE "
         "(see vorkel-grid --help)\n"},
        {"the JSON report and the picture both on standard output",
         {arch, "--json", "--svg", "-"},
         "vorkel-grid: --json without -o and --svg -: standard output carries one of them; send the other to a file "
         "(see vorkel-grid --help)\n"},
        {"the report and the page both on standard output",
         {arch, "-o", "-", "--html", "-"},
         "vorkel-grid: -o - and --html -: standard output carries one of them; send the other to a file "
         "(see vorkel-grid --help)\n"},
        {"picture and page both on standard output",
         {arch, "--svg", "-", "--html", "-", "-o", "/dev/null"},
         "vorkel-grid: --svg - and --html -: standard output carries one of them; send the other to a file "
         "(see vorkel-grid --help)\n"},
        {"picture and page on standard output by two of its names",
         {arch, "--svg", "/dev/stdout", "--html", "/proc/self/fd/1", "-o", "/dev/null"},
         "vorkel-grid: --svg /dev/stdout and --html /proc/self/fd/1: standard output carries one of them; send the "
         "other to a file (see vorkel-grid --help)\n"},
        {"report and picture on standard error",
         {arch, "-o", "/dev/stderr", "--svg", "/dev/fd/2"},
         "vorkel-grid: -o and --svg name the same file: /dev/stderr (see vorkel-grid --help)\n"},
        {"picture and page on one file",
         {arch, "--svg", "/nonexistent/grid.out", "--html", "/nonexistent/grid.out", "-o", "/dev/null"},
         "vorkel-grid: --svg and --html name the same file: /nonexistent/grid.out (see vorkel-grid --help)\n"},
        {"picture and page on one file not yet there, named two ways",
         {arch, "--svg", dir + "/grid.out", "--html", dir + "/./grid.out", "-o", "/dev/null"},
         "vorkel-grid: --svg and --html name the same file: " + dir + "/grid.out (see vorkel-grid --help)\n"},
        {"an empty name for the picture",
         {arch, "--svg", ""},
         "vorkel-grid: --svg: an empty name is no file (see vorkel-grid --help)\n"},
        {"an empty name for the page",
         {arch, "--html", ""},
         "vorkel-grid: --html: an empty name is no file (see vorkel-grid --help)\n"},
        {"an empty name for the report",
         {arch, "-o", ""},
         "vorkel-grid: --output: an empty name is no file (see vorkel-grid --help)\n"},
        {"quiet and verbose",
         {arch, "-q", "-v"},
         "vorkel-grid: -q/--quiet and -v/--verbose cannot be given together (see vorkel-grid --help)\n"},
    };
    for (const auto& c : cases) {
        const outcome r = grid(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
    }
    // A refused run must not even create its output. This would catch a page.html or grid.out left
    // by one of the rows above.
    EXPECT_EQ(entries(dir), std::vector<std::string>()) << "nothing written";

    // The version and the help's words have command_line_test.cpp.
    const outcome help = grid({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--band-rows"), std::string::npos);
    EXPECT_NE(help.out.find("  3  the tool could not finish"), std::string::npos) << "exit status documented";
}

// The library's failed requests (thrown -1) and a failed growth of the
// "RegularIO" list while cutting (std::bad_alloc) leave the tool unable to
// finish: exit 3. Only the test build of the tool takes the control.
TEST(VorkelGrid, MemoryNotObtainedExitsThree)
{
    // The tool is built like this test: where the binding is bypassed, so is its failure injection.
    VORKEL_REQUIRE_BINDING();
    struct {
        const char* what;
        const char* arch;
        // Text, as it is passed on through the environment. With "0" the first allocation already
        // fails; with "2" two succeed and the third fails, which is how the matrix case gets past
        // the tables.
        const char* granted;
        const char* err;
    } const cases[] = {
        {"x table", "tests/tools/vorkel-grid/tiny.json", "0",
         "out of memory for the grid tables or the placement matrix"},
        {"matrix", "tests/tools/vorkel-grid/tiny.json", "2",
         "out of memory for the grid tables or the placement matrix"},
        {"the cut", "examples/fabric.json", "0", "out of memory while the library cut the I/O locations"},
    };
    for (const auto& c : cases) {
        // The control works only in the test build. run() sets the variable in the child after the
        // fork, so neither the test process nor a later run sees it.
        const outcome r = run(test_build, {c.arch}, setup().with("VORKEL_GRID_FAIL_AFTER", c.granted));
        EXPECT_EQ(r.status, 3) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, std::string("vorkel-grid: ") + c.arch + ": " + c.err + "\n") << c.what;
    }
    // The same wish given as an option must be refused as a command line mistake, status 2, and
    // not end in the 3 of a failed allocation.
    const outcome shipped = grid({"tests/tools/vorkel-grid/tiny.json", "--test-fail-after", "0"});
    EXPECT_EQ(shipped.status, 2) << "the shipped tool has no test option";
}

// -v times every phase; a terminal on standard error shows the phases as
// they run and clears the line after them, -q and a file show nothing.
TEST(VorkelGrid, VerbosityAndProgress)
{
    const std::string arch = "examples/fabric.json";
    const outcome verbose = grid({arch, "--check", "-v", "-o", "/dev/null"});
    EXPECT_EQ(verbose.status, 0);
    // Only the start of each line is compared, since the times and the memory figure differ from
    // run to run.
    for (const char* phase :
         {"reading examples/fabric.json: ", "cut and build: ", "checking: ", "writing the report: ", "peak memory: "})
        EXPECT_NE(verbose.err.find(std::string("vorkel-grid: ") + phase), std::string::npos) << verbose.err;

    // With a delay of 0 the line appears at once; otherwise a quick run could end before it was
    // due. The chain returns a reference to a temporary, so the setup is copied here to outlive
    // this statement.
    const setup on_terminal = setup().terminal().with("VORKEL_GRID_PROGRESS_AFTER_MS", "0");
    const outcome shown = run(test_build, {arch, "--check", "-o", "/dev/null"}, on_terminal);
    EXPECT_EQ(shown.status, 0);
    // "\r" returns to the first column and "\033[K" erases to the end of the line, so a shorter
    // phase name leaves nothing of a longer one behind.
    EXPECT_NE(shown.err.find("\r\033[Kvorkel-grid: cut and build"), std::string::npos) << shown.err;
    // The clearing sequence is four bytes long: the carriage return, the escape character, "[" and
    // "K".
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K") << "the last line is cleared";
    // The terminal and the delay of 0 are the same as in the run before, so -q alone accounts for
    // the silence.
    const outcome quiet = run(test_build, {arch, "--check", "-q", "-o", "/dev/null"}, on_terminal);
    EXPECT_EQ(quiet.err, "");
    // The delay is 0 here too, so the missing progress line is due to standard error being a file
    // and not to the run ending early.
    const outcome to_file =
        run(test_build, {arch, "--check", "-o", "/dev/null"}, setup().with("VORKEL_GRID_PROGRESS_AFTER_MS", "0"));
    EXPECT_EQ(to_file.err, "");
}

} // namespace
