// The tiles of the picture: site-type colours and, for a view small enough,
// one square per tile with a tooltip (svg_blocks.cpp draws the large ones).
#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "svg_drawing.h"

namespace vorkel::inspector::svg {
namespace {

const char* known_colour(const std::string& name)
{
    static const std::pair<const char*, const char*> known[] = {
        {detail::core, "#4e79a7"},      {detail::memory_dmux, "#b07aa1"}, {detail::regular_io, "#59a14f"},
        {detail::global_io, "#f28e2b"}, {detail::global_mux, "#76b7b2"},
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
            c.colours.push_back(known                       ? std::string(known)
                                : next < std::size(palette) ? std::string(palette[next])
                                                            : generated_colour(next));
            next += known ? 0 : 1;
            c.tiles.push_back(0);
        }
        c.of_site.push_back(
            static_cast<std::size_t>(std::find(c.names.begin(), c.names.end(), name) - c.names.begin()));
        c.tiles[c.of_site.back()] += tiles[i];
    }
    return c;
}

void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L, progress_counter* progress)
{
    const VorkelPl_arch& a = run.arch();
    const std::int64_t grid_rows = std::int64_t{a.maxTileY} + 1;
    std::vector<std::vector<coord_t>> groups(c.names.size() + 1);
    for (std::int32_t tx = L.x0; tx < L.x0 + L.columns; ++tx)
        for (std::int32_t ty = L.y0; ty < L.y0 + L.rows; ++ty) {
            const site* s = a.plmtMatrix[std::int64_t{tx} * grid_rows + ty].siteType;
            groups[s ? c.of_site[run.index_of(s)] : c.names.size()].push_back({tx, ty});
        }
    if (progress != nullptr)
        progress->start(std::int64_t{L.columns} * L.rows);
    out << "<g stroke=\"#a0a0a0\" stroke-width=\"0.5\">\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        out << "<g fill=\"" << (g < c.names.size() ? c.colours[g] : empty_fill) << "\">\n";
        for (const coord_t tile : groups[g]) {
            const plmtCell& cell = a.plmtMatrix[std::int64_t{tile.x} * grid_rows + tile.y];
            out << "<rect x=\"" << L.x(tile.x - L.x0) << "\" y=\"" << L.y(tile.y - L.y0) << "\" width=\"" << L.sx
                << "\" height=\"" << L.sy << "\"><title>tile " << pos(tile) << ": "
                << (cell.siteType ? xml(cell.siteType->name) + " " + pos({cell.locX, cell.locY}) : "empty")
                << "</title></rect>\n";
        }
        count(progress, static_cast<std::int64_t>(groups[g].size()));
        out << "</g>\n";
    }
    out << "</g>\n";
}

} // namespace vorkel::inspector::svg
