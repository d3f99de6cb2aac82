// Two built grids compared: what each kind of difference looks like on a
// small pair, --align's choice, a VPR auto layout at two sizes against the
// layout rules worked by hand, and every architecture of the suite against
// our JSON written from it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compare/align.h"
#include "compare/diff_report.h"
#include "compare/grid_diff.h"
#include "grid/grid_build.h"
#include "read/json_reader.h"
#include "read/json_writer.h"
#include "read/read_architecture.h"

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::compare;

const std::string source_dir = VORKEL_SOURCE_DIR;

std::unique_ptr<grid_build> built(arch_description d, build_flags flags = {})
{
    static std::stringbuf quiet;
    return std::make_unique<grid_build>(std::move(d), flags, &quiet);
}

std::unique_ptr<grid_build> built(const std::string& json) { return built(read_arch_text("arch.json", json)); }

// A group as "name: (x, y) (x, y)", the pair of a change as "a -> b".
std::string shown(const grid_diff& d, const std::vector<point_group>& groups, int kind)
{
    std::string out;
    for (const point_group& g : groups) {
        out += out.empty() ? "" : "; ";
        out += kind == 0   ? d.sites[g.name_a].name
               : kind == 1 ? d.sites[g.name_b].name
                           : d.sites[g.name_a].name + " -> " + d.sites[g.name_b].name;
        out += ":";
        for (const coord_t& p : g.points)
            out += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }
    return out;
}

TEST(GridDiff, EachKindOfDifference)
{
    // clang-format off
    struct { const char* what; const char* a; const char* b; bool same; const char* only_a; const char* only_b; const char* changed; bool numbered_alike; } cases[] = {
        {"the same description",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2]]}]})",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 1], [0, 1, 1, 1, 2, 1]]}]})",
         true, "", "", "", true},
        {"a location b lacks, and one only b has",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2]]}]})",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 1], [0, 1, 1, 1, 1, 1], [2, 0, 1, 1, 1, 1]]}]})",
         false, "core: (1, 1)", "core: (2, 0)", "", false},
        {"the same place, another site type (matched by name, not by position in the list)",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 1]]}, {"name": "RegularIO", "locs": [[0, 1, 1, 1, 2, 1]]}]})",
         R"({"sites": [{"name": "RegularIO", "locs": [[0, 1, 1, 1, 1, 1]]}, {"name": "core", "locs": [[0, 0, 1, 1, 2, 1], [1, 1, 1, 1, 1, 1]]}]})",
         false, "", "", "RegularIO -> core: (1, 1)", true},
        {"two GlobalIO locations on one tile: the one the tile does not hold still counts",
         R"({"sites": [{"name": "GlobalIO", "locs": [[1, 0, 1, 1, 1, 1], [1, 0, 1, 1, 1, 1]]}, {"name": "core", "locs": [[0, 0, 1, 1, 1, 1]]}]})",
         R"({"sites": [{"name": "GlobalIO", "locs": [[1, 0, 1, 1, 1, 1]]}, {"name": "core", "locs": [[0, 0, 1, 1, 1, 1]]}]})",
         false, "", "", "", true},
        {"a site type only one side names, with no locations",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 1, 1]]}, {"name": "spare", "locs": []}]})",
         R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 1, 1]]}]})",
         false, "", "", "", true},
        {"the I/O cut is compared after it: GlobalIO taken out of RegularIO on one side only",
         R"({"sites": [{"name": "RegularIO", "locs": [[0, 0, 1, 1, 2, 1]]}, {"name": "GlobalIO", "locs": [[1, 0, 1, 1, 1, 1]]}]})",
         R"({"sites": [{"name": "RegularIO", "locs": [[0, 0, 1, 1, 1, 1]]}, {"name": "GlobalIO", "locs": [[1, 0, 1, 1, 1, 1]]}]})",
         false, "", "", "", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto a = built(c.a), b = built(c.b);
        const grid_diff d = diff_grids(a->view(), b->view());
        EXPECT_EQ(d.same(), c.same) << c.what;
        EXPECT_EQ(shown(d, d.locations.only_a, 0), c.only_a) << c.what;
        EXPECT_EQ(shown(d, d.locations.only_b, 1), c.only_b) << c.what;
        EXPECT_EQ(shown(d, d.locations.changed, 2), c.changed) << c.what;
        EXPECT_EQ(d.tile_numbering.same, c.numbered_alike) << c.what;
    }
}

