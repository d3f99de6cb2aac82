// The soak: a mid-size architecture built under every flag combination, looked
// up, cleared, contracted, rebuilt and cut, over and over for a given time,
// with allocation failures injected at random points. After every cycle the
// memory manager's live blocks must be back at their baseline exactly, and the
// process's resident memory within a stated tolerance of its own baseline.
//
//   vorkel_soak SECONDS [--key=N] [--tolerance-mb=M]
//
// The tolerance for resident memory defaults to the largest grid a cycle
// builds plus 4 MB: an allocator may keep a freed block of that size mapped
// for the next request of its kind.
//
// Exit status: 0 held, 1 something did not (said on standard error), 2 bad
// use, 77 the memory manager is not the process's allocator (a sanitizer or
// memcheck run), where counts and failure injection mean nothing.
#include <vorkel/pl_arch.h>

#include <shw32.h>
#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "build_flags.h"
#include "memory_probe.h"
#include "outcome.h"
#include "owned_arch.h"
#include "records_io.h"
#include "reference.h"
#include "stdout_capture.h"

namespace {

using vorkel::test::build;
using vorkel::test::binding_reaches_manager;
using vorkel::test::flags;
using vorkel::test::flags_from_bits;
using vorkel::test::null_sink;
using vorkel::test::outcome;
using vorkel::test::outcome_of;

// Tile rows lie 43 apart, one more than the band reach, so that banding
// merges no two rows and every flag combination builds without an overlap;
// x 1 holds "GlobalMUX" only on the rows where x 0 holds no I/O, so that
// merging the first columns makes none either.
constexpr std::int32_t row_pitch = vorkel::detail::band_reach + 1;
constexpr std::int32_t core_rows = 40;     // even
constexpr std::int32_t core_columns = 192; // blocks of 15 "core" columns and one "memoryDmux"
constexpr std::int32_t right_x = core_columns + 2;
constexpr std::int32_t top_y = row_pitch * (core_rows + 1);

struct site_type {
    const char* name;
    std::vector<siteLoc> locs;
};

// A ring of "RegularIO" around the core with "GlobalIO" locations in it (and
// two "GlobalIO" arrays sharing tiles), "core" blocks with "memoryDmux"
// columns between them, and a "GlobalMUX" column. About 8000 tiles, 340000
// cells when every coordinate keeps its line.
std::vector<site_type> mid_size_architecture()
{
    std::vector<site_type> types = {
        {"RegularIO", {}}, {"core", {}}, {"memoryDmux", {}}, {"GlobalMUX", {}}, {"GlobalIO", {}}};
    std::vector<siteLoc>& io = types[0].locs;
    io.push_back({0, 0, 1, 2 * row_pitch, 1, core_rows / 2 + 1});
    io.push_back({right_x, 0, 1, row_pitch, 1, core_rows + 2});
    io.push_back({2, 0, 1, 1, core_columns, 1});
    io.push_back({2, top_y, 1, 1, core_columns, 1});
    for (std::int32_t x0 = 2; x0 < 2 + core_columns; x0 += 16) {
        types[1].locs.push_back({x0, row_pitch, 1, row_pitch, 15, core_rows});
        types[2].locs.push_back({x0 + 15, row_pitch, 1, row_pitch, 1, core_rows});
    }
    types[3].locs.push_back({1, row_pitch, 1, 2 * row_pitch, 1, core_rows / 2});
    std::vector<siteLoc>& global = types[4].locs;
    for (std::int32_t x = 5; x < 2 + core_columns; x += 8) {
        global.push_back({x, 0, 1, 1, 1, 1});
        global.push_back({x + 3, top_y, 1, 1, 1, 1});
    }
    global.push_back({right_x, 2 * row_pitch, 1, row_pitch, 1, 6});
    global.push_back({right_x, 4 * row_pitch, 1, row_pitch, 1, 2});
    return types;
}

// The mid-size architecture as the placement tool holds it, its site types
// found by name.
struct soak_arch : vorkel::test::owned_arch {
    explicit soak_arch(const std::vector<site_type>& types)
    {
        for (const site_type& t : types)
            add(t.name, t.locs);
    }
    site& of(const char* name)
    {
        for (site* s : arch.sites)
            if (std::strcmp(s->name, name) == 0)
                return *s;
        std::abort();
    }
};

[[noreturn]] void fail(long cycle, const char* what)
{
    std::fprintf(stderr, "soak: cycle %ld: %s\n", cycle, what);
    std::exit(1);
}

// FNV-1a over what a build leaves. `grid` covers the bounds, tile maxima,
// tables and matrix, which depend only on the set of locations; `lists` the
// arrays themselves, whose division into pieces depends on the order of cuts.
struct digest {
    std::uint64_t grid = 1469598103934665603ull, lists = 1469598103934665603ull;

