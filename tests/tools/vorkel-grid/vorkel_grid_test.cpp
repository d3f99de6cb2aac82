// End-to-end tests of vorkel-grid: the program is run as a user runs it, and
// its exit status, standard output, standard error and picture are checked.
// Golden outputs live in golden/ beside this file; run the tests with
// VORKEL_UPDATE_GOLDEN=1 to rewrite them after an intended change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "memory_probe.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string tool = VORKEL_GRID_EXE;
const std::string source_dir = VORKEL_SOURCE_DIR;
const std::string here = source_dir + "/tests/tools/vorkel-grid";

struct outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spill(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A fresh directory for one test's files.
std::string scratch()
{
    std::string pattern = ::testing::TempDir() + "vorkel-grid-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp failed";
    return pattern;
}

// Runs `program args...` in `cwd`, with standard output and error captured.
outcome run(const std::string& program, const std::vector<std::string>& args, const std::string& cwd)
{
    const std::string dir = scratch();
    const std::string out_path = dir + "/stdout", err_path = dir + "/stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out_path), slurp(err_path)};
}

outcome grid(const std::vector<std::string>& args, const std::string& cwd = source_dir)
{
    return run(tool, args, cwd);
}

void expect_golden(const std::string& name, const std::string& actual)
{
    const std::string path = here + "/golden/" + name;
    if (std::getenv("VORKEL_UPDATE_GOLDEN") != nullptr)
        spill(path, actual);
    EXPECT_EQ(actual, slurp(path)) << "golden " << path;
}

// The picture parses as XML and renders to a PNG.
void expect_good_svg(const std::string& svg)
{
    ASSERT_TRUE(exists(svg)) << svg;
    if (std::string(XMLLINT).empty() || std::string(RSVG_CONVERT).empty())
        GTEST_SKIP() << "xmllint or rsvg-convert not installed (libxml2-utils, librsvg2-bin)";
    const outcome xml = run(XMLLINT, {"--noout", svg}, "/");
    EXPECT_EQ(xml.status, 0) << xml.err;
    const std::string png = svg + ".png";
    const outcome render = run(RSVG_CONVERT, {svg, "-o", png}, "/");
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(VorkelGrid, SummariesMatchTheirGoldens)
{
    struct {
        const char* what;
        std::vector<std::string> args;
        const char* golden;
        int status;
    } const cases[] = {
        {"the example, with lookups and the check",
         {"examples/fabric.json", "--check", "--lookup", "2,56", "--lookup", "0,160", "--lookup", "15,0", "--lookup",
          "1,1", "--lookup", "40,3"},
         "fabric.txt", 0},
        {"the example with banded rows: GlobalMUX dropped, rows merged",
         {"examples/fabric.json", "--band-rows", "--check", "--lookup", "22,68"}, "fabric-band-rows.txt", 0},
        {"the overlapping example: the library's message first, then the located clash",
         {"examples/fabric-overlap.json", "--check", "--lookup", "9,56"}, "fabric-overlap.txt", 1},
        {"every coordinate its own line, x 1 with x 0",
         {"tests/tools/vorkel-grid/tiny.json", "--keep-empty-lines", "--merge-first-columns"}, "tiny-keep-merge.txt", 0},
    };
    for (const auto& c : cases) {
        const outcome r = grid(c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        expect_golden(c.golden, r.out);
    }
}

TEST(VorkelGrid, JsonReportMatchesItsGolden)
{
    const outcome r = grid({"tests/tools/vorkel-grid/tiny.json", "--json", "--check", "--lookup", "2,1", "--lookup",
                            "9,9"});
    EXPECT_EQ(r.status, 0);
    expect_golden("tiny.json.txt", r.out);
}

// The report alone is on standard output, also on an overlap, and it agrees
// with itself: every occupied cell is where the tables put its location.
TEST(VorkelGrid, JsonReportIsConsistentOnBothExamples)
{
    for (const char* arch : {"examples/fabric.json", "examples/fabric-overlap.json"}) {
        const outcome r = grid({arch, "--json"});
        const nlohmann::json j = nlohmann::json::parse(r.out);
        const bool overlap = j["outcome"] == "overlap";
        EXPECT_EQ(r.status, overlap ? 1 : 0) << arch;
        EXPECT_EQ(r.err, j["diagnostics"].get<std::string>()) << arch << ": the library's text goes to stderr";
        EXPECT_EQ(overlap, j["diagnostics"].get<std::string>().rfind("Internal Error: overlapping tiles", 0) == 0);

        const auto& xt = j["xToTileX"];
        const auto& yt = j["yToTileY"];
        EXPECT_EQ(xt.size(), j["bounds"]["maxX"].get<std::size_t>() + 1) << arch;
        std::map<int, int> held;
        for (const auto& cell : j["occupied"]) {
            const int x = cell["loc"][0], y = cell["loc"][1];
            EXPECT_EQ(cell["tile"][0], xt[static_cast<std::size_t>(x)]) << arch << " " << cell;
            EXPECT_EQ(cell["tile"][1], yt[static_cast<std::size_t>(y)]) << arch << " " << cell;
            ++held[cell["site"].get<int>()];
        }
        for (std::size_t i = 0; i < j["sites"].size(); ++i)
            EXPECT_EQ(j["sites"][i]["tiles"], held[static_cast<int>(i)]) << arch << " site " << i;
    }
}

TEST(VorkelGrid, BadInputExitsTwoAndTouchesNoPicture)
{
    struct {
        const char* what;
        std::string text;       // the architecture file, or "" for none at all
        const char* err;        // after "vorkel-grid: "
        const char* out = "";   // the library's own message, when it is the one that refuses
    } const cases[] = {
        {"no file", "", "arch.json: cannot read: No such file or directory"},
        {"invalid JSON, with line and column", "{\"sites\": [\n  {\"name\": \"core\",, \"locs\": []}\n]}",
         "arch.json:2:19: invalid JSON: syntax error while parsing object key - unexpected ','; expected string literal"},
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
        {"a text", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, "2", 2]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][4] (xCount): expected an integer, found a string"},
        {"above 32 bits", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2147483648]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][5] (yCount): 2147483648 is outside the signed 32-bit range"},
        {"below 32 bits", R"({"sites": [{"name": "core", "locs": [[0, 0, -2147483649, 1, 2, 2]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][2] (xStep): -2147483649 is outside the signed 32-bit range"},
        {"beyond 64 bits", R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 99999999999999999999]]}]})",
         "arch.json: sites[0] (\"core\").locs[0][5] (yCount): 1e+20 is outside the signed 32-bit range"},
        {"embedded NUL", R"({"sites": [{"name": "co\u0000re", "locs": []}]})",
         "arch.json: sites[0].name: the name contains a NUL character (\\u0000)"},
        {"control character", R"({"sites": [{"name": "core\n", "locs": []}]})",
         "arch.json: sites[0].name: the name contains the control character \\u000a"},
        {"negative start", R"({"sites": [{"name": "P", "locs": [[0, 0, 1, 1, 1, 1], [3, -1, 1, 1, 1, 1]]}]})",
         "arch.json: sites[0] (\"P\").locs[1][1] (yStart): -1 is negative; architecture coordinates start at 0"},
        {"a table too large to request", R"({"sites": [{"name": "P", "locs": [[2147483647, 0, 1, 1, 1, 1]]}]})",
         "arch.json: sites[0] (\"P\").locs[0] reaches x 2147483647: the column table would need 2147483648 "
         "entries, more than vorkel-grid requests (67108864)"},
        {"a matrix too large to request",
         R"({"sites": [{"name": "P", "locs": [[0, 0, 1, 1, 6000, 1]]}, {"name": "Q", "locs": [[0, 1, 1, 1, 1, 5999]]}]})",
         "arch.json: the placement matrix could need up to 6000 x 6000 = 36000000 cells, more than vorkel-grid "
         "requests (33554432)"},
        {"a core array reaching below row 0: the library refuses it",
         R"({"sites": [{"name": "core", "locs": [[0, 4, 1, -2, 1, 4]]}]})",
         "arch.json: the library cannot hold a location array of this architecture (its message names the array)",
         "Internal Error: location array out of range in architecture file\n   core\n"
         "location array in the architecture file: (0, 4, 1, -2, 1, 4)\n"},
    };
    for (const auto& c : cases) {
        const std::string dir = scratch();
        if (!c.text.empty())
            spill(dir + "/arch.json", c.text);
        spill(dir + "/out.svg", "an older picture");
        const outcome r = grid({"arch.json", "--svg", "out.svg"}, dir);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, std::string("vorkel-grid: ") + c.err + "\n") << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(slurp(dir + "/out.svg"), "an older picture") << c.what;
        EXPECT_FALSE(exists(dir + "/out.svg.partial")) << c.what;
    }
}

