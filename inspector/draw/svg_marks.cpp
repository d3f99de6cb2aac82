// Marks over the tiles: the clashing tile of an overlap and the --lookup
// points. Their texts stand in the header and the legend, never over tiles.
#include <algorithm>
#include <string>

#include "draw/svg_drawing.h"

namespace vorkel::inspector::svg {

// The clashing tile keeps the colour of the site type already on it, the one
// that clashed fills its lower right corner, and a red ring makes it findable
// in any grid. In a folded view the mark takes the tile's whole block.
void draw_overlap(std::ostream& out, const built_grid& run, const look::colouring& c, const layout& L)
{
    const auto& o = run.overlap_found();
    if (!o || !L.shows(o->tile))
        return;
    const int bx = (o->tile.x - L.x0) / L.block_x, by = (o->tile.y - L.y0) / L.block_y;
    const int x = L.x(bx), y = L.y(by) + L.sy - L.h(by), w = L.w(bx), h = L.h(by);
    const int cx = x + w / 2, cy = y + h / 2;
    out << "<g id=\"overlap\">\n";
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h << "\" fill=\""
        << c.colours[c.of_site[o->holder]] << "\"/>\n";
    out << "<polygon points=\"" << x + w << "," << y << " " << x + w << "," << y + h << " " << x << "," << y + h
        << "\" fill=\"" << c.colours[c.of_site[o->incoming]] << "\"/>\n";
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h
        << "\" fill=\"none\" stroke=\"" << look::alarm << "\" stroke-width=\"" << std::max(2, std::min(w, h) / 8)
        << "\"/>\n";
    out << "<circle cx=\"" << cx << "\" cy=\"" << cy << "\" r=\"" << std::max(w, h) * 7 / 10 + 10
        << "\" fill=\"none\" stroke=\"" << look::alarm << "\" stroke-width=\"2\"/>\n";
    out << "</g>\n";
}

// A ring around the tile (at least a few pixels across) and the lookup's
// number on top of it, on a white halo so that it reads over any colour.
void draw_lookups(std::ostream& out, const std::vector<lookup_answer>& lookups, const layout& L)
{
    bool any = false;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        const coord_t t = lookups[i].tile;
        if (t.x < 0 || t.y < 0 || !L.shows(t))
            continue;
        if (!any)
            out << "<g id=\"lookups\" fill=\"none\" stroke=\"" << look::lookup_ink << "\">\n";
        any = true;
        const double cx = L.tile_left(t.x) + L.tile_w() / 2, cy = L.tile_top(t.y) + L.tile_h() / 2;
        const double r = std::max(std::max(L.tile_w(), L.tile_h()) * 0.6, 5.0);
        out << "<circle cx=\"" << px(cx) << "\" cy=\"" << px(cy) << "\" r=\"" << px(r) << "\" stroke-width=\"1.5\"/>\n";
        // Centred on top of its own ring: beside it, at the upper right, the
        // number sat as near the ring of the tile up and right of it.
        out << "<text x=\"" << px(cx) << "\" y=\"" << px(cy - r - 2) << "\" text-anchor=\"middle\" font-size=\""
            << label_font << "\" font-weight=\"bold\" fill=\"" << look::lookup_ink
            << "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">" << i + 1 << "</text>\n";
    }
    if (any)
        out << "</g>\n";
}

} // namespace vorkel::inspector::svg
