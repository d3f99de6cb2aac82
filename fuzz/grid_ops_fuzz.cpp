// Random operation sequences on VorkelPl_arch. The first byte chooses the
// mode: in domain, every operation runs on the library and on the literal
// reference and the two must agree exactly; out of domain (negative starts and
// steps, counts and coordinates at the 32-bit extremes, huge tables), the
// library need only never crash, hang, leak or write outside a table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "reference.h"
#include "twin.h"

namespace {

using vorkel::fuzz::byte_reader;
using vorkel::reference::ref_site;
using vorkel::reference::twin;

const char* const names[] = {"GlobalIO", "RegularIO", "GlobalMUX", "core", "memoryDmux", "P", "globalIO", "Q"};

[[noreturn]] void disagree(const std::string& what)
{
    std::fprintf(stderr, "library and reference disagree: %s\n", what.c_str());
    std::abort();
}

std::vector<ref_site> decode_sites(byte_reader& in, bool wild)
{
    std::vector<ref_site> types(static_cast<std::size_t>(in.pick(0, 5)));
    for (ref_site& s : types) {
        s.name = names[in.pick(0, 7)];
        const bool cut_domain = std::string(s.name) == "RegularIO";
        const bool top_rule = std::string(s.name) == "core" || std::string(s.name) == "memoryDmux";
        const bool global = std::string(s.name) == "GlobalIO";
        for (int n = in.pick(0, 3); n > 0; --n) {
            siteLoc a{};
            if (wild) {
                a = {in.wild(), in.wild(), in.wild(), in.wild(), in.wild(), in.wild()};
                // The I/O walk visits every location: keep its size sane.
                if (global) {
                    a.xCount = a.xCount % 64;
                    a.yCount = a.yCount % 64;
                }
            } else {
                a = {in.pick(0, 40), in.pick(0, 100), in.pick(cut_domain ? 0 : -1, 5),
                     in.pick(cut_domain || top_rule ? 0 : -1, 6), in.pick(-1, 5), in.pick(-1, 6)};
            }
            s.locs.push_back(a);
        }
    }
    return types;
}

// How many locations a cut of this site type out of "RegularIO" walks: the
// work of such a cut grows with it, so out-of-domain cases keep it bounded.
double walk_size(const std::vector<siteLoc>& locs)
{
    double total = 0;
    for (const siteLoc& a : locs) {
        const double x_end = double(a.xStart) + double(a.xStep) * (double(a.xCount) - 1);
        const double y_end = double(a.yStart) + double(a.yStep) * (double(a.yCount) - 1);
        const double columns = x_end < a.xStart ? 0 : (x_end - a.xStart) / (a.xStep < 1 ? 1 : a.xStep) + 1;
        const double rows = y_end < a.yStart ? 0 : (y_end - a.yStart) / (a.yStep < 1 ? 1 : a.yStep) + 1;
        total += columns * rows;
    }
    return total;
}

template <typename F>
std::string outcome_of(F&& f)
{
    try {
        f();
    } catch (int code) {
        return "int " + std::to_string(code);
    } catch (const std::bad_alloc&) {
        return "bad_alloc";
    }
    return "none";
}

void run(byte_reader& in)
{
    const bool wild = in.flag();
    twin t(decode_sites(in, wild));
    for (int step = 0; step < 12 && !in.done(); ++step) {
        std::ostringstream ref_out, lib_out;
        std::streambuf* old = std::cout.rdbuf(lib_out.rdbuf());
        std::string lib_end, ref_end;
        const int op = in.pick(0, 6);
        const std::size_t n = t.ref.sites.size();
        switch (op) {
        case 0:
        case 1: {
            const bool band = in.flag(), keep = in.flag(), merge = in.flag();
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
            if (wild && io >= 0 && walk_size(t.ref.sites[static_cast<std::size_t>(io)].locs) > 1 << 14)
                break;
            bool lib_said = false, ref_said = false;
            lib_end = outcome_of(
                [&] { lib_said = t.lib.removeOverlapFromIOSites(io < 0 ? nullptr : &t.lib_site(static_cast<std::size_t>(io))); });
            if (!wild) {
                ref_end = outcome_of([&] { ref_said = t.ref.remove_overlap_from_io_sites(io, ref_out); });
                if (lib_said != ref_said)
                    disagree("removeOverlapFromIOSites result");
            }
            break;
        }
        case 4:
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
            t.lib.clrPlmtMatrix();
            t.ref.clear_placements();
            break;
        default:
            t.lib.contractSiteLocs();
            t.ref.contract();
            break;
        }
        std::cout.rdbuf(old);
        if (wild)
            continue;
        if (lib_end != ref_end)
            disagree("outcome " + lib_end + " vs " + ref_end);
        if (lib_out.str() != ref_out.str())
            disagree("output:\n" + lib_out.str() + "--- vs ---\n" + ref_out.str());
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
