// A build that stops at an overlap, read off what it left: where the library's
// message starts, the one wording of the overlap the tool's texts share, and
// the overlap found from the message and the matrix against a replay of the
// recording, location by location.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "grid/grid_build.h"
#include "grid/overlap_text.h"
#include "grid/text_format.h"
#include "read/json_reader.h"

namespace {

using namespace vorkel::inspector;

// The two sites' coordinates are worked out by hand: core covers (2, 3) and (3, 3), so x 2 and 3
// become columns 0 and 1 and y 3 becomes row 0. memoryDmux at (3, 3) therefore lands on tile (1,
// 0), which core already holds.
TEST(GridBuild, AnOverlapIsRecordedWithWhereItsMessageStarts)
{
    std::stringbuf shown;
    const grid_build run(read_arch_text("arch.json", R"({"sites": [
                           {"name": "core", "locs": [[2, 3, 1, 1, 2, 1]]},
                           {"name": "memoryDmux", "locs": [[3, 3, 1, 1, 1, 1]]}]})"),
                         build_flags{}, &shown);
    ASSERT_TRUE(run.overlap_found());
    const overlap& o = *run.overlap_found();
    EXPECT_EQ(shown.str(), run.diagnostics()) << "the library's text is shown as written";
    // rfind with position 0 matches only at the very start, so this pins message_at to the first
    // character of the message, not merely somewhere before it.
    EXPECT_EQ(run.diagnostics().substr(o.message_at).rfind("Internal Error: overlapping tiles", 0), 0u)
        << run.diagnostics();
    // Both core locations count; the memoryDmux location that met the taken tile does not.
    EXPECT_EQ(o.before, 2);
    EXPECT_EQ(overlap_description(run.view(), o), "memoryDmux (3, 3) on tile (1, 0), which holds core (3, 3)");
}

// The second reading: every location in the build's order to its tile, the
// first on a taken tile (unless both are "GlobalIO") is the overlap.
std::optional<overlap> replayed(const built_grid& g)
{
    // Tile to the site type index and location that hold it at this point of the walk.
    std::map<std::pair<int, int>, std::pair<std::size_t, coord_t>> taken;
    std::optional<overlap> found;
    std::int64_t before = 0;
    g.for_each_location([&](std::size_t i, coord_t loc) {
        const coord_t tile = g.lookup(loc).tile;
        const auto key = std::make_pair(tile.x, tile.y);
        const auto held = taken.find(key);
        // The end() test comes first because held may only be dereferenced when the tile is taken.
        const bool both_global = held != taken.end() && std::string(g.site_at(held->second.first).name) == "GlobalIO" &&
                                 std::string(g.site_at(i).name) == "GlobalIO";
        if (held != taken.end() && !both_global) {
            // The closing 0 stands in message_at: a replay has no message to point into, and the
            // comparison below leaves that field out. Returning false ends the walk, so only the
            // first overlap is kept.
            found = overlap{i, held->second.first, loc, tile, held->second.second, before, 0};
            return false;
        }
        // Assignment overwrites on purpose: a second "GlobalIO" on the tile becomes its holder,
        // and a later overlap must name that one. A tile with no cell in the matrix is not marked
        // as taken.
        if (g.cell(tile) != nullptr)
            taken[key] = {i, loc};
        // Counts each location passed without an overlap, including a "GlobalIO" that took over a
        // tile.
        ++before;
        return true;
    });
    return found;
}

TEST(GridBuild, TheOverlapReadOffTheMatrixIsTheOneTheRecordingMeets)
{
    // Each fixture must overlap under its flags. In the first, core fills 16 tiles, dsp (9, 9) is
    // the 17th location and dsp (2, 3) meets core, so before is 17.
    struct {
        const char* what;
        const char* sites;
        build_flags flags;
    } cases[] = {
        {"a later site type on an earlier one's tile",
         R"({"name": "core", "locs": [[0, 0, 1, 1, 4, 4]]}, {"name": "dsp", "locs": [[9, 9, 1, 1, 1, 1], [2, 3, 1, 1, 1, 1]]})",
         {}},
        {"two locations of one array on one tile (merged first columns)",
         R"({"name": "core", "locs": [[5, 5, 1, 1, 1, 1], [0, 2, 1, 1, 3, 2]]})",
         {false, false, true}},
        {"two locations of one array on one tile (a band)",
         R"({"name": "core", "locs": [[0, 0, 1, 10, 2, 3]]})",
         {true, false, false}},
        {"an array given twice", R"({"name": "core", "locs": [[0, 0, 2, 2, 2, 2], [0, 0, 2, 2, 2, 2]]})", {}},
        {"after one \"GlobalIO\" took over another's tile",
         R"({"name": "GlobalIO", "locs": [[4, 4, 1, 1, 1, 1]]}, {"name": "GlobalIO", "locs": [[4, 4, 1, 1, 1, 1]]},
            {"name": "core", "locs": [[1, 1, 3, 3, 2, 2]]})",
         {}},
        {"steps below 1 read as 1", R"({"name": "core", "locs": [[3, 3, 0, 0, 2, 2], [4, 4, 1, 1, 1, 1]]})", {}},
        {"the holder's later array",
         R"({"name": "io", "locs": [[0, 0, 1, 1, 1, 1], [7, 7, 1, 1, 1, 1]]},
            {"name": "core", "locs": [[6, 6, 1, 1, 2, 2]]})",
         {}},
    };
    for (const auto& c : cases) {
        std::stringbuf shown;
        const grid_build built(read_arch_text("arch.json", std::string(R"({"sites": [)") + c.sites + "]}"), c.flags,
                               &shown);
        const built_grid g = built.view();
        const std::optional<overlap> expected = replayed(g);
        // Both optionals are dereferenced below, so a fixture that stopped overlapping has to end
        // the test here.
        ASSERT_TRUE(expected) << c.what << ": the fixture overlaps";
        ASSERT_TRUE(g.overlap_found()) << c.what;
        const overlap& o = *g.overlap_found();
        EXPECT_EQ(std::make_pair(o.incoming, o.holder), std::make_pair(expected->incoming, expected->holder)) << c.what;
        // The three coordinates are joined as text, so one comparison covers them and a failure
        // prints them readably.
        EXPECT_EQ(position(o.loc) + position(o.tile) + position(o.held_loc),
                  position(expected->loc) + position(expected->tile) + position(expected->held_loc))
            << c.what;
        EXPECT_EQ(o.before, expected->before) << c.what;
    }
}

} // namespace