TEST(GridDiff, TwoGlobalIOOnATileAgainstOneIsNoLocationDifference)
{
    // Only the count before the cut tells them apart: the second array
    // repeats the location, which the grid holds once.
    const auto a = built(R"({"sites": [{"name": "GlobalIO", "locs": [[1, 0, 1, 1, 1, 1], [1, 0, 1, 1, 1, 1]]}]})");
    const auto b = built(R"({"sites": [{"name": "GlobalIO", "locs": [[1, 0, 1, 1, 1, 1]]}]})");
    const grid_diff d = diff_grids(a->view(), b->view());
    EXPECT_TRUE(d.locations.empty());
    ASSERT_EQ(d.sites.size(), 1u);
    EXPECT_EQ(d.sites[0].before[0], 2);
    EXPECT_EQ(d.sites[0].before[1], 1);
}

TEST(GridDiff, PerTileWhereBothNumberTilesAlike)
{
    // Same lines, so the tiles are compared: on tile (1, 0) a holds core at
    // x 1, b holds RegularIO there; tile (1, 1) only a occupies.
    const auto a = built(R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 2, 2]]}]})");
    const auto b = built(R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 1, 2]]},
                                       {"name": "RegularIO", "locs": [[1, 0, 1, 1, 1, 1]]}]})");
    const grid_diff d = diff_grids(a->view(), b->view());
    ASSERT_TRUE(d.tile_numbering.same);
    EXPECT_EQ(shown(d, d.tiles.only_a, 0), "core: (1, 1)");
    EXPECT_EQ(shown(d, d.tiles.changed, 2), "core -> RegularIO: (1, 0)");
    EXPECT_EQ(shown(d, d.tiles.only_b, 1), "");
}

TEST(GridDiff, TileNumberingThatDiffersIsToldWhere)
{
    // b has no location at x 1: its column table leaves x 1 without a tile.
    const auto a = built(R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 3, 1]]}]})");
    const auto b = built(R"({"sites": [{"name": "core", "locs": [[0, 0, 2, 1, 2, 1]]}]})");
    const grid_diff d = diff_grids(a->view(), b->view());
    EXPECT_FALSE(d.tile_numbering.same);
    EXPECT_EQ(d.tile_numbering.axis, 'x');
    EXPECT_EQ(d.tile_numbering.at, 1);
    EXPECT_EQ(d.tile_numbering.line[0], 1);
    EXPECT_EQ(d.tile_numbering.line[1], -1);
    EXPECT_TRUE(d.tiles.empty()) << "no tile comparison across numberings";
    EXPECT_EQ(shown(d, d.locations.only_a, 0), "core: (1, 0)");
}

TEST(GridDiff, AnOverlapIsComparedAsFarAsRecorded)
{
    // a stops at memoryDmux (3, 3), which falls on core (3, 3)'s tile: the
    // core locations are recorded, memoryDmux's are not.
    const auto a = built(R"({"sites": [{"name": "core", "locs": [[2, 3, 1, 1, 2, 1]]},
                                       {"name": "memoryDmux", "locs": [[3, 3, 1, 1, 1, 1], [5, 3, 1, 1, 1, 1]]}]})");
    const auto b = built(R"({"sites": [{"name": "core", "locs": [[2, 3, 1, 1, 2, 1]]},
                                       {"name": "memoryDmux", "locs": [[5, 3, 1, 1, 1, 1]]}]})");
    ASSERT_TRUE(a->overlap_found());
    const grid_diff d = diff_grids(a->view(), b->view());
    EXPECT_TRUE(d.overlap);
    EXPECT_FALSE(d.same());
    EXPECT_EQ(shown(d, d.locations.only_a, 0), "");
    EXPECT_EQ(shown(d, d.locations.only_b, 1), "memoryDmux: (5, 3)");
}

TEST(GridDiff, AlignFindsTheOffsetAndComparesAfterIt)
{
    // b is a moved one to the right and two up, and has one core fewer.
    const auto a = built(R"({"sites": [{"name": "RegularIO", "locs": [[0, 0, 1, 4, 4, 2]]},
                                       {"name": "core", "locs": [[1, 1, 1, 1, 2, 3]]}]})");
    const auto b = built(R"({"sites": [{"name": "RegularIO", "locs": [[1, 2, 1, 4, 4, 2]]},
                                       {"name": "core", "locs": [[2, 3, 1, 1, 2, 2], [2, 5, 1, 1, 1, 1]]}]})");
    const alignment al = align_grids(a->view(), b->view());
    EXPECT_EQ(al.offset.x, -1);
    EXPECT_EQ(al.offset.y, -2);
    EXPECT_EQ(al.agreeing, 13);
    EXPECT_EQ(al.agreeing_unmoved, 1) << "core (2, 3) agrees unmoved";
    EXPECT_GE(al.candidates, 2);
    const grid_diff d = diff_grids(a->view(), b->view(), al.offset);
    EXPECT_EQ(shown(d, d.locations.only_a, 0), "core: (2, 3)");
    EXPECT_EQ(shown(d, d.locations.only_b, 1), "");
    EXPECT_TRUE(d.tile_numbering.same) << "b's tables read moved";
    EXPECT_EQ(shown(d, d.tiles.only_a, 0), "core: (2, 3)");

    // Nothing better than staying: (0, 0), the shortest move, wins a tie.
    const alignment still = align_grids(a->view(), a->view());
    EXPECT_EQ(still.offset.x, 0);
    EXPECT_EQ(still.offset.y, 0);
}

