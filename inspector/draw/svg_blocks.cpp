// Large views, one square per k x k tiles. Tiles are counted over their
// cover: an empty tile under a block of several tiles counts for the block's
// site type, so that a column of 1 x 5 memories is a column, not a dash every
// five rows. A square shows its site types side by side (and its empty
// tiles), each over a share of its pixels in proportion to its tiles; what a
// square cannot give a site type in whole pixels is carried to the next
// square of its column, so that over the picture each site type's painted
// area follows its tiles. A site type whose tiles in a square lie on a few tile columns or rows
// (an I/O ring, a memory or DSP column) would blur into such a share: it is
// drawn instead as lines at its true position over the squares, at least one
// pixel wide, and lines that continue from square to square are joined.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "draw/svg_drawing.h"
#include "draw/svg_thin_lines.h"
#include "grid/block_cover.h"

namespace vorkel::inspector::svg {
namespace {

// Lines of one site type joined across blocks: a line continues the last
// one on the same tile column (or row) when the gap between them is shorter
// than a block, which the picture could not show anyway.
class line_set {
public:
    void add(std::size_t kind, const line& l, int gap_allowed)
    {
        const auto key = std::make_tuple(kind, l.vertical, l.at);
        const auto open = open_.find(key);
        if (open != open_.end()) {
            line& last = lines_[open->second].second;
            if (l.from - last.to - 1 < gap_allowed) {
                last.to = std::max(last.to, l.to);
                return;
            }
        }
        open_[key] = lines_.size();
        lines_.push_back({kind, l});
    }
    // Grouped by kind, so that each kind's lines share one fill.
    std::vector<std::pair<std::size_t, line>> sorted() const
    {
        std::vector<std::pair<std::size_t, line>> all = lines_;
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }

private:
    std::vector<std::pair<std::size_t, line>> lines_;
    std::map<std::tuple<std::size_t, bool, std::int32_t>, std::size_t> open_;
};

// A square's share of one kind (-1: the empty tiles): its tiles and the sums
// of their columns and rows within the square, which place it.
struct share {
    int kind;
    std::int64_t tiles;
    double column_sum, row_sum;
};

// A run of whole pixels across a square given to one kind.
struct part {
    int kind, pixels;
};

// A square's pixels, side by side: across its width (`vertical` parts, one
// beside the other) or up its height, in the order the kinds lie in.
struct square_fill {
    bool vertical = true;
    std::vector<part> parts;
};

// The square's `width` x `height` pixels given out in proportion to the
// shares of `base` tiles, along the side on which the kinds lie farther
// apart. Each kind's fraction of a pixel left over is carried to the next
// square of the column, while the kind goes on appearing there.
square_fill split(std::vector<share> shares, std::int64_t base, int w, int h, int width, int height,
                  std::vector<std::pair<int, double>>& carry)
{
    square_fill f;
    if (shares.empty() || base <= 0)
        return f;
    // Where the kinds' middles lie, as shares of the square's sides.
    double lo_c = 1e18, hi_c = -1e18, lo_r = 1e18, hi_r = -1e18;
    for (const share& s : shares) {
        const double mc = s.column_sum / double(s.tiles) / std::max(w, 1);
        const double mr = s.row_sum / double(s.tiles) / std::max(h, 1);
        lo_c = std::min(lo_c, mc);
        hi_c = std::max(hi_c, mc);
        lo_r = std::min(lo_r, mr);
        hi_r = std::max(hi_r, mr);
    }
    f.vertical = hi_c - lo_c >= hi_r - lo_r;
    std::stable_sort(shares.begin(), shares.end(), [&](const share& a, const share& b) {
        return f.vertical ? a.column_sum / double(a.tiles) < b.column_sum / double(b.tiles)
                          : a.row_sum / double(a.tiles) < b.row_sum / double(b.tiles);
    });
    const int side = f.vertical ? width : height;
    std::vector<double> want(shares.size());
    int given = 0;
    std::size_t fullest = 0;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        double owed = 0;
        for (const auto& [kind, left] : carry)
            if (kind == shares[i].kind)
                owed = left;
        want[i] = double(shares[i].tiles) * side / double(base) + owed;
        const int px = std::max(0, static_cast<int>(std::lround(want[i])));
        f.parts.push_back({shares[i].kind, px});
        given += px;
        if (shares[i].tiles > shares[fullest].tiles)
            fullest = i;
    }
    // Rounding may give a pixel too many or too few: the fullest kind takes the difference.
    f.parts[fullest].pixels = std::max(0, f.parts[fullest].pixels + side - given);
    given = 0;
    for (const part& p : f.parts)
        given += p.pixels;
    for (std::size_t i = 0; i < f.parts.size() && given > side; ++i) {
        const int cut = std::min(f.parts[i].pixels, given - side);
        f.parts[i].pixels -= cut;
        given -= cut;
    }
    // The empty tiles' fraction is not carried: a few empty tiles between a
    // column's memories would add up to white dashes beside its line.
    carry.clear();
    for (std::size_t i = 0; i < shares.size(); ++i)
        if (shares[i].kind >= 0)
            carry.emplace_back(shares[i].kind, want[i] - f.parts[i].pixels);
    std::vector<part> kept;
    for (const part& p : f.parts)
        if (p.pixels > 0)
            kept.push_back(p);
    f.parts = kept;
    return f;
}

void draw_lines(std::ostream& out, const look::colouring& c, const layout& L, const line_set& lines)
{
    // A line is at least a pixel wide and 3 long, so that a short one (a
    // few I/O pads) still shows, and no wider than its tiles, rounded.
    constexpr double thinnest = 1.0, shortest = 3.0;
    std::size_t group = SIZE_MAX;
    for (const auto& [kind, l] : lines.sorted()) {
        if (kind != group) {
            out << (group == SIZE_MAX ? "" : "</g>\n") << "<g fill=\"" << c.colours[kind] << "\">\n";
            group = kind;
        }
        const double across = l.vertical ? L.tile_w() : L.tile_h();
        const double along = l.vertical ? L.tile_h() : L.tile_w();
        // Whole pixels across, so that every line is drawn alike: a line
        // from 73.8 to 75.8 would render as three pixels of two shades, one
        // from 91.5 to 93.5 as another three.
        const double w = std::round(std::max(across, thinnest));
        const double len = std::max(double(l.to - l.from + 1) * along, shortest);
        double x = 0, y = 0;
        if (l.vertical) {
            x = std::round(L.tile_left(l.at) + (across - w) / 2);
            y = L.tile_top(l.to) - (len - double(l.to - l.from + 1) * along) / 2;
        } else {
            x = L.tile_left(l.from) - (len - double(l.to - l.from + 1) * along) / 2;
            y = std::round(L.tile_top(l.at) + (across - w) / 2);
        }
        out << "<rect x=\"" << px(x) << "\" y=\"" << px(y) << "\" width=\"" << px(l.vertical ? w : len)
            << "\" height=\"" << px(l.vertical ? len : w) << "\"/>\n";
    }
    if (group != SIZE_MAX)
        out << "</g>\n";
}

} // namespace

