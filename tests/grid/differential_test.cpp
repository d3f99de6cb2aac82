// Randomized differential tests: thousands of generated in-domain
// architectures and operation sequences, run on the library and on the
// literal reference, compared field by field after every operation. A failure
// names the case key and the operations so far, which replays the case.
#include <gtest/gtest.h>

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arch_fixture.h"
#include "cut_layouts.h"
#include "grid_ops.h"
#include "memory_probe.h"
#include "reference.h"
#include "twin.h"

namespace vorkel::test {
namespace {

using reference::ref_arch;
using reference::refuse;
using reference::twin;

class generator {
public:
    explicit generator(std::uint32_t key) : rng_(key) { }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(int percent) { return pick(0, 99) < percent; }

    // Arrays anywhere (overlaps are frequent), or each array in columns of its
    // own, so that builds also run to the end; "GlobalIO" arrays then fall
    // inside the "RegularIO" ones, as on a real ring.
    std::vector<reference::ref_site> sites()
    {
        const bool apart = chance(60);
        std::vector<reference::ref_site> out(static_cast<std::size_t>(pick(0, 6)));
        int column = 0;
        std::vector<siteLoc> regular;
        for (auto& s : out) {
            s.name = site_name_pool[pick(0, pool_size - 1)];
            const bool cut_domain = vorkel::detail::is_named(s.name, vorkel::detail::regular_io);
            const bool top_rule = std::string(s.name) == "core" || std::string(s.name) == "memoryDmux";
            for (int n = pick(0, 4); n > 0; --n) {
                siteLoc a{};
                a.xStep = pick(cut_domain ? 0 : -1, 4);
                a.yStep = pick(cut_domain || top_rule ? 0 : -1, 6);
                a.xCount = pick(-1, 5);
                a.yCount = pick(-1, 6);
                if (apart && vorkel::detail::is_named(s.name, vorkel::detail::global_io) && !regular.empty() &&
                    chance(80)) {
                    const siteLoc& r = regular[static_cast<std::size_t>(pick(0, static_cast<int>(regular.size()) - 1))];
                    a = {r.xStart + pick(0, 4), r.yStart + pick(0, 8), pick(0, 2), pick(0, 3), pick(0, 2), pick(0, 3)};
                } else if (apart) {
                    a.xStart = column + pick(0, 3);
                    a.xStep = pick(1, 2);
                    a.xCount = pick(0, 4);
                    column += 14;
                    a.yStart = pick(0, 120);
                } else {
                    a.xStart = pick(0, 30);
                    a.yStart = pick(0, 120);
                }
                if (cut_domain)
                    regular.push_back(a);
                s.locs.push_back(a);
            }
        }
        return out;
    }

private:
    std::mt19937 rng_;
};

// Both sides' lists with no spare room, so that a cut without memory must
// grow them at the same point.
void trim_lists(twin& p)
{
    for (site* s : p.lib.sites)
        s->locs.shrink_to_fit();
    for (reference::ref_site& s : p.ref.sites)
        s.locs.shrink_to_fit();
}

TEST(Differential, LibraryMatchesTheLiteralReference)
{
    const bool can_refuse = binding_reaches_manager();
    constexpr std::uint32_t cases = 3000;
    for (std::uint32_t key = 1; key <= cases; ++key) {
        generator g(key);
        grid_ops_driver d(g.sites());
        twin& p = d.pair();
        std::ostringstream done;
        const int steps = g.pick(3, 10);
        for (int step = 0; step < steps; ++step) {
            const int what = g.pick(0, 99);
            // Now and then an operation runs with no memory at all: the library's
            // every request refused, the reference's lists unable to grow.
            const bool starved = can_refuse && g.chance(10);
            memory_plan memory;
            if (starved) {
                trim_lists(p);
                done << "starved ";
                memory = {0, refuse::none, true};
            }
            if (what < 35) {
                const bool band = g.chance(30), keep = g.chance(30), merge = g.chance(30);
                if (starved)
                    memory.refused = refuse::x_table;
                if (!starved && can_refuse && g.chance(15)) {
                    // Count the requests of a full build on an equal copy, then
                    // refuse one of the last three: x table, y table, matrix.
                    long needed = 0;
                    for (;; ++needed) {
                        twin scratch(p.ref.sites);
                        fail_after limit(needed);
                        stdout_capture quiet;
                        const outcome o = outcome_of([&] { scratch.lib.expandSiteLocs(band, keep, merge); });
                        if (o != outcome::minus_one && o != outcome::bad_alloc)
                            break;
                    }
                    const int which = g.pick(1, 3);
                    if (needed >= 3) {
                        memory.refused = static_cast<refuse>(which);
                        memory.grant = needed - 3 + (which - 1);
                    }
                }
                done << "build(" << band << keep << merge << (memory.grant >= 0 ? ", refusing request " : "")
                     << (memory.grant >= 0 ? std::to_string(static_cast<int>(memory.refused)) : "") << "); ";
                d.build(band, keep, merge, memory);
            } else if (what < 55 && !p.ref.sites.empty()) {
                const auto s = static_cast<std::size_t>(g.pick(0, static_cast<int>(p.ref.sites.size()) - 1));
                std::int32_t x = g.pick(-1, 60), y = g.pick(-1, 130);
                const std::vector<siteLoc>& list = p.ref.sites[s].locs;
                if (!list.empty() && g.chance(60)) {
                    // A location of one of the arrays as the cut reads it (zero
                    // steps as 5 and 32), so that pieces and diagnostics are frequent.
                    const siteLoc& a = list[static_cast<std::size_t>(g.pick(0, static_cast<int>(list.size()) - 1))];
                    x = a.xStart + g.pick(0, 3) * vorkel::detail::cut_x_step(a.xStep);
                    y = a.yStart + g.pick(0, 3) * vorkel::detail::cut_y_step(a.yStep);
                }
                done << "removeSite(site " << s << ", " << x << ", " << y << "); ";
                d.remove_site(s, x, y, memory);
            } else if (what < 65) {
                const int io = g.pick(-1, static_cast<int>(p.ref.sites.size()) - 1);
                done << "removeOverlapFromIOSites(" << io << "); ";
                d.remove_overlap_from_io_sites(io, memory);
            } else if (what < 85) {
                done << "lookups; ";
                for (int n = 0; n < 8; ++n) {
                    const coord_t c{g.pick(-2, 60), g.pick(-2, 130)};
                    EXPECT_EQ(d.lookup(c), "") << "case " << key << ": " << done.str();
                }
            } else if (what < 93) {
                done << "placements, clrPlmtMatrix; ";
                d.clear_placements();
            } else {
                done << "contractSiteLocs; ";
                d.contract();
            }
            ASSERT_EQ(d.disagreement(), "") << "case " << key << ": " << done.str();
        }
    }
}

// The many-point cut's rarer roads: 70 to 300 overlapping "RegularIO" arrays,
// so that a point lies in many arrays at once and arrays of many sizes share
// the index; a dense "GlobalIO" source, so that one array is cut many times
// and its pieces are searched; and a grid held whose row table has gaps, so
// that the row diagnostics are written.
TEST(Differential, CrowdedCutsMatchTheLiteralReference)
{
    for (std::uint32_t key = 1; key <= 6; ++key) {
        std::mt19937 rng(key);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        // Rows every third y hold a tile row, the others none.
        std::vector<reference::ref_site> types{{"core", {{0, 0, 1, 3, 2, 60}}}};
        twin p(types);
        p.lib.expandSiteLocs();
        p.ref.expand(false, false, false, std::cout);
        ASSERT_EQ(difference(p), "");

        // Large arrays over one another; a sparse source whose points lie far
        // apart, so that the cells start large, crowd and are made smaller,
        // and a small dense one beside it.
        std::vector<siteLoc> regular;
        for (int n = pick(70, 300); n > 0; --n)
            regular.push_back({pick(0, 60), pick(0, 60), pick(1, 3), pick(1, 3), pick(60, 160), pick(60, 160)});
        std::vector<siteLoc> global{{pick(0, 9), pick(0, 9), pick(17, 23), pick(17, 23), 12, 12},
                                    {pick(100, 120), pick(100, 120), 1, 1, pick(3, 6), pick(3, 6)}};
        p.owned.add("RegularIO", regular);
        p.owned.add("GlobalIO", global);
        p.ref.sites.push_back({"RegularIO", regular});
        p.ref.sites.push_back({"GlobalIO", global});

        std::ostringstream ref_out;
        std::string lib_text;
        bool lib_said = false, ref_said = false;
        {
            stdout_capture out;
            lib_said = p.lib.removeOverlapFromIOSites(&p.lib_site(2));
            lib_text = out.text();
        }
        ref_said = p.ref.remove_overlap_from_io_sites(2, ref_out);
        EXPECT_TRUE(lib_said && ref_said) << "case " << key;
        EXPECT_NE(lib_text, "") << "case " << key << ": the row diagnostics were reached";
        ASSERT_EQ(lib_text, ref_out.str()) << "case " << key;
        ASSERT_EQ(difference(p), "") << "case " << key;
    }
}

// Arrays of one row or one column, cut by many points without a grid held:
// zero steps (read as 5 and 32), points between lines, on lines already taken
// away, twice on one line, and on the first and last lines, in any order.
TEST(Differential, OneLineCutsMatchTheLiteralReference)
{
    const struct {
        const char* what;
        siteLoc line;
    } lines[] = {
        {"a row, step 1", {0, 4, 1, 1, 40, 1}},        {"a row, step 3", {2, 7, 3, 2, 30, 1}},
        {"a row, zero steps", {5, 0, 0, 0, 25, 1}},    {"a column, step 2", {3, 1, 1, 2, 1, 50}},
        {"a column, zero steps", {0, 9, 0, 0, 1, 20}}, {"one location", {6, 6, 1, 1, 1, 1}},
    };
    for (const auto& l : lines)
        for (std::uint32_t key = 1; key <= 5; ++key) {
            std::mt19937 rng(key);
            const siteLoc& a = l.line;
            const std::int32_t x1 = a.xStart + vorkel::detail::cut_x_step(a.xStep) * (a.xCount - 1);
            const std::int32_t y1 = a.yStart + vorkel::detail::cut_y_step(a.yStep) * (a.yCount - 1);
            auto within = [&](std::int32_t lo, std::int32_t hi) {
                return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
            };
            std::vector<siteLoc> points;
            for (int k = 0; k < 12 + 8 * static_cast<int>(key); ++k) {
                const std::int32_t x = within(a.xStart, x1), y = within(a.yStart, y1);
                points.push_back({x, y, 1, 1, 1, 1});
                if (k % 5 == 0)
                    points.push_back({x, y, 1, 1, 1, 1}); // the same point again
            }
            points.push_back({a.xStart, a.yStart, 1, 1, 1, 1});
            points.push_back({x1, y1, 1, 1, 1, 1});
            std::shuffle(points.begin(), points.end(), rng);
            twin p(std::vector<reference::ref_site>{{"RegularIO", {l.line, {100, 100, 1, 1, 2, 2}}},
                                                    {"GlobalIO", points}});
            std::ostringstream ref_out;
            EXPECT_TRUE(p.lib.removeOverlapFromIOSites(&p.lib_site(1)));
            EXPECT_TRUE(p.ref.remove_overlap_from_io_sites(1, ref_out));
            EXPECT_EQ(difference(p), "") << l.what << ", key " << key;
        }
}

// The layouts the benchmarks measure as the cut's hardest, small enough for
// the reference: long, crossing and crowded rows, many points in one array
// (a search tree per array), arrays of every size (size classes joined or
// kept apart), a cell table too sparse to be dense.
TEST(Differential, HardLayoutsMatchTheLiteralReference)
{
    const struct {
        std::int32_t k, n;
    } sizes[] = {{300, 300}, {2000, 150}, {3000, 20}};
    std::vector<layout_kind> kinds{layout_kind::ring};
    kinds.insert(kinds.end(), std::begin(hard_layouts), std::end(hard_layouts));
    for (const layout_kind kind : kinds)
        for (const auto& size : sizes) {
            const cut_layout layout = make_layout(kind, size.k, size.n);
            twin p(std::vector<reference::ref_site>{{"RegularIO", layout.regular}, {"GlobalIO", layout.global}});
            std::ostringstream ref_out;
            std::string lib_text;
            {
                stdout_capture out;
                EXPECT_TRUE(p.lib.removeOverlapFromIOSites(&p.lib_site(1)));
                lib_text = out.text();
            }
            EXPECT_TRUE(p.ref.remove_overlap_from_io_sites(1, ref_out));
            const std::string what =
                std::string(name_of(kind)) + ", K = " + std::to_string(size.k) + ", n = " + std::to_string(size.n);
            EXPECT_EQ(lib_text, ref_out.str()) << what;
            EXPECT_EQ(difference(p), "") << what;
        }
}

} // namespace
} // namespace vorkel::test
