// The tiles of the picture for a view small enough: one square per tile with
// a tooltip (svg_blocks.cpp draws the large ones).
#include "svg_drawing.h"
#include "text_format.h"

namespace vorkel::inspector::svg {

// Sorts the view's tiles into one group per colour, then writes each group as a <g> that states
// the fill once for all its squares. Grid coordinates pick the cells, while positions in the
// picture count from the view's first column and row.
void draw_tiles(std::ostream& out, const grid_run& run, const colouring& c, const layout& L, progress_counter* progress)
{
    const VorkelPl_arch& a = run.arch();
    // The extra last group takes the tiles without a site type; the others share their index with
    // `c.names` and `c.colours`.
    std::vector<std::vector<coord_t>> groups(c.names.size() + 1);
    for (std::int32_t tx = L.x0; tx < L.x0 + L.columns; ++tx)
        for (std::int32_t ty = L.y0; ty < L.y0 + L.rows; ++ty) {
            const site* s = a.plmtMatrix[a.plmtCellIndex(tx, ty)].siteType;
            groups[s ? c.of_site[run.index_of(s)] : c.names.size()].push_back({tx, ty});
        }
    if (progress != nullptr)
        progress->start(std::int64_t{L.columns} * L.rows);
    out << "<g stroke=\"#a0a0a0\" stroke-width=\"0.5\">\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        out << "<g fill=\"" << (g < c.names.size() ? c.colours[g] : empty_fill) << "\">\n";
        for (const coord_t tile : groups[g]) {
            const plmtCell& cell = a.plmtMatrix[a.plmtCellIndex(tile.x, tile.y)];
            // The name is cut before it is escaped, so that the cut can't split an entity such as
            // &amp;.
            out << "<rect x=\"" << L.x(tile.x - L.x0) << "\" y=\"" << L.y(tile.y - L.y0) << "\" width=\"" << L.sx
                << "\" height=\"" << L.sy << "\"><title>tile " << position(tile) << ": "
                << (cell.siteType ? xml(display_name(cell.siteType->name)) + " " + position({cell.locX, cell.locY})
                                  : "empty")
                << "</title></rect>\n";
        }
        count(progress, static_cast<std::int64_t>(groups[g].size()));
        out << "</g>\n";
    }
    out << "</g>\n";
}

} // namespace vorkel::inspector::svg