    static void add(std::uint64_t& h, std::int64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint8_t>(v >> (8 * i));
            h *= 1099511628211ull;
        }
    }
    bool operator==(const digest& o) const { return grid == o.grid && lists == o.lists; }
};

digest digest_of(const VorkelPl_arch& a)
{
    digest d;
    for (const site* s : a.sites)
        for (const siteLoc& l : s->locs)
            for (std::int32_t v : {l.xStart, l.yStart, l.xStep, l.yStep, l.xCount, l.yCount})
                digest::add(d.lists, v);
    for (std::int32_t v :
         {a.minX, a.minY, a.maxX, a.maxY, a.maxTileX, a.maxTileY, a.maxCoreTileY, a.maxMemoryDmuxTileY})
        digest::add(d.grid, v);
    if (a.xToTileX == nullptr || a.yToTileY == nullptr || a.plmtMatrix == nullptr)
        return d;
    for (std::int32_t x = 0; x <= a.maxX; ++x)
        digest::add(d.grid, a.xToTileX[x]);
    for (std::int32_t y = 0; y <= a.maxY; ++y)
        digest::add(d.grid, a.yToTileY[y]);
    const std::size_t cells = a.plmtCellCount();
    for (std::size_t i = 0; i < cells; ++i) {
        const plmtCell& c = a.plmtMatrix[i];
        const auto type = std::find(a.sites.begin(), a.sites.end(), c.siteType) - a.sites.begin();
        digest::add(d.grid, c.locX);
        digest::add(d.grid, c.locY);
        digest::add(d.grid, c.siteType == nullptr ? -1 : type);
        digest::add(d.grid, c.placement);
    }
    return d;
}

// Every location round-trips to a tile that holds it (or, for "GlobalIO",
// another "GlobalIO" location sharing the tile), the row lookup agrees, and
// probes outside the box answer (-1, -1).
bool lookups_hold(VorkelPl_arch& a, std::mt19937_64& rng)
{
    for (const site* s : a.sites) {
        for (const siteLoc& l : s->locs)
            for (std::int32_t i = 0; i < l.xCount; ++i)
                for (std::int32_t j = 0; j < l.yCount; ++j) {
                    const coord_t loc{static_cast<std::int32_t>(l.xStart + i * vorkel::detail::build_step(l.xStep)),
                                      static_cast<std::int32_t>(l.yStart + j * vorkel::detail::build_step(l.yStep))};
                    const coord_t tile = a.getXY2TileXY(loc);
                    if (tile.x < 0 || tile.y < 0 || a.getY2TileY(loc.y) != tile.y)
                        return false;
                    const plmtCell& c = a.plmtMatrix[a.plmtCellIndex(tile.x, tile.y)];
                    const bool shared = c.siteType != nullptr && c.siteType != s && vorkel::detail::may_share_tile(*c.siteType, *s);
                    if (!shared && (c.siteType != s || c.locX != loc.x || c.locY != loc.y))
                        return false;
                }
    }
    std::uniform_int_distribution<std::int32_t> any(-1000000, 1000000);
    for (int k = 0; k < 64; ++k) {
        const coord_t probe{a.maxX + 1 + (any(rng) & 0xffff), any(rng)};
        const coord_t tile = a.getXY2TileXY(probe);
        if (tile.x != -1 || tile.y != -1)
            return false;
    }
    return true;
}

