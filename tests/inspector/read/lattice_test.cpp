// The Lattice device databases: every part in fixtures/lattice (compressed
// copies of the published files, unpacked into a temporary folder) is read,
// its counts match the reference table and a second, plain count of the JSON
// itself, it builds without overlap, the library's I/O cut takes out exactly
// the primary-clock pins, and --write-arch reads back the same. Broken files
// name the file, the key and the value.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "grid/grid_build.h"
#include "read/json_writer.h"
#include "read/oxide_reader.h"
#include "read/read_architecture.h"
#include "read/trellis_reader.h"
#include "tool_runner.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::import;
using vorkel::test::scratch;
using vorkel::test::slurp;
using vorkel::test::source_dir;
using vorkel::test::spill;
using json = nlohmann::json;
using point_set = std::set<std::pair<int, int>>;

// The fixtures unpacked (xz, from xz-utils) into one folder for the run, a
// part's files and its database's devices.json when a test first asks for
// them: each test runs in a process of its own.
const std::string& databases()
{
    static const std::string dir = scratch();
    // Some megabytes unpacked: removed again when the run ends.
    static const bool removed_at_exit = [] {
        return std::atexit([] { [[maybe_unused]] const int rc = std::system(("rm -rf '" + dir + "'").c_str()); }) == 0;
    }();
    (void)removed_at_exit;
    return dir;
}

void unpack(const std::string& file)
{
    const std::string to = databases() + "/" + file;
    const std::string command = "mkdir -p \"$(dirname '" + to + "')\" && xz -dc '" + source_dir +
                                "/tests/inspector/read/fixtures/lattice/" + file + ".xz' > '" + to + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "could not unpack " << file << " (is xz-utils installed?)";
}

// The folder of a part ("trellis/ECP5/LFE5U-25F"), unpacked.
std::string part_dir(const std::string& folder)
{
    static std::set<std::string> done;
    const std::string database = folder.substr(0, folder.find('/'));
    if (done.insert(database).second)
        unpack(database + "/devices.json");
    if (done.insert(folder).second)
        for (const char* f : {"/tilegrid.json", "/iodb.json"})
            unpack(folder + f);
    return databases() + "/" + folder;
}

point_set expand(const std::vector<siteLoc>& arrays)
{
    point_set out;
    for (const siteLoc& a : arrays)
        for (int i = 0; i < a.xCount; ++i)
            for (int j = 0; j < a.yCount; ++j)
                out.insert({a.xStart + i * a.xStep, a.yStart + j * a.yStep});
    return out;
}

std::int64_t count(const std::vector<siteLoc>& arrays)
{
    std::int64_t n = 0;
    for (const siteLoc& a : arrays)
        n += std::int64_t{a.xCount} * a.yCount;
    return n;
}

