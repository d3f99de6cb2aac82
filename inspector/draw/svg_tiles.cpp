// The tiles of the picture for a view small enough: one square per tile with
// a tooltip (svg_blocks.cpp draws the large ones). A block that covers more
// than one tile is drawn across them: its other tiles, where empty, in its
// colour but paler, the whole block outlined and its root (the tile holding
// the location) marked with a dot.
#include <algorithm>

#include "draw/svg_drawing.h"
#include "grid/block_cover.h"
#include "grid/text_format.h"

namespace vorkel::inspector::svg {

// Finds the blocks larger than one tile that touch the view and notes which empty tiles they
// cover. Indices in part_of point into v.blocks, so the order of that list must not change
// afterwards.
view_blocks blocks_in_view(const built_grid& run, const layout& L)
{
    view_blocks v;
    // Width and height are maximised separately: types of 1 x 4 and 4 x 1 give 4 x 4. That can
    // widen the scan but never miss a root.
    block_size largest;
    for (const site_description& s : run.description().sites) {
        largest.width = std::max(largest.width, s.block.width);
        largest.height = std::max(largest.height, s.block.height);
    }
    if (largest.single())
        return v;
    const VorkelPl_arch& a = run.arch();
    const tile_region view{L.x0, L.y0, L.x0 + L.columns - 1, L.y0 + L.rows - 1};
    const block_cover cover(a);
    // Blocks extend right and up from their root, so one rooted left of or below the view can
    // still reach into it. With a width of 4 and a view starting at coordinate 10, the scan goes
    // back to the tile column holding coordinate 7.
    const tile_region scan = cover.reaching(view, largest);
    v.rows = L.rows;
    v.part_of.assign(static_cast<std::size_t>(L.columns) * static_cast<std::size_t>(L.rows), -1);
    for (std::int32_t tx = scan.x0; tx <= scan.x1; ++tx)
        for (std::int32_t ty = scan.y0; ty <= scan.y1; ++ty) {
            const plmtCell& c = a.plmtMatrix[a.plmtCellIndex(tx, ty)];
            if (c.siteType == nullptr)
                continue;
            const std::size_t site = run.index_of(c.siteType);
            const block_size b = run.description().sites[site].block;
            if (b.single())
                continue;
            const tile_region r = cover.of({tx, ty}, {c.locX, c.locY}, b);
            // The scan ends at the view's last column and row, so a block can miss the view just
            // on the left or below. Blocks that stay within their root tile need no outline.
            if (r.x1 < view.x0 || r.y1 < view.y0 || (r.x0 == r.x1 && r.y0 == r.y1))
                continue;
            const auto index = static_cast<std::int32_t>(v.blocks.size());
            v.blocks.push_back({site, {tx, ty}, {c.locX, c.locY}, r});
            // Clamping to the view keeps the index into part_of in range. The root and occupied
            // tiles are left out, as they show their own colour; where two blocks cover the same
            // empty tile, the later one scanned is kept.
            for (std::int32_t x = std::max(r.x0, view.x0); x <= std::min(r.x1, view.x1); ++x)
                for (std::int32_t y = std::max(r.y0, view.y0); y <= std::min(r.y1, view.y1); ++y)
                    if ((x != tx || y != ty) && a.plmtMatrix[a.plmtCellIndex(x, y)].siteType == nullptr)
                        v.part_of[v.at(x - L.x0, y - L.y0)] = index;
        }
    return v;
}

void draw_block_outlines(std::ostream& out, const view_blocks& v, const layout& L)
{
    if (v.blocks.empty())
        return;
    // A sixth of the tile's shorter side, so 2 pixels for a tile of 12, but no less than 1.5 so
    // that the dot stays visible.
    const double dot = std::max(std::min(L.tile_w(), L.tile_h()) / 6, 1.5);
    out << "<g id=\"blocks\" fill=\"none\" stroke=\"" << look::block_ink << "\" stroke-width=\"1.5\">\n";
    for (const drawn_block& b : v.blocks) {
        // Cut to the view, as the tiles are.
        const std::int32_t x0 = std::max(b.covers.x0, L.x0), x1 = std::min(b.covers.x1, L.x0 + L.columns - 1);
        const std::int32_t y0 = std::max(b.covers.y0, L.y0), y1 = std::min(b.covers.y1, L.y0 + L.rows - 1);
        // Rows grow upwards while SVG's y grows downwards, so the top edge comes from the highest
        // row, y1, and the bottom edge from y0.
        const double left = L.tile_left(x0), top = L.tile_top(y1);
        out << "<rect x=\"" << px(left) << "\" y=\"" << px(top) << "\" width=\""
            << px(L.tile_left(x1) + L.tile_w() - left) << "\" height=\"" << px(L.tile_top(y0) + L.tile_h() - top)
            << "\"/>\n";
        // A block reaching in from outside the view gets its outline but no dot, because its root
        // tile is not drawn.
        if (L.shows(b.tile))
            out << "<circle cx=\"" << px(L.tile_left(b.tile.x) + L.tile_w() / 2) << "\" cy=\""
                << px(L.tile_top(b.tile.y) + L.tile_h() / 2) << "\" r=\"" << px(dot) << "\" fill=\"" << look::block_ink
                << "\" stroke=\"none\"/>\n";
    }
    out << "</g>\n";
}

// Tiles are grouped by fill so that the colour is written once per group instead of on each
// square. Expects an unfolded view, where tile offsets serve as drawing positions, and a `v` built
// for the same layout.
void draw_tiles(std::ostream& out, const built_grid& run, const look::colouring& c, const layout& L,
                const view_blocks& v, progress_counter* progress)
{
    const VorkelPl_arch& a = run.arch();
    // Per kind its tiles, then the empty tiles, then per kind the tiles its
    // blocks cover without standing on them.
    const std::size_t kinds = c.names.size();
    // With 3 kinds there are 7 groups: 0 to 2 for occupied tiles, 3 for empty ones, and 4 to 6 for
    // empty tiles covered by a block of kind 0 to 2.
    std::vector<std::vector<coord_t>> groups(2 * kinds + 1);
    for (std::int32_t tx = L.x0; tx < L.x0 + L.columns; ++tx)
        for (std::int32_t ty = L.y0; ty < L.y0 + L.rows; ++ty) {
            const site* s = a.plmtMatrix[a.plmtCellIndex(tx, ty)].siteType;
            std::size_t g = s ? c.of_site[run.index_of(s)] : kinds;
            if (s == nullptr)
                if (const drawn_block* b = v.covering(tx - L.x0, ty - L.y0))
                    g = kinds + 1 + c.of_site[b->site];
            groups[g].push_back({tx, ty});
        }
    // Each tile lands in exactly one group, so the group sizes counted below add up to this total.
    if (progress != nullptr)
        progress->start(std::int64_t{L.columns} * L.rows);
    out << "<g stroke=\"#a0a0a0\" stroke-width=\"0.5\">\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Covered groups without tiles are dropped, while the plain kinds and the empty group are
        // written even when they hold none.
        if (g > kinds && groups[g].empty())
            continue;
        if (g <= kinds)
            out << "<g fill=\"" << (g < kinds ? c.colours[g] : look::empty_fill) << "\">\n";
        else
            out << "<g fill=\"" << c.colours[g - kinds - 1] << "\" fill-opacity=\"0.45\">\n";
        for (const coord_t tile : groups[g]) {
            const plmtCell& cell = a.plmtMatrix[a.plmtCellIndex(tile.x, tile.y)];
            std::string what;
            if (cell.siteType != nullptr) {
                what = xml(look::display_name(cell.siteType->name)) + " " + position({cell.locX, cell.locY});
            } else if (g > kinds) {
                // Dereferencing is fine here: a tile enters these groups only when covering
                // returned a block for it, and `v` has not changed since.
                const drawn_block& b = *v.covering(tile.x - L.x0, tile.y - L.y0);
                const block_size size = run.description().sites[b.site].block;
                what = "empty, covered by the " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                       " block of " + xml(look::display_name(run.site_at(b.site).name)) + " " + position(b.loc) +
                       " on tile " + position(b.tile);
            } else {
                what = "empty";
            }
            out << "<rect x=\"" << L.x(tile.x - L.x0) << "\" y=\"" << L.y(tile.y - L.y0) << "\" width=\"" << L.sx
                << "\" height=\"" << L.sy << "\"><title>tile " << position(tile) << ": " << what << "</title></rect>\n";
        }
        count(progress, static_cast<std::int64_t>(groups[g].size()));
        out << "</g>\n";
    }
    out << "</g>\n";
}

} // namespace vorkel::inspector::svg
