// Random operation sequences on VorkelPl_arch. The first byte chooses the
// mode: in domain, every operation runs on the library and on the literal
// reference and the two must agree exactly; out of domain (negative starts and
// steps, counts and coordinates at the 32-bit extremes, huge tables), the
// library need only never crash, hang, leak or write outside a table.
// VORKEL_GRID_OPS_MODE=domain (or wild) reads every input in that one mode,
// to measure it or to spend a campaign on it.
#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <limits>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "outcome.h"
#include "reference.h"
#include "stdout_capture.h"
#include "twin.h"

namespace {

using vorkel::detail::build_step;
using vorkel::detail::cut_x_step;
using vorkel::detail::cut_y_step;
using vorkel::fuzz::byte_reader;
using vorkel::reference::ref_site;
using vorkel::reference::twin;
using vorkel::test::outcome;
using vorkel::test::outcome_of;
using vorkel::test::stdout_redirect;
using vorkel::test::text_sink;

const char* const names[] = {"GlobalIO", "RegularIO", "GlobalMUX", "core", "memoryDmux", "P", "globalIO", "Q"};
enum name_index { global_io, regular_io, global_mux, core, memory_dmux };

[[noreturn]] void disagree(const std::string& what)
{
    std::fprintf(stderr, "library and reference disagree: %s\n", what.c_str());
    std::abort();
}

std::vector<ref_site> decode_sites(byte_reader& in, bool wild)
{
    std::vector<ref_site> types(static_cast<std::size_t>(in.pick(0, 5)));
    for (ref_site& s : types) {
        const int name = in.pick(0, 7);
        s.name = names[name];
        const bool cut_domain = name == regular_io;
        const bool top_rule = name == core || name == memory_dmux;
        for (int n = in.pick(0, 3); n > 0; --n) {
            siteLoc a{};
            if (wild) {
                a = {in.wild(), in.wild(), in.wild(), in.wild(), in.wild(), in.wild()};
                // The I/O walk visits every location: keep its size sane.
                if (name == global_io) {
                    a.xCount = a.xCount % 64;
                    a.yCount = a.yCount % 64;
                }
            } else {
                a = {in.pick(0, 40),
                     in.pick(0, 100),
                     in.pick(cut_domain ? 0 : -1, 5),
                     in.pick(cut_domain || top_rule ? 0 : -1, 6),
                     in.pick(-1, 5),
                     in.pick(-1, 6)};
            }
            s.locs.push_back(a);
        }
    }
    return types;
}

// How many steps a cut of this site type out of "RegularIO" walks: one for
// every location, and one for every column even where no row is left (the
// walk still visits it). The work of such a cut grows with it, so
// out-of-domain cases keep it bounded: a campaign with walks of up to 2^14
// steps spent two thirds of its time in them, at a third of the speed, and
// with the library under coverage walks of 2^10 steps still took a quarter.
constexpr double most_walk = 1 << 8;
// The longest walk worth repeating on a copy to size a build (below).
constexpr double most_walk_measured = 1 << 6;

double walk_size(const std::vector<siteLoc>& locs)
{
    double total = 0;
    for (const siteLoc& a : locs) {
        const double x_end = double(a.xStart) + double(a.xStep) * (double(a.xCount) - 1);
        const double y_end = double(a.yStart) + double(a.yStep) * (double(a.yCount) - 1);
        const double columns = x_end < a.xStart ? 0 : (x_end - a.xStart) / double(build_step(a.xStep)) + 1;
        const double rows = y_end < a.yStart ? 0 : (y_end - a.yStart) / double(build_step(a.yStep)) + 1;
        total += columns * std::max(rows, 1.0);
    }
    return total;
}

// Out of domain a build may be handed tables of up to 2^31 entries. A table
// or a matrix that is granted costs time and memory in proportion to its
// size, yet reaches no code that one of a few MB does not; one that is
// refused takes the same branch whatever its size. So a wild build runs only
// when what it would obtain stays within these caps, or when it stops before
// obtaining it: an array outside 32 bits or below 0 (the architecture-file
// error), or a request past 32-bit counts (refused without asking). What it
// would obtain is measured on a copy of the lists, cut as the build cuts them;
// the cut's walk is bounded first, as for the I/O cuts below. Measured over a
// minute each, one worker, mixed inputs (before the library was built with
// coverage): caps of 4 MB ran 9400 inputs a second, caps of 256 KB 10700,
// with the same coverage. With the library under coverage, every comparison
// of a table's walk is traced: caps of 256 KB then spent most of a mixed
// input's time numbering tables; caps of 4 KB (below) run more than twice as
// fast, with the same edges reached.
constexpr std::int64_t most_table_entries = std::int64_t{1} << 10;              // 4 KB a table
constexpr std::int64_t most_cells = (std::int64_t{4} << 10) / sizeof(plmtCell); // 4 KB of matrix
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

// The requests of a build that measures these lists: `outside` when an array
// lies outside 32 bits or below 0 (the build stops before any request), else
// `fits` when the tables and the matrix stay within the caps, and `refused`
// when the first request past them is past 32-bit counts, which the library
// refuses without asking. With `cut_reading` a "RegularIO" array also counts
// with the steps a cut writes back (zero as 5 and 32), so that `fits` bounds
// the lists after the build's cut.
struct grid_requests {
    bool outside = false, fits = false, refused = false;
};

grid_requests requests_of(const std::vector<site*>& sites, bool keep, bool merge, bool band, bool cut_reading)
{
    grid_requests r;
    std::int64_t max_x = -1, max_y = -1, marked_x = 0, marked_y = 0;
    for (const site* s : sites) {
        const bool cut = cut_reading && std::strcmp(s->name, names[regular_io]) == 0;
        for (const siteLoc& a : s->locs) {
            const std::int64_t x_step = build_step(cut ? cut_x_step(a.xStep) : a.xStep);
            const std::int64_t y_step = build_step(cut ? cut_y_step(a.yStep) : a.yStep);
            const std::int64_t last_x = a.xStart + (std::int64_t{a.xCount} - 1) * x_step;
            const std::int64_t last_y = a.yStart + (std::int64_t{a.yCount} - 1) * y_step;
            if (a.xStart < 0 || a.yStart < 0 || last_x > int32_max || last_y > int32_max || last_x < int32_min ||
                last_y < int32_min) {
                r.outside = true;
                return r;
            }
            max_x = std::max(max_x, last_x);
            max_y = std::max(max_y, last_y);
            marked_x += std::max(0, a.xCount);
            marked_y += std::max(0, a.yCount);
        }
    }
    const std::int64_t x_entries = max_x + 1, y_entries = max_y + 1;
    // The x table is asked for first, then the y table, then the matrix.
    if (x_entries > int32_max || x_entries > most_table_entries) {
        r.refused = x_entries > int32_max;
        return r;
    }
    if (y_entries > int32_max || y_entries > most_table_entries) {
        r.refused = y_entries > int32_max;
        return r;
    }
    // Without keepEmptyLines only marked lines become tiles; with it (and no
    // merging or banding) every coordinate does, and the count is exact.
    const bool every_column = keep && !merge, every_row = keep && !band;
    const std::int64_t columns = every_column ? x_entries : std::min(x_entries, marked_x);
    const std::int64_t rows = every_row ? y_entries : std::min(y_entries, marked_y);
    r.fits = columns * rows <= most_cells;
    r.refused = every_column && every_row && columns * rows > int32_max;
    return r;
}

bool wild_build_is_cheap(const VorkelPl_arch& arch, bool band, bool keep, bool merge)
{
    // Most builds are decided before any cut: the cut only removes locations
    // and writes steps back, so the lists as they are, read both ways, bound
    // what the build will measure.
    const site* last_global = nullptr;
    for (const site* s : arch.sites)
        if (std::strcmp(s->name, names[global_io]) == 0)
            last_global = s;
    const double walk = last_global == nullptr ? 0 : walk_size(last_global->locs);
    if (walk > most_walk)
        return false;
    if (requests_of(arch.sites, keep, merge, band, true).fits)
        return true;
    // Otherwise the cut decides, and cutting a copy costs as much as the
    // build's own cut: only short walks are worth it.
    if (walk > most_walk_measured)
        return false;

    std::deque<site> copies;
    VorkelPl_arch copy;
    const site* global = nullptr;
    site* mux = nullptr;
    for (const site* s : arch.sites) {
        site& c = copies.emplace_back(*s);
        copy.sites.push_back(&c);
        if (std::strcmp(c.name, names[global_io]) == 0)
            global = &c;
        else if (band && std::strcmp(c.name, names[global_mux]) == 0)
            mux = &c;
    }
    try {
        copy.removeOverlapFromIOSites(global);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (mux != nullptr)
        mux->locs.clear();
    const grid_requests after = requests_of(copy.sites, keep, merge, band, false);
    return after.outside || after.fits || after.refused;
}

// -1: every input says its own mode; 0 or 1: every input is read in domain or out of it.
int forced_mode()
{
    const char* mode = std::getenv("VORKEL_GRID_OPS_MODE");
    if (mode == nullptr || *mode == '\0')
        return -1;
    if (std::strcmp(mode, "domain") == 0)
        return 0;
    if (std::strcmp(mode, "wild") == 0)
        return 1;
    std::fprintf(stderr, "VORKEL_GRID_OPS_MODE is domain or wild, not %s\n", mode);
    std::exit(2);
}

void run(byte_reader& in)
{
    static const int forced = forced_mode();
    static text_sink lib_out, ref_sink;
    static std::ostream ref_out(&ref_sink);

    const bool said_wild = in.flag();
    const bool wild = forced < 0 ? said_wild : forced == 1;
    twin t(decode_sites(in, wild));
    const stdout_redirect redirect(lib_out);
    for (int step = 0; step < 12 && !in.done(); ++step) {
        lib_out.text.clear();
        ref_sink.text.clear();
        outcome lib_end = outcome::none, ref_end = outcome::none;
        bool changes = true;
        const int op = in.pick(0, 6);
        const std::size_t n = t.ref.sites.size();
        switch (op) {
        case 0:
        case 1: {
            const bool band = in.flag(), keep = in.flag(), merge = in.flag();
            if (wild && !wild_build_is_cheap(t.lib, band, keep, merge))
                break;
            lib_end = outcome_of([&] { t.lib.expandSiteLocs(band, keep, merge); });
            if (!wild)
                ref_end = outcome_of([&] { t.ref.expand(band, keep, merge, ref_out); });
            break;
        }
        case 2:
            if (n > 0) {
                const auto s = static_cast<std::size_t>(in.pick(0, static_cast<int>(n) - 1));
                const std::int32_t x = wild ? in.wild() : in.pick(-1, 60), y = wild ? in.wild() : in.pick(-1, 130);
                lib_end = outcome_of([&] { t.lib.removeSite(t.lib_site(s).locs, x, y); });
                if (!wild)
                    ref_end = outcome_of([&] { t.ref.remove_site(t.ref.sites[s].locs, x, y, ref_out); });
            }
            break;
        case 3: {
            const int io = in.pick(-1, static_cast<int>(n) - 1);
            if (wild && io >= 0 && walk_size(t.lib_site(static_cast<std::size_t>(io)).locs) > most_walk)
                break;
            bool lib_said = false, ref_said = false;
            lib_end = outcome_of([&] {
                lib_said = t.lib.removeOverlapFromIOSites(io < 0 ? nullptr : &t.lib_site(static_cast<std::size_t>(io)));
            });
            if (!wild) {
                ref_end = outcome_of([&] { ref_said = t.ref.remove_overlap_from_io_sites(io, ref_out); });
                if (lib_said != ref_said)
                    disagree("removeOverlapFromIOSites result");
            }
            break;
        }
        case 4:
            // Lookups change nothing: they are checked here, and the state needs no comparison.
            changes = false;
            for (int k = 0; k < 4; ++k) {
                const coord_t c{wild ? in.wild() : in.pick(-2, 60), wild ? in.wild() : in.pick(-2, 130)};
                const coord_t tile = t.lib.getXY2TileXY(c);
                const std::int32_t row = t.lib.getY2TileY(c.y);
                if (!wild) {
                    const coord_t expected = t.ref.lookup(c);
                    if (tile.x != expected.x || tile.y != expected.y || row != t.ref.row_of(c.y))
                        disagree("lookup");
                }
            }
            break;
        case 5:
            // Placement words the tool has written, so that clearing them is seen.
            if (!wild && t.ref.has_matrix)
                for (std::size_t i = 0; i < t.ref.matrix.size(); ++i)
                    t.lib.plmtMatrix[i].placement = t.ref.matrix[i].placement = static_cast<std::uint32_t>(i + 1);
            t.lib.clrPlmtMatrix();
            t.ref.clear_placements();
            break;
        default:
            t.lib.contractSiteLocs();
            t.ref.contract();
            break;
        }
        if (wild || !changes)
            continue;
        if (lib_end != ref_end)
            disagree(std::string("outcome ") + name_of(lib_end) + " vs " + name_of(ref_end));
        if (lib_out.text != ref_sink.text)
            disagree("output:\n" + lib_out.text + "--- vs ---\n" + ref_sink.text);
        const std::string diff = vorkel::reference::difference(t);
        if (!diff.empty())
            disagree(diff);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    byte_reader in(data, size);
    run(in);
    return 0;
}