// Placement words written by the tool, then cleared.
bool clear_holds(VorkelPl_arch& a)
{
    const std::size_t cells = a.plmtCellCount();
    for (std::size_t i = 0; i < cells; ++i)
        a.plmtMatrix[i].placement = static_cast<std::uint32_t>(i) | 1u;
    a.clrPlmtMatrix();
    for (std::size_t i = 0; i < cells; ++i)
        if (a.plmtMatrix[i].placement != 0)
            return false;
    return true;
}

// A field of /proc/self/status in bytes (VmRSS: resident now, VmHWM: the
// peak), read without allocating.
long status_bytes(const char* field)
{
    char text[4096] = {};
    const int fd = open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return -1;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    const char* at = n > 0 ? std::strstr(text, field) : nullptr;
    long kb = 0;
    if (at == nullptr || std::sscanf(at + std::strlen(field), ": %ld kB", &kb) != 1)
        return -1;
    return kb * 1024;
}
long resident_bytes() { return status_bytes("VmRSS"); }

// The operations that allocation failures are injected into.
enum class op { build, rebuild, io_cut, single_cut };
constexpr std::array<op, 4> all_ops = {op::build, op::rebuild, op::io_cut, op::single_cut};
const char* const op_names[] = {"build", "rebuild", "I/O cut", "single cut"};

struct soak {
    std::vector<site_type> types = mid_size_architecture();
    std::array<digest, 8> built{};            // per flag combination, from a fresh copy
    std::vector<siteLoc> io_cut_result;       // "RegularIO" after the I/O cut
    std::array<long, 4> allocations_needed{}; // per op, with flags 0
    long largest_grid = 0;                    // bytes of tables and matrix
    std::mt19937_64 rng;
    null_sink quiet_buffer;
    std::ostream quiet{&quiet_buffer};

    // Counters for the report.
    long cycles = 0, builds = 0, rebuilds = 0, cuts = 0, injected = 0, ended_minus_one = 0, ended_bad_alloc = 0,
         ended_done = 0;

    explicit soak(std::uint64_t key) : rng(key) { }

    // Runs one op under a failure after `grant` allocations (-1: none);
    // answers how it ended.
    outcome run(op o, int flag_bits, long grant, long cycle)
    {
        const flags f = flags_from_bits(flag_bits);
        soak_arch a(types);
        if (o == op::rebuild)
            build(a.arch, f);
        std::vector<siteLoc> list = a.of("RegularIO").locs;
        const siteLoc& hit = list[static_cast<std::size_t>(rng() % list.size())];
        const std::int32_t x =
            hit.xStart + static_cast<std::int32_t>(rng() % static_cast<unsigned>(hit.xCount)) * hit.xStep;
        const std::int32_t y =
            hit.yStart + static_cast<std::int32_t>(rng() % static_cast<unsigned>(hit.yCount)) * hit.yStep;
        Shw32FailAfter(grant);
        const outcome ended = outcome_of([&] {
            switch (o) {
            case op::build:
            case op::rebuild:
                build(a.arch, f);
                break;
            case op::io_cut:
                a.arch.removeOverlapFromIOSites(&a.of("GlobalIO"));
                break;
            case op::single_cut:
                a.arch.removeSite(list, x, y);
                break;
            }
        });
        Shw32FailAfter(-1);
        if (ended == outcome::zero || ended == outcome::other)
            fail(cycle, "an injected failure ended in something other than -1 or std::bad_alloc");
        if (grant >= 0 && ended != outcome::none && (o == op::build || o == op::rebuild)) {
            // The object that failed must still build, to the same grid.
            a.arch.contractSiteLocs();
            if (a.arch.xToTileX != nullptr || a.arch.yToTileY != nullptr || a.arch.plmtMatrix != nullptr)
                fail(cycle, "contractSiteLocs left a table");
            build(a.arch, f);
            if (digest_of(a.arch).grid != built[static_cast<std::size_t>(flag_bits)].grid)
                fail(cycle, "a rebuild after a failed build made another grid");
            if (!lookups_hold(a.arch, rng))
                fail(cycle, "lookups after a failed build do not hold");
        }
        return ended;
    }