void draw_blocks(std::ostream& out, const built_grid& run, const look::colouring& c, const layout& L,
                 progress_counter* progress)
{
    const VorkelPl_arch& a = run.arch();
    const std::size_t kinds = c.names.size();
    if (progress != nullptr)
        progress->start(std::int64_t{L.columns} * L.rows);

    block_size largest;
    for (const site_description& d : run.description().sites) {
        largest.width = std::max(largest.width, d.block.width);
        largest.height = std::max(largest.height, d.block.height);
    }
    const block_cover cover(a);

    // Per square, the kinds present and their tiles; slot_of maps a kind to
    // its place in `present` while the square is being read.
    std::vector<int> slot_of(kinds, -1);
    std::vector<std::size_t> present;
    std::vector<std::vector<local_tile>> tiles_of;
    std::vector<line> lines;
    std::vector<int> per_column, per_row;
    std::vector<char> covered;
    std::vector<square_fill> fills(static_cast<std::size_t>(L.bcols) * static_cast<std::size_t>(L.brows));
    std::vector<std::pair<int, double>> carry;
    line_set thin;
    // Squares larger than this are left to their shares: a line of a square
    // of a million tiles is no line a reader could find again.
    constexpr std::int64_t largest_searched = 1 << 16;
    const bool search = std::int64_t{L.block_x} * L.block_y <= largest_searched;
    // The kind of each tile of one column of squares, over the cover (-1: empty).
    std::vector<std::int32_t> strip;

    for (int bx = 0; bx < L.bcols; ++bx) {
        const std::int32_t c0 = L.x0 + bx * L.block_x;
        const int w = std::min(L.block_x, L.columns - bx * L.block_x);
        strip.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(L.rows), -1);
        auto at = [&](std::int32_t tx, std::int32_t ty) -> std::int32_t& {
            return strip[static_cast<std::size_t>(tx - c0) * static_cast<std::size_t>(L.rows) +
                         static_cast<std::size_t>(ty - L.y0)];
        };
        for (std::int32_t tx = c0; tx < c0 + w; ++tx) {
            const plmtCell* column = a.plmtMatrix + a.plmtCellIndex(tx, L.y0);
            for (std::int32_t j = 0; j < L.rows; ++j)
                if (const site* s = column[j].siteType)
                    at(tx, L.y0 + j) = static_cast<std::int32_t>(c.of_site[run.index_of(s)]);
        }
        if (!largest.single()) {
            const tile_region here{c0, L.y0, c0 + w - 1, L.y0 + L.rows - 1};
            const tile_region scan = cover.reaching(here, largest);
            for (std::int32_t tx = scan.x0; tx <= scan.x1; ++tx)
                for (std::int32_t ty = scan.y0; ty <= scan.y1; ++ty) {
                    const plmtCell& cell = a.plmtMatrix[a.plmtCellIndex(tx, ty)];
                    if (cell.siteType == nullptr)
                        continue;
                    const std::size_t site = run.index_of(cell.siteType);
                    const block_size b = run.description().sites[site].block;
                    if (b.single())
                        continue;
                    const tile_region r = cover.of({tx, ty}, {cell.locX, cell.locY}, b);
                    const auto kind = static_cast<std::int32_t>(c.of_site[site]);
                    for (std::int32_t x = std::max(r.x0, here.x0); x <= std::min(r.x1, here.x1); ++x)
                        for (std::int32_t y = std::max(r.y0, here.y0); y <= std::min(r.y1, here.y1); ++y)
                            if (a.plmtMatrix[a.plmtCellIndex(x, y)].siteType == nullptr)
                                at(x, y) = kind;
                }
        }
        carry.clear();
        for (int by = 0; by < L.brows; ++by) {
            const std::int32_t r0 = L.y0 + by * L.block_y;
            const int h = std::min(L.block_y, L.rows - by * L.block_y);
            for (int i = 0; i < w; ++i)
                for (int j = 0; j < h; ++j) {
                    const std::int32_t k = at(c0 + i, r0 + j);
                    if (k < 0)
                        continue;
                    if (slot_of[static_cast<std::size_t>(k)] < 0) {
                        slot_of[static_cast<std::size_t>(k)] = static_cast<int>(present.size());
                        present.push_back(static_cast<std::size_t>(k));
                        if (tiles_of.size() < present.size())
                            tiles_of.emplace_back();
                    }
                    tiles_of[static_cast<std::size_t>(slot_of[static_cast<std::size_t>(k)])].push_back({i, j});
                }
            count(progress, std::int64_t{w} * h);

            // The solid kinds and the empty tiles share the square; the thin
            // kinds' tiles are left out of it, their lines drawn over it.
            std::vector<share> shares;
            std::int64_t base = std::int64_t{w} * h;
            // The empty tiles lie where no kind's do: their middle places
            // their share (in a memory column on every other row, under its line).
            double occupied_columns = 0, occupied_rows = 0;
            for (std::size_t p = 0; p < present.size(); ++p)
                for (const local_tile& tile : tiles_of[p]) {
                    occupied_columns += tile.c;
                    occupied_rows += tile.r;
                }
            for (std::size_t p = 0; p < present.size(); ++p) {
                const std::vector<local_tile>& t = tiles_of[p];
                if (search && thin_lines(t, w, h, lines, per_column, per_row, covered)) {
                    for (line ln : lines) {
                        ln.at += ln.vertical ? c0 : r0;
                        ln.from += ln.vertical ? r0 : c0;
                        ln.to += ln.vertical ? r0 : c0;
                        thin.add(present[p], ln, ln.vertical ? L.block_y : L.block_x);
                    }
                    base -= static_cast<std::int64_t>(t.size());
                    continue;
                }
                share sh{static_cast<int>(present[p]), static_cast<std::int64_t>(t.size()), 0, 0};
                for (const local_tile& tile : t) {
                    sh.column_sum += tile.c;
                    sh.row_sum += tile.r;
                }
                shares.push_back(sh);
            }
            std::int64_t solid = 0;
            for (const share& sh : shares)
                solid += sh.tiles;
            if (solid < base) {
                const double all = double(w) * h;
                shares.push_back(
                    {-1, base - solid, all * (w - 1) / 2 - occupied_columns, all * (h - 1) / 2 - occupied_rows});
            }
            fills[static_cast<std::size_t>(bx) * static_cast<std::size_t>(L.brows) + static_cast<std::size_t>(by)] =
                split(shares, base, w, h, L.w(bx), L.h(by), carry);
            for (std::size_t p = 0; p < present.size(); ++p) {
                slot_of[present[p]] = -1;
                tiles_of[p].clear();
            }
            present.clear();
        }
    }

    // Squares of one kind alone merge with equal neighbours of their row.
    std::map<int, std::vector<std::array<int, 4>>> rects; // kind -> x, y, width, height
    for (int by = 0; by < L.brows; ++by)
        for (int bx = 0; bx < L.bcols;) {
            const square_fill& f =
                fills[static_cast<std::size_t>(bx) * static_cast<std::size_t>(L.brows) + static_cast<std::size_t>(by)];
            const int top = L.y(by) + L.sy - L.h(by);
            if (f.parts.size() == 1) {
                int len = 1;
                while (bx + len < L.bcols) {
                    const square_fill& n =
                        fills[static_cast<std::size_t>(bx + len) * static_cast<std::size_t>(L.brows) +
                              static_cast<std::size_t>(by)];
                    if (n.parts.size() != 1 || n.parts[0].kind != f.parts[0].kind)
                        break;
                    ++len;
                }
                if (f.parts[0].kind >= 0)
                    rects[f.parts[0].kind].push_back({L.x(bx), top, (len - 1) * L.sx + L.w(bx + len - 1), L.h(by)});
                bx += len;
                continue;
            }
            int offset = 0;
            for (const part& p : f.parts) {
                if (p.kind >= 0 && p.pixels > 0)
                    rects[p.kind].push_back(
                        f.vertical ? std::array<int, 4>{L.x(bx) + offset, top, p.pixels, L.h(by)}
                                   : std::array<int, 4>{L.x(bx), top + L.h(by) - offset - p.pixels, L.w(bx), p.pixels});
                offset += p.pixels;
            }
            ++bx;
        }
    // Rectangles of one kind that stand one on another with the same edges
    // (the strips of squares split alike down a column, runs alike down the
    // rows) become one.
    for (auto& [kind, list] : rects) {
        std::sort(list.begin(), list.end(),
                  [](const auto& p, const auto& q) { return std::tie(p[0], p[2], p[1]) < std::tie(q[0], q[2], q[1]); });
        std::vector<std::array<int, 4>> merged;
        for (const auto& r : list) {
            if (!merged.empty()) {
                auto& last = merged.back();
                if (last[0] == r[0] && last[2] == r[2] && last[1] + last[3] == r[1]) {
                    last[3] += r[3];
                    continue;
                }
            }
            merged.push_back(r);
        }
        list = std::move(merged);
    }
    for (const auto& [kind, list] : rects) {
        out << "<g fill=\"" << c.colours[static_cast<std::size_t>(kind)] << "\">\n";
        for (const auto& r : list)
            out << "<rect x=\"" << r[0] << "\" y=\"" << r[1] << "\" width=\"" << r[2] << "\" height=\"" << r[3]
                << "\"/>\n";
        out << "</g>\n";
    }
    draw_lines(out, c, L, thin);
}

} // namespace vorkel::inspector::svg
