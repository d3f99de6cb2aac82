// The iCE40 chip databases: every device Debian ships is read, its site
// types hold exactly the tiles the file declares, the library's I/O cut takes
// out exactly the global-buffer inputs, and the errors of a broken file name
// its line. The files' own declarations are counted here by a plain second
// reading, line by line.
#include <gtest/gtest.h>

#include "grid/grid_build.h"
#include "read/icebox_reader.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::import;

// The trailing slash matters: file names are appended to it directly.
const std::string chipdb = "/usr/share/fpga-icestorm/chipdb/";
// Each entry becomes a test parameter and the middle of a file name, so "8k" stands for
// chipdb-8k.txt.
const char* const devices[] = {"384", "1k", "lm4k", "u4k", "5k", "8k"};

using point_set = std::set<std::pair<int, int>>;

// A file that cannot be opened reads as empty text, which the tests below take to mean that the
// package is not installed.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the tiles of the arrays as a set: a start of 8 with step 17 and count 2 gives x 8 and 25.
// Tiles covered by two arrays merge into one entry, so overlaps show only when the set's size is
// held against count().
point_set expand(const std::vector<siteLoc>& arrays)
{
    point_set out;
    for (const siteLoc& a : arrays)
        for (int i = 0; i < a.xCount; ++i)
            for (int j = 0; j < a.yCount; ++j)
                out.insert({a.xStart + i * a.xStep, a.yStart + j * a.yStep});
    return out;
}

// Adds up the arrays' sizes without looking at positions, so a tile covered twice counts twice.
// One factor is widened first, which keeps the product out of int arithmetic.
std::int64_t count(const std::vector<siteLoc>& arrays)
{
    std::int64_t n = 0;
    for (const siteLoc& a : arrays)
        n += std::int64_t{a.xCount} * a.yCount;
    return n;
}

// The declarations as the file states them: site type -> tiles.
std::map<std::string, point_set> declared(const std::string& text)
{
    // Of a block made of several tiles, only the .ramb_tile or .dsp0_tile line is counted, because
    // the expected grid holds one location per block. Listing .ramt_tile or .dsp1_tile here would
    // add locations that the block's size already covers.
    const std::map<std::string, std::string> kinds = {{".io_tile", "RegularIO"},
                                                      {".logic_tile", "core"},
                                                      {".ramb_tile", "memoryDmux"},
                                                      {".dsp0_tile", "dsp"},
                                                      {".ipcon_tile", "ipcon"}};
    std::map<std::string, point_set> out;
    std::istringstream in(text);
    std::string line, section;
    // The section lasts until the next line that starts with a dot, which is how the bare number
    // lines below .gbufin are told from those of other sections.
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string word;
        f >> word;
        if (!word.empty() && word[0] == '.') {
            section = word;
            int x = 0, y = 0;
            if (kinds.count(word) && (f >> x >> y))
                out[kinds.at(word)].insert({x, y});
            if (word == ".extra_cell") {
                // The leading word is already taken from the stream, so the rest starts with X and
                // Y; the last word is the cell's name and becomes the site type.
                std::vector<std::string> rest{std::istream_iterator<std::string>(f), {}};
                out[rest.back()].insert({std::stoi(rest[0]), std::stoi(rest[1])});
            }
        } else if (section == ".gbufin" && !word.empty()) {
            // The line's first number is already in word and is the x; the second is the y. The
            // buffer number after them plays no part in the comparison.
            int y = 0;
            f >> y;
            out["GlobalIO"].insert({std::stoi(word), y});
        }
    }
    return out;
}

// Swallows the text written to it. It has no put area, so characters end up in overflow(), and the
// answer there must differ from end-of-file, or the stream would take the write as failed.
class null_buffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// Runs each test once per device name. A skip raised in SetUp() also keeps the test's body from
// running, so the bodies can rely on text being non-empty.
class IceboxDevices : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        path = chipdb + "chipdb-" + GetParam() + ".txt";
        text = slurp(path);
        if (text.empty())
            GTEST_SKIP() << path << " missing: install the Debian package fpga-icestorm-chipdb";
    }
    std::string path, text;
};