TEST(VorkelGrid, CommandLineMistakesExitTwo)
{
    const std::string arch = "examples/fabric.json";
    struct {
        const char* what;
        std::vector<std::string> args;
        const char* err_starts;
    } const cases[] = {
        {"no architecture", {}, "ARCH.json is required"},
        {"unknown option", {arch, "--bands"}, "The following argument was not expected: --bands"},
        {"lookup without a comma", {arch, "--lookup", "12"}, "vorkel-grid: --lookup 12: expected X,Y"},
        {"lookup past 32 bits", {arch, "--lookup", "1,2147483648"}, "vorkel-grid: --lookup 1,2147483648: expected X,Y"},
        {"picture in a missing folder", {arch, "--svg", "no/such/dir/out.svg"},
         "vorkel-grid: no/such/dir/out.svg: cannot write the picture: No such file or directory"},
    };
    for (const auto& c : cases) {
        const outcome r = grid(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err.rfind(c.err_starts, 0), 0u) << c.what << ": " << r.err;
    }

    const outcome version = grid({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vorkel-grid ") + VORKEL_VERSION +
                               " (library record: vorkel, \"\", \"0\", 0 0 0 0 0)\n");
    const outcome help = grid({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--band-rows"), std::string::npos);
}

// The library's failed requests (thrown -1) and a failed growth of the
// "RegularIO" list while cutting (std::bad_alloc) are bad input too: exit 2.
TEST(VorkelGrid, MemoryNotObtainedExitsTwo)
{
    // The tool is built like this test: where the binding is bypassed, so is its failure injection.
    VORKEL_REQUIRE_BINDING();
    struct {
        const char* what;
        const char* arch;
        const char* granted;
        const char* err;
    } const cases[] = {
        {"x table", "tests/tools/vorkel-grid/tiny.json", "0",
         "memory for the grid tables or the placement matrix was not obtained"},
        {"matrix", "tests/tools/vorkel-grid/tiny.json", "2",
         "memory for the grid tables or the placement matrix was not obtained"},
        {"the cut", "examples/fabric.json", "0", "out of memory while the library cut the I/O locations"},
    };
    for (const auto& c : cases) {
        const outcome r = grid({c.arch, "--test-fail-after", c.granted});
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, std::string("vorkel-grid: ") + c.arch + ": " + c.err + "\n") << c.what;
    }
}

TEST(VorkelGrid, OverlapExitsOneAndStillDrawsIt)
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
    EXPECT_NE(picture.find(">tile (8, 1): memoryDmux (9, 56) on core (9, 56)</text>"), std::string::npos);
}

TEST(VorkelGrid, PicturesAreWellFormedAndRender)
{
    const std::string dir = scratch();
    struct {
        const char* what;
        std::vector<std::string> args;
    } const cases[] = {
        {"example", {"examples/fabric.json"}},
        {"example, banded", {"examples/fabric.json", "--band-rows"}},
        {"names that need escaping", {"tests/tools/vorkel-grid/names.json"}},
        {"no tile at all", {"tests/tools/vorkel-grid/empty.json"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string svg = dir + "/" + std::to_string(n++) + ".svg";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--svg", svg});
        const outcome r = grid(args);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        SCOPED_TRACE(c.what);
        expect_good_svg(svg);
    }
}

// 3000 x 3000 tiles: core columns, a memory column every 50 tiles, global
// muxes between them and an I/O ring. The picture folds it into blocks and
// stays small.
TEST(VorkelGrid, ALargeGridGivesASmallPicture)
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
    const outcome r = grid({"large.json", "--svg", "large.svg"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("tiles: 3000 columns x 3000 rows = 9000000 matrix cells"), std::string::npos);
    EXPECT_NE(r.out.find("one square per block of 25 x 25 tiles"), std::string::npos) << r.out;
    const std::string picture = slurp(dir + "/large.svg");
    EXPECT_LT(picture.size(), 2u << 20) << "bytes";
    expect_good_svg(dir + "/large.svg");
}

} // namespace
