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
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "grid_ops.h"
#include "reference.h"

namespace {

using vorkel::detail::build_last_x;
using vorkel::detail::build_last_y;
using vorkel::detail::cut_walk_points;
using vorkel::detail::cut_x_step;
using vorkel::detail::cut_y_step;
using vorkel::detail::outside_build_domain;
using vorkel::detail::past_coordinates;
using vorkel::fuzz::byte_reader;
using vorkel::reference::ref_site;
using vorkel::test::grid_ops_driver;
using vorkel::test::pool_core;
using vorkel::test::pool_global_io;
using vorkel::test::pool_global_mux;
using vorkel::test::pool_memory_dmux;
using vorkel::test::pool_regular_io;
using vorkel::test::pool_size;
using vorkel::test::site_name_pool;

// The sizing of wild inputs below is this target's own bookkeeping, not code
// under test: libFuzzer need not see its edges, nor trace its comparisons
// (which cost a twentieth of a mixed input's time). The shared rules it calls
// are inlined into it, or their copies here would be traced.
#if defined(__clang__)
#  define VORKEL_SIZING [[clang::no_sanitize("coverage"), gnu::flatten]]
#else
#  define VORKEL_SIZING
#endif

[[noreturn]] void disagree(const std::string& what)
{
    std::fprintf(stderr, "library and reference disagree: %s\n", what.c_str());
    std::abort();
}

std::vector<ref_site> decode_sites(byte_reader& in, bool wild)
{
    std::vector<ref_site> types(static_cast<std::size_t>(in.pick(0, 5)));
    for (ref_site& s : types) {
        const int name = in.pick(0, pool_size - 1);
        s.name = site_name_pool[name];
        const bool cut_domain = name == pool_regular_io;
        const bool top_rule = name == pool_core || name == pool_memory_dmux;
        for (int n = in.pick(0, 3); n > 0; --n) {
            siteLoc a{};
            if (wild) {
                a = {in.wild(), in.wild(), in.wild(), in.wild(), in.wild(), in.wild()};
                // The I/O walk visits every location: keep its size sane.
                if (name == pool_global_io) {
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
// out-of-domain cases keep it bounded (docs/reliability.md has what longer
// walks cost the campaigns).
constexpr double most_walk = 1 << 8;
// The longest walk worth repeating on a copy to size a build (below).
constexpr double most_walk_measured = 1 << 6;

VORKEL_SIZING double walk_size(const std::vector<siteLoc>& locs)
{
    double total = 0;
    for (const siteLoc& a : locs) {
        const auto columns = double(cut_walk_points(a.xStart, a.xStep, a.xCount));
        const auto rows = double(cut_walk_points(a.yStart, a.yStep, a.yCount));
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
// would obtain is read from the lists before the cut, or else measured on a
// copy cut as the build cuts them (wild_build_is_cheap); the cut's walk is
// bounded first, as for the I/O cuts below. Measured over a
// minute each, one worker, mixed inputs (before the library was built with
// coverage): caps of 4 MB ran 9400 inputs a second, caps of 256 KB 10700,
// with the same coverage. With the library under coverage, every comparison
// of a table's walk is traced: caps of 256 KB then spent most of a mixed
// input's time numbering tables; caps of 4 KB (below) run more than twice as
// fast, with the same edges reached.
constexpr std::int64_t most_table_entries = std::int64_t{1} << 10;              // 4 KB a table
constexpr std::int64_t most_cells = (std::int64_t{4} << 10) / sizeof(plmtCell); // 4 KB of matrix
constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

// A build of a wild input is cheap when it stops before obtaining anything
// past the caps (an array outside the grid's domain throws 0 before any
// request; a table past 32-bit counts is refused without asking), or when
// what it obtains stays within them. Read from the lists before the build's
// cut, that is certain, or certainly not, or left to a cut copy.
enum class verdict { cheap, costly, unsure };

// The lists as the build will read them, bounded. `cut` is the list the
// build's cut will rewrite, when it cuts at all (else null), and `dropped` the
// list it empties. Every other list is read exactly as the build reads it.
// An array of `cut` reaches the build in one of three readings: as it is (no
// point visited), with the steps the cut writes back (zero as 5 and 32: some
// point visited, none in this array), or as pieces, which lie inside the box
// of that second reading and start no lower than the array. So its lines are
// bounded by the larger of the two readings, taken where a reading lies
// within 32 bits (a reading past them stops the build, and no piece comes
// from it); and when both readings lie inside the domain, so does whatever
// the cut leaves. Line counts are bounded by the arrays' counts: the pieces
// of an array hold some of its lines and no other.
struct build_reading {
    bool stops = false;                                // a list the cut leaves alone lies outside the domain
    bool cut_in_domain = true;                         // the cut's list lies inside it, both readings
    std::int64_t last_x = -1, last_y = -1;             // the highest line, bounded
    std::int64_t fixed_last_x = -1, fixed_last_y = -1; // the highest line of the lists the cut leaves alone
    std::int64_t marked_x = 0, marked_y = 0;           // at most this many lines marked
};

VORKEL_SIZING build_reading read_lists(const std::vector<site*>& sites, const site* cut, const site* dropped)
{
    build_reading r;
    for (const site* s : sites) {
        if (s == dropped)
            continue;
        // The top-row rule of "core" and "memoryDmux" (names compared as in roles_of).
        const bool noted = s->name == site_name_pool[pool_core] || s->name == site_name_pool[pool_memory_dmux];
        for (const siteLoc& a : s->locs) {
            if (s != cut) {
                if (outside_build_domain(a, noted))
                    r.stops = true;
                r.fixed_last_x = std::max(r.fixed_last_x, build_last_x(a));
                r.fixed_last_y = std::max(r.fixed_last_y, build_last_y(a));
            } else {
                const siteLoc written{a.xStart, a.yStart, cut_x_step(a.xStep), cut_y_step(a.yStep), a.xCount, a.yCount};
                for (const siteLoc& b : {a, written}) {
                    if (outside_build_domain(b, noted))
                        r.cut_in_domain = false;
                    if (!past_coordinates(build_last_x(b)) && !past_coordinates(build_last_y(b))) {
                        r.last_x = std::max(r.last_x, build_last_x(b));
                        r.last_y = std::max(r.last_y, build_last_y(b));
                    }
                }
            }
            r.marked_x += std::max(0, a.xCount);
            r.marked_y += std::max(0, a.yCount);
        }
    }
    r.last_x = std::max(r.last_x, r.fixed_last_x);
    r.last_y = std::max(r.last_y, r.fixed_last_y);
    return r;
}

VORKEL_SIZING verdict judge(const build_reading& r, bool keep, bool merge, bool band)
{
    if (r.stops)
        return verdict::cheap;
    // The x table is asked for first, then the y table, then the matrix. A
    // table is refused for certain, or obtained past the caps for certain,
    // only when the lists the cut leaves alone ask for it; the latter only
    // when the cut's list cannot stop the build first.
    auto table = [&](std::int64_t fixed_last) {
        if (fixed_last + 1 > int32_max)
            return verdict::cheap;
        return r.cut_in_domain && fixed_last + 1 > most_table_entries ? verdict::costly : verdict::unsure;
    };
    if (r.last_x + 1 > most_table_entries)
        return table(r.fixed_last_x);
    if (r.last_y + 1 > most_table_entries)
        return table(r.fixed_last_y);
    // Without keepEmptyLines only marked lines become tiles; with it (and no
    // merging or banding) every coordinate does. Tables within the caps make
    // a matrix far below 32-bit counts: it is always obtained.
    const bool every_column = keep && !merge, every_row = keep && !band;
    const std::int64_t columns = every_column ? r.last_x + 1 : std::min(r.last_x + 1, r.marked_x);
    const std::int64_t rows = every_row ? r.last_y + 1 : std::min(r.last_y + 1, r.marked_y);
    return columns * rows <= most_cells ? verdict::cheap : verdict::unsure;
}

// The site types a build works on: the build cuts the last "GlobalIO" out of
// the last "RegularIO" when there are both, and with bandRows empties the last
// "GlobalMUX". Every name here is one of the pool's own (decode_sites), so its
// address tells which: comparing the text would cost an intercepted strcmp
// each, a few hundred an input.
struct build_roles {
    const site* global = nullptr;
    site* regular = nullptr;
    const site* mux = nullptr;
};

VORKEL_SIZING build_roles roles_of(const std::vector<site*>& sites, bool band)
{
    build_roles r;
    for (site* s : sites) {
        if (s->name == site_name_pool[pool_global_io])
            r.global = s;
        else if (s->name == site_name_pool[pool_regular_io])
            r.regular = s;
        else if (band && s->name == site_name_pool[pool_global_mux])
            r.mux = s;
    }
    if (r.global == nullptr)
        r.regular = nullptr;
    return r;
}

VORKEL_SIZING bool wild_build_is_cheap(const VorkelPl_arch& arch, bool band, bool keep, bool merge)
{
    const build_roles roles = roles_of(arch.sites, band);
    const double walk = roles.regular == nullptr ? 0 : walk_size(roles.global->locs);
    if (walk > most_walk)
        return false;
    // Most builds are decided before any cut (and without a cut, exactly).
    const build_reading before = read_lists(arch.sites, roles.regular, roles.mux);
    const verdict first = judge(before, keep, merge, band);
    if (first != verdict::unsure)
        return first == verdict::cheap;
    // Otherwise the cut decides, and cutting a copy costs as much as the
    // build's own cut: only short walks are worth it.
    if (roles.regular == nullptr || walk > most_walk_measured)
        return false;

    // The copy reuses its storage from one input to the next.
    static std::vector<site> copies;
    static VorkelPl_arch copy;
    if (copies.size() < arch.sites.size())
        copies.resize(arch.sites.size());
    copy.sites.clear();
    site* global = nullptr;
    for (std::size_t i = 0; i < arch.sites.size(); ++i) {
        copies[i].name = arch.sites[i]->name;
        copies[i].locs = arch.sites[i]->locs;
        copy.sites.push_back(&copies[i]);
        if (arch.sites[i] == roles.global)
            global = &copies[i];
    }
    try {
        copy.removeOverlapFromIOSites(global);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The cut leaves no more lines marked than the lists had (its pieces
    // count some lines twice over).
    build_reading after = read_lists(copy.sites, nullptr, roles_of(copy.sites, band).mux);
    after.marked_x = std::min(after.marked_x, before.marked_x);
    after.marked_y = std::min(after.marked_y, before.marked_y);
    return judge(after, keep, merge, band) == verdict::cheap;
}

// A wild build let through must have obtained nothing past the caps: when
// the estimate and the build part ways, the run stops here with the sizes
// instead of slowing every worker down for seconds an input.
void check_caps(const VorkelPl_arch& arch)
{
    const bool x_over = arch.xToTileX != nullptr && std::int64_t{arch.maxX} + 1 > most_table_entries;
    const bool y_over = arch.yToTileY != nullptr && std::int64_t{arch.maxY} + 1 > most_table_entries;
    const bool cells_over = arch.plmtMatrix != nullptr && static_cast<std::int64_t>(arch.plmtCellCount()) > most_cells;
    if (!x_over && !y_over && !cells_over)
        return;
    std::fprintf(stderr, "wild build past the caps: maxX %d, maxY %d, maxTileX %d, maxTileY %d\n", arch.maxX, arch.maxY,
                 arch.maxTileX, arch.maxTileY);
    std::abort();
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
    // What the sizing cut of a wild build writes goes nowhere.
    static vorkel::test::text_sink elsewhere;
    elsewhere.text.clear();
    const vorkel::test::stdout_redirect redirect(elsewhere);

    const bool said_wild = in.flag();
    const bool wild = forced < 0 ? said_wild : forced == 1;
    grid_ops_driver d(decode_sites(in, wild), wild);
    VorkelPl_arch& lib = d.pair().lib;
    for (int step = 0; step < 12 && !in.done(); ++step) {
        bool changes = true;
        const int op = in.pick(0, 6);
        const std::size_t n = d.site_count();
        switch (op) {
        case 0:
        case 1: {
            const bool band = in.flag(), keep = in.flag(), merge = in.flag();
            if (wild && !wild_build_is_cheap(lib, band, keep, merge)) {
                changes = false;
                break;
            }
            d.build(band, keep, merge);
            if (wild)
                check_caps(lib);
            break;
        }
        case 2:
            if (n > 0) {
                const auto s = static_cast<std::size_t>(in.pick(0, static_cast<int>(n) - 1));
                const std::int32_t x = wild ? in.wild() : in.pick(-1, 60), y = wild ? in.wild() : in.pick(-1, 130);
                d.remove_site(s, x, y);
            }
            break;
        case 3: {
            const int io = in.pick(-1, static_cast<int>(n) - 1);
            if (wild && io >= 0 && walk_size(d.pair().lib_site(static_cast<std::size_t>(io)).locs) > most_walk) {
                changes = false;
                break;
            }
            d.remove_overlap_from_io_sites(io);
            break;
        }
        case 4:
            // Lookups change nothing: they are checked here, and the state needs no comparison.
            changes = false;
            for (int k = 0; k < 4; ++k) {
                const coord_t c{wild ? in.wild() : in.pick(-2, 60), wild ? in.wild() : in.pick(-2, 130)};
                const std::string wrong = d.lookup(c);
                if (!wrong.empty())
                    disagree(wrong);
            }
            break;
        case 5:
            d.clear_placements();
            break;
        default:
            d.contract();
            break;
        }
        if (wild || !changes)
            continue;
        const std::string wrong = d.disagreement();
        if (!wrong.empty())
            disagree(wrong);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    byte_reader in(data, size);
    run(in);
    return 0;
}