const site_description* site(const imported_arch& a, const std::string& name)
{
    for (const site_description& s : a.arch.sites)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The counts of the reference table.
struct counts {
    std::int64_t tiles, logic, ram, dsp, pins, clocks;
    bool operator==(const counts& o) const
    {
        return std::tie(tiles, logic, ram, dsp, pins, clocks) ==
               std::tie(o.tiles, o.logic, o.ram, o.dsp, o.pins, o.clocks);
    }
};

std::ostream& operator<<(std::ostream& out, const counts& c)
{
    return out << "tiles " << c.tiles << ", logic " << c.logic << ", RAM " << c.ram << ", DSP " << c.dsp << ", pins "
               << c.pins << ", clocks " << c.clocks;
}

// Runs of neighbouring numbers in a set.
std::int64_t runs(const std::set<int>& rows)
{
    std::int64_t n = 0;
    int last = -2;
    for (const int r : rows) {
        n += r != last + 1;
        last = r;
    }
    return n;
}

// The counts straight from the files, by a plain reading of the whole JSON:
// a RAM or multiplier block is a site name and pos_col listed in a run of
// neighbouring tile rows (the 25F's EBR_CMUX tiles list two EBRs again).
counts trellis_counts(const std::string& folder)
{
    const json grid = json::parse(slurp(folder + "/tilegrid.json"));
    const json io = json::parse(slurp(folder + "/iodb.json"));
    counts c{static_cast<std::int64_t>(grid.size()), 0, 0, 0, 0, 0};
    const std::regex rc("R([0-9]+)C[0-9]+$"), side("^P[LR]([0-9]+)$"), ebr("EBR[0-9]*"), mult18("MULT18_[0-9]+");
    std::map<std::pair<std::string, std::string>, std::set<int>> ram, mult;
    for (const auto& [key, tile] : grid.items()) {
        const std::string type = tile["type"];
        c.logic += type == "PLC2" || type == "PLC" || type == "FPLC";
        const std::string name = key.substr(0, key.find(':'));
        std::smatch m;
        if (!std::regex_search(name, m, rc) && !std::regex_search(name, m, side))
            continue;
        for (const json& s : tile["sites"]) {
            const std::string n = s["name"];
            if (n.rfind("EBR", 0) == 0 && std::regex_match(n, ebr))
                ram[{n, s["pos_col"]}].insert(std::stoi(m[1]));
            if (n.rfind("MULT18_", 0) == 0 && std::regex_match(n, mult18))
                mult[{n, s["pos_col"]}].insert(std::stoi(m[1]));
        }
    }
    for (const auto& [k, rows] : ram)
        c.ram += runs(rows);
    for (const auto& [k, rows] : mult)
        c.dsp += runs(rows);
    std::set<std::pair<int, int>> pins, clocks;
    for (const json& p : io["pio_metadata"]) {
        const std::pair<int, int> at{p["row"].get<int>(), p["col"].get<int>()};
        pins.insert(at);
        if (p.value("function", std::string()).rfind("PCLK", 0) == 0)
            clocks.insert(at);
    }
    c.pins = static_cast<std::int64_t>(pins.size());
    c.clocks = static_cast<std::int64_t>(clocks.size());
    return c;
}

// The same for Nexus: EBR tiles pair with their right-hand neighbour, DSP
// tiles make one block per run in a row; pads on no side stand nowhere.
counts oxide_counts(const std::string& folder)
{
    const json grid = json::parse(slurp(folder + "/tilegrid.json"))["tiles"];
    const json io = json::parse(slurp(folder + "/iodb.json"));
    counts c{static_cast<std::int64_t>(grid.size()), 0, 0, 0, 0, 0};
    std::map<int, std::set<int>> ebr, dsp;
    for (const auto& [key, tile] : grid.items()) {
        const std::string type = tile["tiletype"];
        c.logic += type == "PLC";
        if (type.rfind("EBR_", 0) == 0)
            ebr[tile["y"]].insert(tile["x"].get<int>());
        if (type.rfind("DSP_", 0) == 0)
            dsp[tile["y"]].insert(tile["x"].get<int>());
    }
    for (const auto& [y, xs] : ebr)
        for (auto it = xs.begin(); it != xs.end(); ++c.ram) {
            const int x = *it++;
            if (it != xs.end() && *it == x + 1)
                ++it;
        }
    for (const auto& [y, xs] : dsp)
        c.dsp += runs(xs);
    std::set<std::pair<std::string, int>> pins, clocks;
    for (const json& p : io["pads"]) {
        if (p["side"] == "")
            continue;
        const std::pair<std::string, int> at{p["side"].get<std::string>(), p["offset"].get<int>()};
        pins.insert(at);
        for (const json& f : p["func"])
            if (f.get<std::string>().rfind("PCLK", 0) == 0)
                clocks.insert(at);
    }
    c.pins = static_cast<std::int64_t>(pins.size());
    c.clocks = static_cast<std::int64_t>(clocks.size());
    return c;
}

struct part {
    const char* folder;
    counts table;
    block_size ram_block, dsp_block;
};

// The reference table. The Nexus RAM and DSP counts are this reader's (84
// EBR blocks and 14 DSP blocks of four 18 x 18 multipliers on the 40, 24 and
// 6 on the 17, as the family's data sheet counts them); its pin positions
// leave out the pads on no side, which a count of distinct side and offset
// pairs would give as one position more.
const part parts[] = {
    {"trellis/ECP5/LFE5U-25F", {4312, 3036, 56, 28, 67, 8}, {2, 1}, {1, 1}},
    {"trellis/MachXO/LCMXO256", {70, 32, 0, 0, 24, 2}, {1, 1}, {1, 1}},
    {"trellis/MachXO/LCMXO1200", {221, 150, 1, 0, 50, 3}, {1, 7}, {1, 1}},
    {"trellis/MachXO2/LCMXO2-256", {88, 32, 0, 0, 16, 6}, {1, 1}, {1, 1}},
    {"trellis/MachXO2/LCMXO2-1200", {322, 160, 7, 0, 28, 7}, {3, 1}, {1, 1}},
    {"trellis/MachXO2/LCMXO2-7000", {1260, 858, 26, 0, 84, 7}, {3, 1}, {1, 1}},
    {"trellis/MachXO3D/LCMXO3D-4300", {792, 540, 10, 0, 70, 7}, {3, 1}, {1, 1}},
    {"oxide/LIFCL/LIFCL-17", {2560, 1728, 24, 6, 36, 16}, {2, 1}, {11, 1}},
    {"oxide/LIFCL/LIFCL-40", {5704, 4032, 84, 14, 93, 26}, {2, 1}, {11, 1}},
};

class null_buffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

class LatticeParts : public ::testing::TestWithParam<part> {
protected:
    void SetUp() override
    {
        folder = part_dir(GetParam().folder);
        oxide = std::string(GetParam().folder).rfind("oxide", 0) == 0;
        read_request r;
        r.path = folder;
        a = read_architecture(r);
    }
    std::string folder;
    bool oxide = false;
    imported_arch a;
};

TEST_P(LatticeParts, CountsMatchTheTableAndTheFiles)
{
    const part& p = GetParam();
    const counts files = oxide ? oxide_counts(folder) : trellis_counts(folder);
    EXPECT_EQ(files, p.table) << "the files' own counts";
    const char* names[] = {"RegularIO", "GlobalIO", "core", "memoryDmux", "dsp"};
    ASSERT_EQ(a.arch.sites.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a.arch.sites[i].name, names[i]);
        EXPECT_EQ(count(a.arch.sites[i].locs), static_cast<std::int64_t>(expand(a.arch.sites[i].locs).size()))
            << names[i] << ": a location covered twice";
    }
    const counts read{p.table.tiles,
                      count(site(a, "core")->locs),
                      count(site(a, "memoryDmux")->locs),
                      count(site(a, "dsp")->locs),
                      count(site(a, "RegularIO")->locs),
                      count(site(a, "GlobalIO")->locs)};
    EXPECT_EQ(read, p.table);
    EXPECT_TRUE(site(a, "memoryDmux")->block == p.ram_block)
        << site(a, "memoryDmux")->block.width << "x" << site(a, "memoryDmux")->block.height;
    EXPECT_TRUE(site(a, "dsp")->block == p.dsp_block);
    // A handful of arrays: logic broken only by the RAM and DSP rows.
    EXPECT_LE(site(a, "core")->locs.size(), 6u);
    EXPECT_LE(site(a, "memoryDmux")->locs.size(), 14u);
    EXPECT_TRUE(a.warnings.size() <= 1) << a.warnings[0];
}