// small.xml's auto layout at 6 x 4 and 8 x 5 (aspect 1.5): io on the
// perimeter without the corners, memory (two high) in columns 2, 6, ...
// from row 1, clb elsewhere inside.
//
//   6 x 4            8 x 5
//   . i i i i .      . i i i i i i .
//   i c m c c i      i c c c c c c i
//   i c m c c i      i c m c c c m i
//   . i i i i .      i c m c c c m i
//                    . i i i i i i .
//
// (m is the memory's root at row 1 and the cell above it.) So against the
// smaller, the larger has io only at (0, 3), (5, 0), (6, 0) and x 1..6 of
// row 4 and (7, 1..3); clb only at (5, 3), (6, 3); memory only at (6, 1);
// and where the smaller had io, row 3's x 1..4 and (5, 1), (5, 2) are
// clb.
TEST(GridDiff, AnAutoLayoutAtTwoSizesDiffersAsTheLayoutRulesSay)
{
    auto vpr = [](int width) {
        import::read_request r;
        r.path = source_dir + "/tests/inspector/read/fixtures/small.xml";
        r.vpr.width = width;
        return built(import::read_architecture(r).arch);
    };
    const auto a = vpr(6), b = vpr(8);
    const grid_diff d = diff_grids(a->view(), b->view());
    EXPECT_EQ(shown(d, d.locations.only_a, 0), "");
    EXPECT_EQ(shown(d, d.locations.only_b, 1),
              "io: (0, 3) (1, 4) (2, 4) (3, 4) (4, 4) (5, 0) (5, 4) (6, 0) (6, 4) (7, 1) (7, 2) (7, 3); "
              "clb: (5, 3) (6, 3); memory: (6, 1)");
    EXPECT_EQ(shown(d, d.locations.changed, 2), "io -> clb: (1, 3) (2, 3) (3, 3) (4, 3) (5, 1) (5, 2)");
    // The columns agree as far as the smaller reaches; x 6 has none there.
    EXPECT_FALSE(d.tile_numbering.same);
    EXPECT_EQ(d.tile_numbering.at, 6);
    // Each group is covered by its arrays, each point once.
    for (const auto* groups : {&d.locations.only_b, &d.locations.changed})
        for (const point_group& g : *groups) {
            std::int64_t covered = 0;
            for (const siteLoc& s : g.arrays)
                covered += std::int64_t{s.xCount} * s.yCount;
            EXPECT_EQ(covered, static_cast<std::int64_t>(g.points.size()));
        }
}