    void learn()
    {
        for (int f = 0; f < 8; ++f) {
            soak_arch a(types);
            build(a.arch, flags_from_bits(f));
            built[static_cast<std::size_t>(f)] = digest_of(a.arch);
            const long cells = long{a.arch.maxTileX + 1} * (a.arch.maxTileY + 1);
            largest_grid =
                std::max(largest_grid, cells * long{sizeof(plmtCell)} + 4L * (a.arch.maxX + a.arch.maxY + 2));
        }
        soak_arch a(types);
        a.arch.removeOverlapFromIOSites(&a.of("GlobalIO"));
        io_cut_result = a.of("RegularIO").locs;
        for (op o : all_ops) {
            long k = 0;
            while (run(o, 0, k, 0) != outcome::none)
                ++k;
            allocations_needed[static_cast<std::size_t>(o)] = k;
        }
    }

    void cycle(long n)
    {
        std::array<int, 8> order{0, 1, 2, 3, 4, 5, 6, 7};
        std::shuffle(order.begin(), order.end(), rng);
        for (int f : order) {
            const flags fl = flags_from_bits(f);
            soak_arch a(types);
            build(a.arch, fl);
            ++builds;
            if (!(digest_of(a.arch) == built[static_cast<std::size_t>(f)]))
                fail(n, "a build made another grid than the first");
            if (!lookups_hold(a.arch, rng))
                fail(n, "lookups do not hold");
            if (!clear_holds(a.arch))
                fail(n, "clrPlmtMatrix left a placement word");
            a.arch.contractSiteLocs();
            if (a.arch.xToTileX != nullptr || a.arch.yToTileY != nullptr || a.arch.plmtMatrix != nullptr)
                fail(n, "contractSiteLocs left a table");
            build(a.arch, fl);
            ++rebuilds;
            if (!(digest_of(a.arch) == built[static_cast<std::size_t>(f)]))
                fail(n, "a rebuild made another grid than the first");
        }
        {
            soak_arch a(types);
            a.arch.removeOverlapFromIOSites(&a.of("GlobalIO"));
            ++cuts;
            if (a.of("RegularIO").locs != io_cut_result)
                fail(n, "the I/O cut gave another list");
        }
        // Single cuts on a fresh list against the literal reference.
        for (int k = 0; k < 16; ++k) {
            soak_arch a(types);
            const vorkel::reference::ref_arch reference;
            std::vector<siteLoc> mine = a.of("RegularIO").locs, theirs = mine;
            std::uniform_int_distribution<std::int32_t> x(-1, right_x + 1), y(-1, top_y + 1);
            for (int p = 0; p < 8; ++p) {
                const std::int32_t px = x(rng), py = p % 2 == 0 ? y(rng) : 0;
                a.arch.removeSite(mine, px, py);
                reference.remove_site(theirs, px, py, quiet);
                ++cuts;
            }
            if (mine != theirs)
                fail(n, "a single cut differs from the reference");
        }
        for (int k = 0; k < 8; ++k) {
            const op o = all_ops[rng() % all_ops.size()];
            const long needed = allocations_needed[static_cast<std::size_t>(o)];
            const long grant = static_cast<long>(rng() % static_cast<std::uint64_t>(std::max(1L, needed)));
            const outcome end = run(o, static_cast<int>(rng() % 8), grant, n);
            ++injected;
            (end == outcome::minus_one ? ended_minus_one : end == outcome::bad_alloc ? ended_bad_alloc : ended_done)++;
        }
        ++cycles;
    }
};

} // namespace

