// Large views in blocks of k x k tiles. Each block takes the colour of its
// most frequent site type, hatched when it holds several and paler when it is
// partly empty; equal neighbours in a row merge into one rectangle. A site
// type whose tiles in a block lie on a few tile columns or rows (an I/O ring,
// a memory or DSP column) would vanish into such a colour: it is drawn
// instead as lines at its true position over the blocks, at least two pixels
// wide, and lines that continue from block to block are joined.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "draw/svg_drawing.h"
#include "draw/svg_thin_lines.h"

namespace vorkel::inspector::svg {
namespace {

// A block's look: its most frequent kind (or -1 when empty), whether it is
// mixed (no kind holds three quarters of its occupied tiles), and how full it
// is, in quarters. Thin kinds are drawn as lines and count for none of it.
struct look {
    int kind = -1, fill = 0;
    bool mixed = false;
    bool operator==(const look& o) const { return kind == o.kind && fill == o.fill && mixed == o.mixed; }
};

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

void draw_lines(std::ostream& out, const colouring& c, const layout& L, const line_set& lines)
{
    // A line is at least 2 pixels wide and 3 long, so that a short one (a
    // few I/O pads) still shows.
    constexpr double thinnest = 2.0, shortest = 3.0;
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

void draw_blocks(std::ostream& out, const built_grid& run, const colouring& c, const layout& L,
                 progress_counter* progress)
{
    const VorkelPl_arch& a = run.arch();
    const std::size_t kinds = c.names.size();
    if (progress != nullptr)
        progress->start(std::int64_t{L.columns} * L.rows);

    // Per block, the kinds present and their tiles; slot_of maps a kind to
    // its place in `present` while the block is being read.
    std::vector<int> slot_of(kinds, -1);
    std::vector<std::size_t> present;
    std::vector<std::vector<local_tile>> tiles_of;
    std::vector<line> lines;
    std::vector<int> per_column, per_row;
    std::vector<char> covered;
    std::vector<look> looks(static_cast<std::size_t>(L.bcols) * static_cast<std::size_t>(L.brows));
    line_set thin;
    // Blocks larger than this are left to their colours: a line of a block of
    // a million tiles is no line a reader could find again.
    constexpr std::int64_t largest_searched = 1 << 16;
    const bool search = std::int64_t{L.block_x} * L.block_y <= largest_searched;

    for (int bx = 0; bx < L.bcols; ++bx)
        for (int by = 0; by < L.brows; ++by) {
            const std::int32_t c0 = L.x0 + bx * L.block_x, r0 = L.y0 + by * L.block_y;
            const int w = std::min(L.block_x, L.columns - bx * L.block_x);
            const int h = std::min(L.block_y, L.rows - by * L.block_y);
            for (int i = 0; i < w; ++i) {
                const plmtCell* column = a.plmtMatrix + a.plmtCellIndex(c0 + i, r0);
                for (int j = 0; j < h; ++j) {
                    const site* s = column[j].siteType;
                    if (s == nullptr)
                        continue;
                    const std::size_t k = c.of_site[run.index_of(s)];
                    if (slot_of[k] < 0) {
                        slot_of[k] = static_cast<int>(present.size());
                        present.push_back(k);
                        if (tiles_of.size() < present.size())
                            tiles_of.emplace_back();
                    }
                    tiles_of[static_cast<std::size_t>(slot_of[k])].push_back({i, j});
                }
            }
            count(progress, std::int64_t{w} * h);

            look l;
            std::int64_t occupied = 0, most = 0;
            std::vector<std::int64_t> solid(present.size(), 0);
            for (std::size_t p = 0; p < present.size(); ++p) {
                const std::vector<local_tile>& t = tiles_of[p];
                if (search && thin_lines(t, w, h, lines, per_column, per_row, covered)) {
                    for (line ln : lines) {
                        ln.at += ln.vertical ? c0 : r0;
                        ln.from += ln.vertical ? r0 : c0;
                        ln.to += ln.vertical ? r0 : c0;
                        thin.add(present[p], ln, ln.vertical ? L.block_y : L.block_x);
                    }
                    continue;
                }
                solid[p] = static_cast<std::int64_t>(t.size());
                occupied += solid[p];
                if (solid[p] > most ||
                    (solid[p] == most && l.kind >= 0 && present[p] < static_cast<std::size_t>(l.kind))) {
                    most = solid[p];
                    l.kind = static_cast<int>(present[p]);
                }
            }
            l.mixed = l.kind >= 0 && 4 * most < 3 * occupied;
            l.fill =
                occupied == 0 ? 0 : static_cast<int>((4 * occupied + std::int64_t{w} * h - 1) / (std::int64_t{w} * h));
            looks[static_cast<std::size_t>(bx) * static_cast<std::size_t>(L.brows) + static_cast<std::size_t>(by)] = l;
            for (std::size_t p = 0; p < present.size(); ++p) {
                slot_of[present[p]] = -1;
                tiles_of[p].clear();
            }
            present.clear();
        }

    struct span {
        int bx, by, len;
    };
    auto look_at = [&](int bx, int by) -> const look& {
        return looks[static_cast<std::size_t>(bx) * static_cast<std::size_t>(L.brows) + static_cast<std::size_t>(by)];
    };
    std::map<std::pair<int, int>, std::vector<span>> by_look; // (kind, fill) -> spans
    std::vector<span> hatched;
    for (int by = 0; by < L.brows; ++by)
        for (int bx = 0; bx < L.bcols;) {
            const look& l = look_at(bx, by);
            int len = 1;
            while (bx + len < L.bcols && look_at(bx + len, by) == l)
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
            out << "<rect x=\"" << L.x(p.bx) << "\" y=\"" << L.y(p.by) + L.sy - L.h(p.by) << "\" width=\""
                << (p.len - 1) * L.sx + L.w(p.bx + p.len - 1) << "\" height=\"" << L.h(p.by) << "\"/>\n";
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
    draw_lines(out, c, L, thin);
}

} // namespace vorkel::inspector::svg