TEST_P(IceboxDevices, SiteTypesHoldTheDeclaredTiles)
{
    // The extra cells are asked for here because declared() collects them too; without them their
    // site types would be reported missing at the end.
    const imported_arch a = read_icebox(path, text, {true});
    const std::map<std::string, point_set> want = declared(text);
    const char* fixed[] = {"RegularIO", "GlobalIO", "core", "memoryDmux", "dsp", "ipcon"};
    // An assertion that stops the test, since the loop checks the six fixed names by index and a
    // shorter list would go unnoticed there.
    ASSERT_GE(a.arch.sites.size(), 6u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < a.arch.sites.size(); ++i) {
        const site_description& s = a.arch.sites[i];
        if (i < 6) {
            EXPECT_EQ(s.name, fixed[i]);
        }
        names.insert(s.name);
        const auto it = want.find(s.name);
        // A device without a kind of tile still has its fixed site type, which must then hold no
        // locations.
        const point_set expected = it == want.end() ? point_set{} : it->second;
        // Several extra cells of one name may share a tile: the grid holds one location per tile.
        EXPECT_EQ(expand(s.locs), expected) << s.name;
        // The sets above are equal even when two arrays share a tile; comparing the plain count
        // with the set's size catches that.
        EXPECT_EQ(count(s.locs), static_cast<std::int64_t>(expected.size())) << s.name << ": a tile covered twice";
        // Block sizes are width by height in tiles: a RAM is two tiles high, a DSP four, and the
        // remaining types keep the default size.
        const block_size size = s.name == "memoryDmux" ? block_size{1, 2}
                                : s.name == "dsp"      ? block_size{1, 4}
                                                       : block_size{};
        EXPECT_TRUE(a.arch.sites[i].block == size) << s.name;
    }
    // The loop above starts from what was read, so it cannot see a declared type that the reader
    // dropped. This one goes the other way.
    for (const auto& [name, tiles] : want)
        EXPECT_TRUE(names.count(name)) << name << " missing";
    EXPECT_EQ(read_icebox(path, text).arch.sites.size(), 6u) << "extra cells only when asked for";
}

TEST_P(IceboxDevices, TheLibraryCutsExactlyTheGlobalBufferInputs)
{
    imported_arch a = read_icebox(path, text);
    // Indices 0 and 1 are RegularIO and GlobalIO, in the order the test above pins down. At this
    // point the two still overlap: the global-buffer tiles are also in the I/O arrays, and the cut
    // happens in the build.
    const point_set io = expand(a.arch.sites[0].locs), global = expand(a.arch.sites[1].locs);
    null_buffer quiet;
    const grid_build run(a.arch, {}, &quiet);
    EXPECT_FALSE(run.overlap_found()) << run.diagnostics();
    // Works out the expected cut by hand. Erasing returns 1 when the tile was an I/O tile and 0
    // otherwise, so a global input outside the I/O tiles is reported as well as left out.
    point_set remaining = io;
    for (const auto& p : global)
        EXPECT_EQ(remaining.erase(p), 1u) << "a global buffer input that is no I/O tile";
    EXPECT_EQ(expand(run.view().site_at(0).locs), remaining);
    // Guards against the cut leaving arrays that overlap, which the set comparison would hide.
    EXPECT_EQ(count(run.view().site_at(0).locs), static_cast<std::int64_t>(remaining.size()));
    EXPECT_EQ(global.size(), 8u);
}

// The parameters are the entries of the device list, so a name added there gets both tests.
INSTANTIATE_TEST_SUITE_P(Debian, IceboxDevices, ::testing::ValuesIn(devices));