int main(int argc, char** argv)
{
    double seconds = -1;
    std::uint64_t key = 20261218;
    double tolerance_mb = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--key=", 6) == 0)
            key = std::strtoull(argv[i] + 6, nullptr, 10);
        else if (std::strncmp(argv[i], "--tolerance-mb=", 15) == 0)
            tolerance_mb = std::atof(argv[i] + 15);
        else
            seconds = std::atof(argv[i]);
    }
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: vorkel_soak SECONDS [--key=N] [--tolerance-mb=M]\n");
        return 2;
    }
    if (!binding_reaches_manager()) {
        std::fprintf(stderr, "soak: global new does not reach the memory manager here (sanitizer or memcheck run)\n");
        return 77;
    }
    std::printf("soak: %.0f s, key %llu\n", seconds, static_cast<unsigned long long>(key));
    std::fflush(stdout);

    null_sink silent;
    std::streambuf* old = std::cout.rdbuf(&silent);
    soak s(key);
    s.learn();

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The baseline is taken after one cycle, once the allocator has met every
    // size the cycles ask for; the tolerance is what it may keep cached.
    const long blocks = Shw32LiveBlocks();
    s.cycle(0);
    if (Shw32LiveBlocks() != blocks)
        fail(0, "live blocks not back at the baseline");
    const long baseline = resident_bytes();
    const long tolerance = tolerance_mb >= 0 ? static_cast<long>(tolerance_mb * 1e6) : s.largest_grid + 4000000;
    long lowest = baseline, highest = baseline, last = baseline;
    double next_report = 60;
    for (long n = 1; elapsed() < seconds; ++n) {
        s.cycle(n);
        if (Shw32LiveBlocks() != blocks)
            fail(n, "live blocks not back at the baseline");
        last = resident_bytes();
        lowest = std::min(lowest, last);
        highest = std::max(highest, last);
        if (last > baseline + tolerance)
            fail(n, "resident memory past the baseline and its tolerance");
        if (elapsed() >= next_report) {
            std::printf("soak: %.0f s, %ld cycles, resident %.1f MB\n", elapsed(), s.cycles, double(last) / 1e6);
            std::fflush(stdout);
            next_report += 60;
        }
    }
    std::cout.rdbuf(old);

    const double took = elapsed();
    std::printf("soak: %ld cycles in %.1f s (%.1f ms a cycle): %ld builds under all 8 flag combinations, each "
                "looked up, cleared, contracted and rebuilt (%ld rebuilds), %ld cuts, %ld injected allocation "
                "failures (%ld ended in -1, %ld in bad_alloc, %ld completed)\n",
                s.cycles, took, took * 1e3 / double(s.cycles), s.builds, s.rebuilds, s.cuts, s.injected,
                s.ended_minus_one, s.ended_bad_alloc, s.ended_done);
    std::printf("soak: allocations to complete: build %ld, rebuild %ld, I/O cut %ld, single cut %ld\n",
                s.allocations_needed[static_cast<std::size_t>(op::build)],
                s.allocations_needed[static_cast<std::size_t>(op::rebuild)],
                s.allocations_needed[static_cast<std::size_t>(op::io_cut)],
                s.allocations_needed[static_cast<std::size_t>(op::single_cut)]);
    std::printf("soak: live blocks %ld after every cycle, as at the baseline\n", blocks);
    std::printf(
        "soak: resident memory baseline %.1f MB, after cycles %.1f to %.1f MB, last %.1f MB (tolerance %.1f MB: "
        "the largest grid, %.1f MB, and 4 MB), peak %.1f MB\n",
        double(baseline) / 1e6, double(lowest) / 1e6, double(highest) / 1e6, double(last) / 1e6,
        double(tolerance) / 1e6, double(s.largest_grid) / 1e6, double(status_bytes("VmHWM")) / 1e6);
    std::printf("soak: held\n");
    return 0;
}
