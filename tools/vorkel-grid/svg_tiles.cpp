// The tiles of the picture: site-type colours, one square per tile for small
// grids, and for large ones blocks of k x k tiles, each coloured by its most
// frequent site type, hatched when it holds several and paler when it is
// partly empty, with equal neighbours in a row merged into one rectangle.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>

#include "svg_parts.h"

namespace vorkel::inspector::svg {
namespace {

const char* known_colour(const std::string& name)
{
    static const std::pair<const char*, const char*> known[] = {
        {"core", "#4e79a7"},     {"memoryDmux", "#b07aa1"}, {"RegularIO", "#59a14f"},
        {"GlobalIO", "#f28e2b"}, {"GlobalMUX", "#76b7b2"},
    };
    for (const auto& [n, c] : known)
        if (name == n)
            return c;
    return nullptr;
}
constexpr const char* palette[] = {"#edc948", "#9c755f", "#bab0ac", "#ff9da7", "#8cd17d",
                                   "#86bcb6", "#d4a6c8", "#79706e", "#a0cbe8", "#ffbe7d"};

// Past the palette, hues step by the golden angle so that no two site types
// share a colour; the reds around hue 0 stay reserved for the overlap.
std::string generated_colour(std::size_t n)
{
    double hue = std::fmod(static_cast<double>(n) * 137.508, 320.0) + 20.0;
    const double s = 0.45, l = 0.55;
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    const double rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    const auto& p = rgb[static_cast<int>(hue / 60.0) % 6];
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>((p[0] + l - c / 2) * 255 + 0.5),
                  static_cast<unsigned>((p[1] + l - c / 2) * 255 + 0.5),
                  static_cast<unsigned>((p[2] + l - c / 2) * 255 + 0.5));
    return text;
}

} // namespace

colouring colour_sites(const grid_run& run)
{
    colouring c;
    std::size_t next = 0;
    const std::vector<std::int64_t> tiles = run.tiles_per_site();
    for (std::size_t i = 0; i < run.site_count(); ++i) {
        const std::string& name = run.description().sites[i].name;
        const auto at = std::find(c.names.begin(), c.names.end(), name);
        if (at == c.names.end()) {
            const char* known = known_colour(name);
            c.names.push_back(name);
            c.colours.push_back(known                          ? std::string(known)
                                : next < std::size(palette) ? std::string(palette[next])
                                                            : generated_colour(next));
            next += known ? 0 : 1;
            c.tiles.push_back(0);
        }
        c.of_site.push_back(static_cast<std::size_t>(std::find(c.names.begin(), c.names.end(), name) - c.names.begin()));
        c.tiles[c.of_site.back()] += tiles[i];
    }
    return c;
}

void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L)
{
    const VorkelPl_arch& a = run.arch();
    std::vector<std::vector<std::int64_t>> groups(c.names.size() + 1);
    for (std::int64_t e = 0; e < run.cell_count(); ++e) {
        const site* s = a.plmtMatrix[e].siteType;
        groups[s ? c.of_site[run.index_of(s)] : c.names.size()].push_back(e);
    }
    out << "<g stroke=\"#a0a0a0\" stroke-width=\"0.5\">\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        out << "<g fill=\"" << (g < c.names.size() ? c.colours[g] : empty_fill) << "\">\n";
        for (std::int64_t e : groups[g]) {
            const plmtCell& cell = a.plmtMatrix[e];
            const coord_t tile{static_cast<std::int32_t>(e / L.rows), static_cast<std::int32_t>(e % L.rows)};
            out << "<rect x=\"" << L.x(tile.x) << "\" y=\"" << L.y(tile.y) << "\" width=\"" << L.sx << "\" height=\""
                << L.sy << "\"><title>tile " << pos(tile) << ": "
                << (cell.siteType ? xml(cell.siteType->name) + " " + pos({cell.locX, cell.locY}) : "empty")
                << "</title></rect>\n";
        }
        out << "</g>\n";
    }
    out << "</g>\n";
}

void draw_blocks(std::ostream& out, const grid_run& run, const colouring& c, const layout& L)
{
    const VorkelPl_arch& a = run.arch();
    const std::size_t kinds = c.names.size();
    std::vector<std::uint32_t> count(static_cast<std::size_t>(L.bcols) * static_cast<std::size_t>(L.brows) * kinds, 0);
    for (std::int64_t e = 0; e < run.cell_count(); ++e)
        if (const site* s = a.plmtMatrix[e].siteType) {
            const auto bx = static_cast<std::size_t>(e / L.rows / L.block_x);
            const auto by = static_cast<std::size_t>(e % L.rows / L.block_y);
            ++count[(bx * static_cast<std::size_t>(L.brows) + by) * kinds + c.of_site[run.index_of(s)]];
        }

    // A block's look: its most frequent kind (or -1 when empty), whether it is
    // mixed (no kind holds three quarters of its occupied tiles: a thin column
    // of another kind does not hatch a block), and how full it is, in quarters.
    struct look {
        int kind = -1, fill = 0;
        bool mixed = false;
        bool operator==(const look& o) const { return kind == o.kind && fill == o.fill && mixed == o.mixed; }
    };
    auto look_of = [&](int bx, int by) {
        const std::uint32_t* n = &count[(static_cast<std::size_t>(bx) * static_cast<std::size_t>(L.brows) +
                                        static_cast<std::size_t>(by)) * kinds];
        look l;
        std::int64_t occupied = 0;
        for (std::size_t k = 0; k < kinds; ++k) {
            occupied += n[k];
            if (n[k] > 0 && (l.kind < 0 || n[k] > n[l.kind]))
                l.kind = static_cast<int>(k);
        }
        const std::int64_t tiles = std::int64_t{std::min(L.columns - bx * L.block_x, L.block_x)} *
                                   std::min(L.rows - by * L.block_y, L.block_y);
        l.mixed = l.kind >= 0 && 4 * std::int64_t{n[l.kind]} < 3 * occupied;
        l.fill = occupied == 0 ? 0 : static_cast<int>((4 * occupied + tiles - 1) / tiles);
        return l;
    };

    struct span {
        int bx, by, len;
    };
    std::map<std::pair<int, int>, std::vector<span>> by_look; // (kind, fill) -> spans
    std::vector<span> hatched;
    for (int by = 0; by < L.brows; ++by)
        for (int bx = 0; bx < L.bcols;) {
            const look l = look_of(bx, by);
            int len = 1;
            while (bx + len < L.bcols && look_of(bx + len, by) == l)
                ++len;
            if (l.kind >= 0)
                by_look[{l.kind, l.fill}].push_back({bx, by, len});
            if (l.mixed)
                hatched.push_back({bx, by, len});
            bx += len;
        }

    static const char* const opacity[] = {"0", "0.4", "0.6", "0.8", "1"};
    auto rects = [&](const std::vector<span>& spans) {
        for (const span& p : spans)
            out << "<rect x=\"" << L.x(p.bx) << "\" y=\"" << L.y(p.by) << "\" width=\"" << p.len * L.sx
                << "\" height=\"" << L.sy << "\"/>\n";
    };
    for (const auto& [key, spans] : by_look) {
        out << "<g fill=\"" << c.colours[static_cast<std::size_t>(key.first)] << "\" fill-opacity=\""
            << opacity[key.second] << "\">\n";
        rects(spans);
        out << "</g>\n";
    }
    out << "<g fill=\"url(#mixed)\">\n";
    rects(hatched);
    out << "</g>\n";
}

} // namespace vorkel::inspector::svg