TEST(Icebox, The8kTakesFewArrays)
{
    const std::string text = slurp(chipdb + "chipdb-8k.txt");
    if (text.empty())
        GTEST_SKIP() << "fpga-icestorm-chipdb not installed";
    const imported_arch a = read_icebox("8k", text);
    // Equal tiles could also come from one array per tile, so the number of arrays is checked here
    // by itself.
    EXPECT_EQ(a.arch.sites[2].locs.size(), 3u); // logic, broken by the two RAM columns
    ASSERT_EQ(a.arch.sites[3].locs.size(), 1u);
    const siteLoc r = a.arch.sites[3].locs[0];
    // The RAMs stand in columns 8 and 8 + 17 = 25. In each, the y values run 1, 3, up to 1 + 15 *
    // 2 = 31, two apart because a block is two tiles high, which makes 2 * 16 = 32 blocks in one
    // array.
    EXPECT_EQ((std::vector<int>{r.xStart, r.yStart, r.xStep, r.yStep, r.xCount, r.yCount}),
              (std::vector<int>{8, 1, 17, 2, 2, 16}));
    EXPECT_LE(a.arch.sites[0].locs.size(), 4u); // the I/O ring
}

// Turns the outcome into a string, so that one table can hold both refused and accepted texts.
// Exceptions other than input_error pass through and fail the test.
std::string message(const std::string& text)
{
    try {
        read_icebox("broken.txt", text);
    } catch (const input_error& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(Icebox, BrokenFilesNameTheirLine)
{
    const std::string head = "# a chip database\n.device tiny 4 4 10\n";
    // clang-format off
    struct { const char* what; std::string text; const char* expected; } cases[] = {
        {"no device", "# nothing\n.io_tile 0 1\n", "broken.txt:2: .io_tile before the .device line"},
        {"empty", "", "broken.txt: no .device line"},
        {"bad device", ".device tiny 4\n", "broken.txt:1: .device: expected DEVICE WIDTH HEIGHT"},
        {"outside", head + ".logic_tile 4 1\n", "broken.txt:3: .logic_tile 4 1: outside the device's 4 x 4 tiles"},
        {"not numbers", head + ".logic_tile a 1\n", "broken.txt:3: .logic_tile: expected the tile's X Y"},
        {"twice", head + ".logic_tile 1 1\n.logic_tile 1 1\n", "broken.txt:4: .logic_tile 1 1 declared again (first on line 3)"},
        {"ram without top", head + ".ramb_tile 1 1\n", "broken.txt:3: .ramb_tile 1 1: no .ramt_tile at 1 2"},
        {"top without ram", head + ".ramt_tile 1 2\n", "broken.txt:3: .ramt_tile 1 2: no .ramb_tile 1 below it"},
        {"dsp part missing", head + ".dsp0_tile 0 0\n.dsp1_tile 0 1\n.dsp2_tile 0 2\n", "no .dsp3_tile at 0 3"},
        {"gbufin not io", head + ".gbufin\n1 1 0\n\n", "broken.txt:4: .gbufin 1 1: not an .io_tile"},
        {"gbufin malformed", head + ".gbufin\n1 1\n", "broken.txt:4: .gbufin: expected TILE_X TILE_Y GLB_NUM"},
        {"extra cell malformed", head + ".extra_cell 1\n", "broken.txt:3: .extra_cell: expected X Y NAME"},
        {"a good one", head + ".io_tile 0 1\n.gbufin\n0 1 3\n.ramb_tile 1 1\n.ramt_tile 1 2\n"
                              ".dsp0_tile 2 0\n.dsp1_tile 2 1\n.dsp2_tile 2 2\n.dsp3_tile 2 3\n", "(accepted)"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NE(message(c.text).find(c.expected), std::string::npos) << c.what << ": " << message(c.text);
    // A .device line counts after any leading comments, but not when it is itself commented out.
    EXPECT_TRUE(looks_like_icebox("#\n# comment\n.device 8k 34 34 1\n"));
    EXPECT_FALSE(looks_like_icebox("# .device 8k\n"));
}

} // namespace