std::vector<std::string> files_in(const std::string& dir, const std::string& prefix, const std::string& suffix)
{
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name, path = dir + "/" + n;
            struct stat st { };
            if (n.size() >= prefix.size() + suffix.size() && n.compare(0, prefix.size(), prefix) == 0 &&
                n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0 && ::stat(path.c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                out.push_back(path);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A copy of the Lattice fixtures with every .xz file unpacked (xz-utils),
// removed again with the object.
struct lattice_copy {
    std::string dir;
    std::vector<std::string> parts;

    explicit lattice_copy(const std::string& from)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorkel-compare-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        dir = pattern;
        const std::string unpack = "cp -R '" + from + "' '" + dir + "/' && find '" + dir +
                                   "' -name '*.xz' -exec xz -d {} + && find '" + dir + "' -name tilegrid.json > '" +
                                   dir + "/parts'";
        if (std::system(unpack.c_str()) != 0) {
            ADD_FAILURE() << "could not unpack the Lattice fixtures (is xz-utils installed?)";
            return;
        }
        std::istringstream listed(read_file(dir + "/parts"));
        for (std::string line; std::getline(listed, line);)
            parts.push_back(line.substr(0, line.size() - std::string("/tilegrid.json").size()));
        std::sort(parts.begin(), parts.end());
    }
    ~lattice_copy()
    {
        if (!dir.empty()) [[maybe_unused]]
            const int rc = std::system(("rm -rf '" + dir + "'").c_str());
    }
    lattice_copy(const lattice_copy&) = delete;
    lattice_copy& operator=(const lattice_copy&) = delete;

    static std::string read_file(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Every architecture the suite reads, against our JSON written from it: no
// difference at all (an overlapping one differs only by its overlap).
TEST(GridDiff, AnArchitectureAgainstTheJsonWrittenFromItHasNoDifference)
{
    const std::string fixtures = source_dir + "/tests/inspector/read/fixtures/";
    std::vector<import::read_request> requests;
    auto add = [&](const std::string& path, auto&& choose) {
        import::read_request r;
        r.path = path;
        choose(r);
        requests.push_back(r);
    };
    auto as_is = [](import::read_request&) {};
    // Every layout of every VPR fixture the reader takes (an auto layout at
    // two sizes, a fixed one at each of its dies), every chip database.
    for (const std::string& path : files_in(fixtures, "", ".xml")) {
        import::read_request r;
        r.path = path;
        std::vector<std::string> layouts;
        try {
            layouts = import::list_layouts(r);
        } catch (const input_error&) {
            continue; // a fixture of a form the reader refuses, with its message
        }
        for (const std::string& line : layouts) {
            if (line.rfind("auto", 0) == 0) {
                add(path, [](import::read_request& q) { q.vpr.width = 12; });
                add(path, [](import::read_request& q) {
                    q.vpr.width = 30;
                    q.vpr.height = 7;
                });
                continue;
            }
            const std::size_t open = line.find('"'), close = line.find('"', open + 1);
            const std::string name = line.substr(open + 1, close - open - 1);
            const std::size_t dies = line.find(", dies ");
            std::istringstream numbers(dies == std::string::npos ? "0" : line.substr(dies + 7));
            for (std::int32_t die = 0; numbers >> die;)
                add(path, [&](import::read_request& q) {
                    q.vpr.layout = name;
                    q.vpr.die = die;
                });
        }
    }
    // Every other fixture as it is (a reader's fixture of another format
    // too), a chip database also with its extra cells.
    for (const std::string& file : files_in(fixtures, "", "")) {
        if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".xml") == 0)
            continue;
        add(file, as_is);
        if (file.size() >= 7 && file.compare(file.size() - 7, 7, ".chipdb") == 0)
            add(file, [](import::read_request& r) { r.icebox.extra_cells = true; });
    }
    // The Lattice parts, their compressed databases unpacked into a folder
    // of the test's own: each folder with a tilegrid.json is a part.
    const lattice_copy lattice(fixtures + "lattice");
    for (const std::string& part : lattice.parts)
        add(part, as_is);
    const std::vector<std::string> chips = files_in("/usr/share/fpga-icestorm/chipdb", "chipdb-", ".txt");
    for (const std::string& chip : chips)
        add(chip, as_is);
    for (const std::string& example : files_in(source_dir + "/examples", "", ".json"))
        add(example, as_is);
    if (chips.empty())
        GTEST_SKIP() << "no iCE40 chip databases in /usr/share/fpga-icestorm/chipdb (Debian's fpga-icestorm-chipdb)";

    std::size_t compared = 0;
    for (const import::read_request& r : requests) {
        arch_description read;
        try {
            read = import::read_architecture(r).arch;
        } catch (const input_error&) {
            continue; // a fixture the readers refuse, as their own tests expect
        }
        std::ostringstream written;
        import::write_arch_json(written, read);
        const auto a = built(std::move(read));
        const auto b = built(read_arch_text("written.json", written.str()));
        const grid_diff d = diff_grids(a->view(), b->view());
        const std::string what =
            r.path + (r.vpr.layout.empty() ? "" : " " + r.vpr.layout + " die " + std::to_string(r.vpr.die));
        EXPECT_TRUE(d.locations.empty()) << what;
        EXPECT_TRUE(d.tiles.empty()) << what;
        EXPECT_TRUE(d.tile_numbering.same) << what;
        EXPECT_TRUE(d.facts_same) << what;
        for (const site_row& row : d.sites)
            EXPECT_TRUE(row.same()) << what << ": " << row.name;
        EXPECT_EQ(d.same(), !a->overlap_found()) << what;
        ++compared;
    }
    // Seven VPR layouts, the chip database fixture twice, the Lattice parts,
    // six of Debian's databases, two examples.
    EXPECT_GE(compared, 17u + lattice.parts.size()) << "the fixtures were read";
    EXPECT_FALSE(lattice.parts.empty()) << "the Lattice fixtures were found";
}

} // namespace
