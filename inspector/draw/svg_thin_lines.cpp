// Taking a block's tiles of one site type line by line, the fullest first.
#include "draw/svg_thin_lines.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace vorkel::inspector::svg {

// Tiles must be distinct and lie within 0..w-1 and 0..h-1, since they index the counters directly.
// No tiles at all in a non-empty block give true with no lines.
bool thin_lines(const std::vector<local_tile>& tiles, int w, int h, std::vector<line>& lines,
                std::vector<int>& per_column, std::vector<int>& per_row, std::vector<char>& covered)
{
    lines.clear();
    if (static_cast<std::int64_t>(tiles.size()) >= std::int64_t{w} * h)
        return false;
    // A longer side of 3 allows one line, 8 allows two, and 25 is capped at four.
    const std::size_t most = static_cast<std::size_t>(std::min(4, std::max(1, std::max(w, h) / 4)));
    covered.assign(tiles.size(), 0);
    std::size_t left = tiles.size();
    while (left > 0 && lines.size() < most) {
        // Counts restart each pass so that covered tiles no longer weigh. In an 8 x 8 block with
        // its first column and row full, the column wins the 8 to 8 tie, then the row is taken
        // from 1 to 7.
        per_column.assign(static_cast<std::size_t>(w), 0);
        per_row.assign(static_cast<std::size_t>(h), 0);
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (!covered[i]) {
                ++per_column[static_cast<std::size_t>(tiles[i].c)];
                ++per_row[static_cast<std::size_t>(tiles[i].r)];
            }
        const auto bc = static_cast<int>(std::max_element(per_column.begin(), per_column.end()) - per_column.begin());
        const auto br = static_cast<int>(std::max_element(per_row.begin(), per_row.end()) - per_row.begin());
        // A column of a one-column block is the block itself, and so is a row of a one-row block.
        const bool vertical =
            w > 1 && (h == 1 || per_column[static_cast<std::size_t>(bc)] >= per_row[static_cast<std::size_t>(br)]);
        // The chosen line holds at least one uncovered tile, so the inverted ends get replaced and
        // the loop advances. Gaps between the ends are spanned.
        line l{vertical, vertical ? bc : br, INT32_MAX, INT32_MIN};
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const int at = vertical ? tiles[i].c : tiles[i].r;
            const int along = vertical ? tiles[i].r : tiles[i].c;
            if (covered[i] || at != l.at)
                continue;
            covered[i] = 1;
            --left;
            l.from = std::min(l.from, along);
            l.to = std::max(l.to, along);
        }
        lines.push_back(l);
    }
    // On false, `lines` may hold a partial result.
    return left == 0;
}

} // namespace vorkel::inspector::svg