TEST_P(LatticeParts, BuildsWithoutOverlapAndTheCutTakesTheClockPins)
{
    null_buffer quiet;
    const grid_build run(a.arch, {}, &quiet);
    EXPECT_FALSE(run.overlap_found()) << run.diagnostics();
    point_set remaining = expand(a.arch.sites[0].locs);
    for (const auto& q : expand(a.arch.sites[1].locs))
        EXPECT_EQ(remaining.erase(q), 1u) << "a clock pin that is no pin";
    EXPECT_EQ(expand(run.view().site_at(0).locs), remaining);
}

TEST_P(LatticeParts, WriteArchReadsBackTheSame)
{
    std::ostringstream out;
    write_arch_json(out, a.arch);
    const arch_description back = read_arch_text("back.json", out.str());
    ASSERT_EQ(back.sites.size(), a.arch.sites.size());
    for (std::size_t i = 0; i < back.sites.size(); ++i) {
        EXPECT_EQ(back.sites[i].name, a.arch.sites[i].name);
        EXPECT_EQ(expand(back.sites[i].locs), expand(a.arch.sites[i].locs));
        EXPECT_EQ(back.sites[i].locs.size(), a.arch.sites[i].locs.size());
        EXPECT_TRUE(back.sites[i].block == a.arch.sites[i].block);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, LatticeParts, ::testing::ValuesIn(parts), [](const auto& param) {
    std::string name = param.param.folder;
    name = name.substr(name.rfind('/') + 1);
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

imported_arch read_part(const std::string& folder, bool extra = false)
{
    read_request r;
    r.path = part_dir(folder);
    r.icebox.extra_cells = extra;
    return read_architecture(r);
}

// Where the database's rules put things: x the tile's column, y the rows
// below the top row; the MachXO pins shifted onto the tile names; the Nexus
// RAM and DSP in the routing row above their tiles.
TEST(Lattice, PlacesByTheDatabasesRules)
{
    // clang-format off
    struct { const char* part; const char* what; const char* type; int x, y; } cases[] = {
        {"trellis/ECP5/LFE5U-25F", "R2C2, the first logic tile", "core", 2, 48},
        {"trellis/ECP5/LFE5U-25F", "EBR0 of row 25 at column 4", "memoryDmux", 4, 25},
        {"trellis/ECP5/LFE5U-25F", "EBR0 of row 37 (the CMUX tile at C33 roots EBR0 at 33)", "memoryDmux", 33, 13},
        {"trellis/ECP5/LFE5U-25F", "MULT18_1 of row 13 at column 5", "dsp", 5, 37},
        {"trellis/ECP5/LFE5U-25F", "the pins at row 23 on the left hold PCLKT7_1", "GlobalIO", 0, 27},
        {"trellis/MachXO/LCMXO1200", "the one EBR, in column 0 from row 15 up to row 9", "memoryDmux", 0, 2},
        {"trellis/MachXO/LCMXO1200", "PCLKT4_0 at iodb row 16, column 6: tile R17C7", "GlobalIO", 7, 0},
        {"trellis/MachXO2/LCMXO2-1200", "PB9 holds the pin iodb gives at column 8", "GlobalIO", 9, 0},
        {"trellis/MachXO2/LCMXO2-1200", "the EBR_R6C1 block", "memoryDmux", 1, 6},
        {"oxide/LIFCL/LIFCL-40", "EBR_1 at x 3, y 11, drawn in row 10", "memoryDmux", 3, 46},
        {"oxide/LIFCL/LIFCL-40", "DSP_L_0 at x 2, y 20, drawn in row 19", "dsp", 2, 37},
        {"oxide/LIFCL/LIFCL-40", "the pad L offset 3", "RegularIO", 0, 53},
    };
    // clang-format on
    std::map<std::string, imported_arch> read;
    for (const auto& c : cases) {
        if (read.count(c.part) == 0)
            read[c.part] = read_part(c.part);
        const imported_arch& a = read[c.part];
        EXPECT_EQ(expand(site(a, c.type)->locs).count({c.x, c.y}), 1u) << c.part << ": " << c.what;
    }
}

TEST(Lattice, ExtraCellsAddTheOtherSiteKinds)
{
    const imported_arch ecp5 = read_part("trellis/ECP5/LFE5U-25F", true);
    ASSERT_NE(site(ecp5, "PLL"), nullptr);
    EXPECT_EQ(count(site(ecp5, "PLL")->locs), 2); // two PLL sites, each at its first tile
    // One PLL listed under four edge tiles with four pos_row values.
    const imported_arch xo = read_part("trellis/MachXO/LCMXO1200", true);
    ASSERT_NE(site(xo, "PLL"), nullptr);
    EXPECT_EQ(expand(site(xo, "PLL")->locs), (point_set{{1, 4}}));
    ASSERT_NE(site(ecp5, "DCC"), nullptr);
    EXPECT_EQ(site(ecp5, "SLICE"), nullptr); // what has a site type of its own stays out
    EXPECT_EQ(site(ecp5, "EBR"), nullptr);
    const imported_arch nexus = read_part("oxide/LIFCL/LIFCL-40", true);
    ASSERT_NE(site(nexus, "LRAM"), nullptr);
    EXPECT_EQ(count(site(nexus, "LRAM")->locs), 2);
    // The MachXO2 clock tiles (CENTER*) stand nowhere: their sites are told of.
    const imported_arch xo2 = read_part("trellis/MachXO2/LCMXO2-1200", true);
    ASSERT_FALSE(xo2.warnings.empty());
    EXPECT_NE(xo2.warnings.back().find("no place on the grid"), std::string::npos) << xo2.warnings.back();
}

// A tilegrid with nothing beside it: the grid without I/O, and why.
TEST(Lattice, ATilegridAloneHasNoIoAndSaysWhy)
{
    const std::string dir = scratch();
    spill(dir + "/tilegrid.json", slurp(part_dir("trellis/MachXO2/LCMXO2-1200") + "/tilegrid.json"));
    const std::string text = slurp(dir + "/tilegrid.json");
    for (const bool beside : {false, true}) {
        const imported_arch a = read_trellis({beside ? dir + "/tilegrid.json" : "standard input", text, beside});
        ASSERT_EQ(a.arch.sites.size(), 3u);
        EXPECT_EQ(a.arch.sites[0].name, "core");
        std::string all;
        for (const std::string& w : a.warnings)
            all += w + "\n";
        EXPECT_NE(all.find("no I/O site types (the pins' places are in the part's iodb.json"), std::string::npos)
            << all;
        EXPECT_NE(all.find("the device's size is taken from its tiles"), std::string::npos) << all;
    }
}

std::string message(bool oxide, const std::string& text, const std::string& folder = {})
{
    try {
        const lattice_input in{folder.empty() ? "broken.json" : folder + "/tilegrid.json", text, !folder.empty()};
        oxide ? read_oxide(in) : read_trellis(in);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(Lattice, BrokenFilesNameTheFileTheKeyAndTheValue)
{
    const std::string site = R"({"name": "EBR0", "pos_row": "1", "pos_col": "2"})";
    // clang-format off
    struct { const char* what; bool oxide; std::string text; const char* expected; } cases[] = {
        {"an array", false, "[1]", "broken.json: top level: expected an object of tiles"},
        {"a key with no type", false, R"({"R1C1": {}})", "broken.json: top level: key \"R1C1\": expected a tile \"NAME:TYPE\""},
        {"a tile no object", false, R"({"R1C1:PLC": 3})", "broken.json: \"R1C1:PLC\": expected an object {\"type\": ..., \"sites\": [...]}, found the number 3"},
        {"no type", false, R"({"R1C1:PLC": {"sites": []}})", "broken.json: \"R1C1:PLC\": missing \"type\""},
        {"type no string", false, R"({"R1C1:PLC": {"type": 5}})", "\"R1C1:PLC\".type: expected a string, found the number 5"},
        {"sites no array", false, R"({"R1C1:PLC": {"type": "PLC", "sites": {}}})", "\"R1C1:PLC\".sites: expected an array of sites, found an object"},
        {"a place no number", false, R"({"R1C1:PLC": {"type": "PLC", "sites": [)" + site + R"(, {"name": "EBR1", "pos_row": "x1", "pos_col": "1"}]}})",
         "\"R1C1:PLC\".sites[1].pos_row: expected an integer, found \"x1\""},
        {"a site without its column", false, R"({"R1C1:PLC": {"type": "PLC", "sites": [{"name": "EBR0", "pos_row": "1"}]}})", "\"R1C1:PLC\".sites[0]: missing \"pos_col\""},
        {"invalid JSON", false, R"({"R1C1:PLC": {"type": )", "broken.json:1:23: invalid JSON"},
        {"other keys pass", false, R"({"R1C1:PLC": {"type": "PLC", "cols": [1, {"a": null}], "sites": []}})", "(accepted)"},
        {"no tiles", true, R"({"other": 1})", "broken.json: top level: missing \"tiles\""},
        {"tiles no object", true, R"({"tiles": 3})", "broken.json: tiles: expected an object of tiles"},
        {"no y", true, R"({"tiles": {"R1C1:PLC": {"tiletype": "PLC", "x": 1}}})", "tiles.\"R1C1:PLC\": missing \"y\""},
        {"a negative x", true, R"({"tiles": {"R1C1:PLC": {"tiletype": "PLC", "x": -1, "y": 0}}})", "tiles.\"R1C1:PLC\".x: -1 is outside 0..16777216"},
        {"x a string", true, R"({"tiles": {"R1C1:PLC": {"tiletype": "PLC", "x": "1", "y": 0}}})", "tiles.\"R1C1:PLC\".x: expected an integer, found the string \"1\""},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NE(message(c.oxide, c.text).find(c.expected), std::string::npos)
            << c.what << ": " << message(c.oxide, c.text);
}

// A site kind shown with extra cells becomes a site type: its name follows the
// JSON reader's rule, so that what --write-arch writes reads back.
TEST(Lattice, AnExtraSiteKindsNameFollowsTheNameRule)
{
    const std::string text = "{\"R1C1:PLC\": {\"type\": \"PLC\", \"sites\": [{\"name\": \"PL\\u007fL0\", "
                             "\"pos_row\": \"1\", \"pos_col\": \"1\"}]}}";
    const lattice_input in{"bad.json", text, false};
    EXPECT_NO_THROW(read_trellis(in)) << "without extra cells the name is not used";
    try {
        read_trellis(in, lattice_options{true});
        ADD_FAILURE() << "a kind named with a control character was taken";
    } catch (const input_error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json: the site \"PL\u007fL0\": the name of its kind: the name contains "
                                             "the control character \\u007f"),
                  std::string::npos)
            << e.what();
    }
}

// The part's other files are checked as the tilegrid is, and read within the limit.
TEST(Lattice, BrokenPartFilesNameTheirPlace)
{
    const std::string grid = R"({"R2C2:PLC": {"type": "PLC", "sites": []}})";
    const std::string nexus = R"({"tiles": {"R2C2:PLC": {"tiletype": "PLC", "x": 2, "y": 2}}})";
    const std::string devices = R"({"families": {"F": {"devices": {"P": {"max_row": 5, "max_col": 5}}}}})";
    // clang-format off
    struct { const char* what; bool oxide; std::string grid, iodb, devices, expected; } cases[] = {
        {"a row no integer", false, grid, R"({"pio_metadata": [{"row": "a", "col": 0}]})", devices, "iodb.json: pio_metadata[0].row: expected an integer, found the string \"a\""},
        {"a pin below the last row", false, grid, R"({"pio_metadata": [{"row": 6, "col": 0}]})", devices, "iodb.json: pio_metadata[0]: row 6, column 0 lies outside the device's rows 0..5"},
        {"no pio_metadata", false, grid, R"({"packages": {}})", devices, "iodb.json: top level: missing \"pio_metadata\""},
        {"a tile below the last row", false, R"({"R9C2:PLC": {"type": "PLC", "sites": []}})", R"({"pio_metadata": []})", devices, "tilegrid.json: \"R9C2:PLC\": row 9, column 2 lies outside"},
        {"devices.json without max_col", false, grid, R"({"pio_metadata": []})", R"({"families": {"F": {"devices": {"P": {"max_row": 5}}}}})", "devices.json: families...devices.\"P\": missing \"max_col\""},
        {"a side of no kind", true, nexus, R"({"pads": [{"side": "Q", "offset": 1, "func": []}]})", devices, "iodb.json: pads[0].side: expected \"L\", \"R\", \"T\", \"B\" or \"\", found \"Q\""},
        {"an offset past the side", true, nexus, R"({"pads": [{"side": "L", "offset": 9, "func": []}]})", devices, "iodb.json: pads[0].offset: 9 lies outside side L's 0..5"},
        {"func no list", true, nexus, R"({"pads": [{"side": "L", "offset": 1, "func": "PCLK"}]})", devices, "iodb.json: pads[0].func: expected an array of strings"},
        {"a good one", true, nexus, R"({"pads": [{"side": "T", "offset": 1, "func": ["PCLKT0_0"]}]})", devices, "(accepted)"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string dir = scratch();
        ASSERT_EQ(std::system(("mkdir -p " + dir + "/db/F/P").c_str()), 0);
        spill(dir + "/db/devices.json", c.devices);
        spill(dir + "/db/F/P/iodb.json", c.iodb);
        EXPECT_NE(message(c.oxide, c.grid, dir + "/db/F/P").find(c.expected), std::string::npos)
            << c.what << ": " << message(c.oxide, c.grid, dir + "/db/F/P");
    }
    // A part file past the input limit is a limit, as the tilegrid would be.
    const std::string dir = scratch();
    spill(dir + "/iodb.json", std::string(200, ' ') + "{}");
    EXPECT_THROW(read_trellis({dir + "/tilegrid.json", grid, true, 100}), limit_error);
}

TEST(Lattice, TellsTheTilegridsApart)
{
    // clang-format off
    struct { const char* text; lattice_kind kind; } cases[] = {
        {"{\n    \"CIB_R10C1:CIB_LR\": {\n", lattice_kind::trellis},
        {"\xEF\xBB\xBF{\"R1C1:PLC\":{", lattice_kind::trellis},
        {"{\n    \"tiles\": {\n        \"CIB_R0C0:MIB_CNR_32_FD\": {", lattice_kind::oxide},
        {"{\"sites\": []}", lattice_kind::none},
        {"{\"R1C1:PLC\": 3}", lattice_kind::none},
        {"{\"tiles\": {\"plain\": {}}}", lattice_kind::none},
        {"{\"a b:c\": {}}", lattice_kind::none},
        {"", lattice_kind::none},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(lattice_format(c.text), c.kind) << c.text;
}

// The summary's table with its runs of blanks as one.
std::string squeezed(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// The tool end to end: a part's folder or its tilegrid.json, told by content
// or forced, standard input, --extra-cells and --site-map.
TEST(Lattice, TheToolReadsPartsByFolderFileOrStream)
{
    using vorkel::test::grid;
    const std::string xo2 = part_dir("trellis/MachXO2/LCMXO2-1200");
    const std::string nexus = part_dir("oxide/LIFCL/LIFCL-17");
    // clang-format off
    struct { const char* what; std::vector<std::string> args; int status; const char* part; } cases[] = {
        {"a folder", {xo2}, 0, "5 site types"},
        {"the file, forced", {xo2 + "/tilegrid.json", "--format", "trellis"}, 0, "memoryDmux 2 7 7 7 3x1"},
        {"forced to the other database", {xo2 + "/tilegrid.json", "--format", "oxide"}, 2, "missing \"tiles\""},
        {"Nexus", {nexus}, 0, "dsp 2 6 6 6 11x1"},
        {"renamed", {nexus, "--site-map", "dsp=DSP"}, 0, "DSP "},
        {"extra cells", {nexus, "--extra-cells"}, 0, "LRAM"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const vorkel::test::outcome o = grid(c.args);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
        EXPECT_NE(squeezed(o.out + o.err).find(c.part), std::string::npos) << c.what << ": " << o.out << o.err;
    }
    const vorkel::test::outcome in = grid({"-"}, vorkel::test::setup().input(slurp(xo2 + "/tilegrid.json")));
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.err.find("standard input: a tilegrid alone: no I/O site types"), std::string::npos) << in.err;
}

// Every output of a part and of the JSON --write-arch wrote from it is the
// same, apart from the file's name.
TEST(Lattice, WriteArchGivesTheToolsSameOutputs)
{
    using vorkel::test::grid;
    auto renamed = [](std::string text, const std::string& name) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.replace(at, name.size(), "NAME");
        return text;
    };
    for (const char* part : {"trellis/ECP5/LFE5U-25F", "oxide/LIFCL/LIFCL-40"}) {
        const std::string dir = scratch(), folder = part_dir(part);
        const std::vector<std::string> outputs = {"--json",      "--tiles", "-o",        "report.json", "--svg",
                                                  "picture.svg", "--html",  "page.html", "--write-arch"};
        std::vector<std::string> first = {folder}, second = {dir + "/arch.json"};
        first.insert(first.end(), outputs.begin(), outputs.end());
        second.insert(second.end(), outputs.begin(), outputs.end());
        first.push_back("arch.json");
        second.push_back("again.json");
        const vorkel::test::outcome a = grid(first, vorkel::test::setup().in(dir));
        ASSERT_EQ(a.status, 0) << a.err;
        const std::string report = slurp(dir + "/report.json"), picture = slurp(dir + "/picture.svg"),
                          page = slurp(dir + "/page.html");
        const vorkel::test::outcome b = grid(second, vorkel::test::setup().in(dir));
        ASSERT_EQ(b.status, 0) << b.err;
        const std::string was = folder + "/tilegrid.json", is = dir + "/arch.json";
        EXPECT_EQ(renamed(slurp(dir + "/report.json"), is), renamed(report, was)) << part;
        EXPECT_EQ(renamed(slurp(dir + "/picture.svg"), is), renamed(picture, was)) << part;
        EXPECT_EQ(renamed(slurp(dir + "/page.html"), is), renamed(page, was)) << part;
        EXPECT_EQ(slurp(dir + "/again.json"), slurp(dir + "/arch.json")) << part;
    }
}

} // namespace
