// The lookup's words. The block over an empty tile is found as the picture
// finds it: the blocks rooted at the tile or below and left of it, within the
// reach of the largest block, the later in the picture's order winning.
#include "grid/lookup_text.h"

#include <algorithm>

#include "grid/block_cover.h"
#include "grid/text_format.h"

namespace vorkel::inspector {
namespace {

// Why a coordinate has no line: below the first, past the last, or a gap.
std::string no_line(const char* axis, std::int32_t c, std::int32_t highest, const std::int32_t* table, const char* line)
{
    const std::string v = std::string(axis) + " " + std::to_string(c);
    if (c < 0)
        return v + " < 0";
    if (c > highest)
        return v + " > " + std::to_string(highest) + ", the last " + axis;
    if (table == nullptr || table[c] < 0)
        return v + " has no tile " + line;
    return {};
}

} // namespace

std::string lookup_words(const built_grid& run, const lookup_answer& l, std::string (*name)(const std::string&))
{
    auto shown = [&](const std::string& n) { return name != nullptr ? name(n) : name_shown(n); };
    const VorkelPl_arch& a = run.arch();
    if (l.cell == nullptr) {
        std::string why = no_line("x", l.loc.x, a.maxX, a.xToTileX, "column");
        const std::string why_y = no_line("y", l.loc.y, a.maxY, a.yToTileY, "row");
        why += (why.empty() || why_y.empty() ? "" : "; ") + why_y;
        const bool outside = l.loc.x < 0 || l.loc.y < 0 || l.loc.x > a.maxX || l.loc.y > a.maxY;
        return (outside ? "outside the grid" : "no tile") + (why.empty() ? std::string() : " (" + why + ")") +
               "; the row lookup of y " + std::to_string(l.loc.y) + " gives " +
               (l.row < 0 ? "no row" : "row " + std::to_string(l.row));
    }
    if (l.cell->siteType != nullptr)
        return shown(l.cell->siteType->name) + " " + position({l.cell->locX, l.cell->locY});
    block_size largest;
    for (const site_description& s : run.description().sites) {
        largest.width = std::max(largest.width, s.block.width);
        largest.height = std::max(largest.height, s.block.height);
    }
    if (largest.single())
        return "empty tile";
    const block_cover cover(a);
    const tile_region scan = cover.reaching({l.tile.x, l.tile.y, l.tile.x, l.tile.y}, largest);
    std::string found = "empty tile";
    for (std::int32_t tx = scan.x0; tx <= scan.x1; ++tx)
        for (std::int32_t ty = scan.y0; ty <= scan.y1; ++ty) {
            const plmtCell& c = a.plmtMatrix[a.plmtCellIndex(tx, ty)];
            if (c.siteType == nullptr)
                continue;
            const block_size b = run.description().sites[run.index_of(c.siteType)].block;
            if (b.single())
                continue;
            const tile_region r = cover.of({tx, ty}, {c.locX, c.locY}, b);
            if (l.tile.x <= r.x1 && l.tile.y <= r.y1)
                found = "empty tile, covered by the " + std::to_string(b.width) + " x " + std::to_string(b.height) +
                        " block of " + shown(c.siteType->name) + " " + position({c.locX, c.locY}) + " on tile " +
                        position({tx, ty});
        }
    return found;
}

} // namespace vorkel::inspector
