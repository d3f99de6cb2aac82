// The many-point cut: the fixed index of the arrays, a chain per array that
// keeps its pieces in list order, and a search tree per array over its pieces.
#include "cut_session.h"

#include "messages.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vorkel::detail {
namespace {

// first_ of an array no point has cut yet, and of one whose only location was cut.
constexpr std::int32_t whole = -1;
constexpr std::int32_t gone = -2;
// tree_ of an array whose chain is still short: most arrays are cut only a
// few times, and a look along a few pieces costs less than keeping a tree.
constexpr std::int32_t no_tree_yet = -2;
// The longest chain looked along before its array gets a tree.
constexpr std::int32_t longest_chain = 12;
// The most points of one array that the deferred cut looks along its pieces
// for; an array with more gets a search tree.
constexpr std::ptrdiff_t most_points_looked_along = 24;

constexpr std::size_t most_pieces = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Ordered by row, then by column, both signed.
std::uint64_t key_of(std::int32_t x, std::int32_t y)
{
    return std::uint64_t{static_cast<std::uint32_t>(y) ^ 0x80000000u} << 32 |
           (static_cast<std::uint32_t>(x) ^ 0x80000000u);
}

std::uint64_t priority_of(std::int32_t slot)
{
    std::uint64_t h = static_cast<std::uint64_t>(slot) + 0x9e3779b97f4a7c15ULL;
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    return h;
}

} // namespace

cut_session::cut_session(const std::vector<siteLoc>& list, const VorkelPl_arch& arch, const cut_box& reach,
                         std::int64_t points)
    : list_(list), arch_(arch), index_(list, reach), first_(list.size(), whole), tree_(list.size(), no_tree_yet),
      chain_(list.size(), 0), alive_(list.size()), deferred_(arch.yToTileY == nullptr)
{
    if (deferred_)
        return; // no pieces are kept along the walk
    // The first cut of an array makes up to four pieces, a later one up to
    // three more; room for that without regrowing, within reason.
    const std::int64_t expected = std::min<std::int64_t>(points, static_cast<std::int64_t>(list.size()) * 4);
    pieces_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(4 * expected + 16, std::int64_t{1} << 20)));
}

std::int32_t cut_session::add_piece(const siteLoc& loc, std::int32_t next)
{
    if (pieces_.size() >= most_pieces)
        throw std::bad_alloc();
    const auto slot = static_cast<std::int32_t>(pieces_.size());
    pieces_.push_back({loc.xStart, loc.yStart, loc.xCount, loc.yCount, next, -1, -1});
    return slot;
}

siteLoc cut_session::loc_of(std::int32_t array, const piece& p) const
{
    const siteLoc& a = list_[static_cast<std::size_t>(array)];
    return {p.x, p.y, cut_x_step(a.xStep), cut_y_step(a.yStep), p.columns, p.rows};
}

void cut_session::note_diagnostics(const pieces& cut)
{
    if (arch_.yToTileY == nullptr)
        return; // no grid held: the row diagnostic never speaks
    for (int i = 0; i < cut.count; ++i)
        if (cut.kind[i] == piece_kind::left || cut.kind[i] == piece_kind::right)
            if (row_lacks_tile(arch_, cut.band_y))
                diagnostics_.push_back(cut.kind[i] == piece_kind::right);
}

void cut_session::cut(std::int32_t x, std::int32_t y)
{
    if (deferred_) {
        defer(x, y);
        return;
    }
    hits_.clear();
    index_.for_each_containing(x, y, [this](std::int32_t array) { hits_.push_back(array); });
    if (hits_.empty())
        return;
    // The one-at-a-time cut meets the arrays in list order, and writes their
    // diagnostics so. A point mostly lies in a few arrays: sorted in place,
    // without the library sort's moves of whole ranges.
    if (hits_.size() > 16) {
        std::sort(hits_.begin(), hits_.end());
    } else {
        for (std::size_t i = 1; i < hits_.size(); ++i) {
            const std::int32_t h = hits_[i];
            std::size_t j = i;
            for (; j > 0 && hits_[j - 1] > h; --j)
                hits_[j] = hits_[j - 1];
            hits_[j] = h;
        }
    }
    const std::uint64_t key = key_of(x, y);
    for (const std::int32_t array : hits_)
        cut_array(array, x, y, key);
}

// The point's cut of one array whose box holds it: of the array itself, or
// of the one piece of it that holds the point, if any.
void cut_session::cut_array(std::int32_t array, std::int32_t x, std::int32_t y, std::uint64_t key)
{
    {
        const std::int32_t first = first_[static_cast<std::size_t>(array)];
        if (first == whole) {
            cut_whole(array, x, y);
            return;
        }
        if (first == gone)
            return;
        const siteLoc& a = list_[static_cast<std::size_t>(array)];
        const std::int64_t sx = cut_x_step(a.xStep), sy = cut_y_step(a.yStep);
        // A gone piece has no columns, so no box.
        auto holds = [&](const piece& p) {
            return x >= p.x && y >= p.y && x <= p.x + sx * (p.columns - 1) && y <= p.y + sy * (p.rows - 1);
        };
        std::int32_t& tree = tree_[static_cast<std::size_t>(array)];
        if (tree == no_tree_yet) {
            if (chain_[static_cast<std::size_t>(array)] <= longest_chain) {
                // The pieces' boxes are disjoint, so the one that holds the
                // point is the only one, found along the chain as in the tree.
                for (std::int32_t s = first; s >= 0; s = pieces_[static_cast<std::size_t>(s)].next)
                    if (holds(pieces_[static_cast<std::size_t>(s)])) {
                        cut_piece(array, s, x, y);
                        break;
                    }
                return;
            }
            tree = -1;
            for (std::int32_t s = first; s >= 0; s = pieces_[static_cast<std::size_t>(s)].next)
                if (pieces_[static_cast<std::size_t>(s)].columns != 0)
                    tree_insert(tree, s);
        }
        const std::int32_t slot = last_at_or_before(tree, key);
        if (slot >= 0 && holds(pieces_[static_cast<std::size_t>(slot)]))
            cut_piece(array, slot, x, y);
    }
}

// An array's first cut: its pieces become its chain and its tree.
void cut_session::cut_whole(std::int32_t array, std::int32_t x, std::int32_t y)
{
    const pieces cut = cut_pieces(list_[static_cast<std::size_t>(array)], x, y);
    note_diagnostics(cut);
    if (cut.count == 0) {
        first_[static_cast<std::size_t>(array)] = gone;
        --alive_;
        return;
    }
    std::int32_t after = -1;
    for (int i = cut.count - 1; i >= 0; --i)
        after = add_piece(cut.piece[i], after);
    first_[static_cast<std::size_t>(array)] = after;
    chain_[static_cast<std::size_t>(array)] = cut.count;
    alive_ += static_cast<std::size_t>(cut.count) - 1;
}

// The first piece takes the slot of the piece it replaces, so the chain stays
// linked; the others follow it. All of them lie, in the tree's order, between
// the old piece and the one after it, so the slot keeps its place in the tree
// though its key may change, and the others go in beside it.
void cut_session::cut_piece(std::int32_t array, std::int32_t slot, std::int32_t x, std::int32_t y)
{
    const pieces cut = cut_pieces(loc_of(array, pieces_[static_cast<std::size_t>(slot)]), x, y);
    note_diagnostics(cut);
    std::int32_t& tree = tree_[static_cast<std::size_t>(array)];
    if (cut.count == 0) {
        if (tree != no_tree_yet)
            tree_erase(tree, slot);
        pieces_[static_cast<std::size_t>(slot)].columns = 0;
        --alive_;
        return;
    }
    std::int32_t after = pieces_[static_cast<std::size_t>(slot)].next;
    for (int i = cut.count - 1; i >= 1; --i)
        after = add_piece(cut.piece[i], after);
    piece& p = pieces_[static_cast<std::size_t>(slot)];
    p = {cut.piece[0].xStart, cut.piece[0].yStart, cut.piece[0].xCount, cut.piece[0].yCount, after, p.low, p.high};
    if (tree == no_tree_yet)
        chain_[static_cast<std::size_t>(array)] += cut.count - 1;
    else
        for (std::int32_t s = after, i = 1; i < cut.count; s = pieces_[static_cast<std::size_t>(s)].next, ++i)
            tree_insert(tree, s);
    alive_ += static_cast<std::size_t>(cut.count) - 1;
}

std::int32_t cut_session::last_at_or_before(std::int32_t tree, std::uint64_t key) const
{
    std::int32_t best = -1;
    while (tree >= 0) {
        const piece& p = pieces_[static_cast<std::size_t>(tree)];
        if (key_of(p.x, p.y) <= key) {
            best = tree;
            tree = p.high;
        } else {
            tree = p.low;
        }
    }
    return best;
}

// Into the pieces before `key` and those from it on.
void cut_session::tree_split(std::int32_t tree, std::uint64_t key, std::int32_t& low, std::int32_t& high)
{
    if (tree < 0) {
        low = high = -1;
        return;
    }
    piece& p = pieces_[static_cast<std::size_t>(tree)];
    if (key_of(p.x, p.y) < key) {
        tree_split(p.high, key, p.high, high);
        low = tree;
    } else {
        tree_split(p.low, key, low, p.low);
        high = tree;
    }
}

std::int32_t cut_session::tree_merge(std::int32_t low, std::int32_t high)
{
    if (low < 0)
        return high;
    if (high < 0)
        return low;
    if (priority_of(low) > priority_of(high)) {
        piece& p = pieces_[static_cast<std::size_t>(low)];
        p.high = tree_merge(p.high, high);
        return low;
    }
    piece& p = pieces_[static_cast<std::size_t>(high)];
    p.low = tree_merge(low, p.low);
    return high;
}

void cut_session::tree_insert(std::int32_t& tree, std::int32_t slot)
{
    const std::uint64_t key =
        key_of(pieces_[static_cast<std::size_t>(slot)].x, pieces_[static_cast<std::size_t>(slot)].y);
    const std::uint64_t priority = priority_of(slot);
    std::int32_t* link = &tree;
    while (*link >= 0 && priority_of(*link) > priority) {
        piece& p = pieces_[static_cast<std::size_t>(*link)];
        link = key < key_of(p.x, p.y) ? &p.low : &p.high;
    }
    piece& fresh = pieces_[static_cast<std::size_t>(slot)];
    tree_split(*link, key, fresh.low, fresh.high);
    *link = slot;
}

void cut_session::tree_erase(std::int32_t& tree, std::int32_t slot)
{
    const std::uint64_t key =
        key_of(pieces_[static_cast<std::size_t>(slot)].x, pieces_[static_cast<std::size_t>(slot)].y);
    std::int32_t* link = &tree;
    while (*link != slot) {
        piece& p = pieces_[static_cast<std::size_t>(*link)];
        link = key < key_of(p.x, p.y) ? &p.low : &p.high;
    }
    const piece& p = pieces_[static_cast<std::size_t>(slot)];
    *link = tree_merge(p.low, p.high);
}

void cut_session::defer(std::int32_t x, std::int32_t y)
{
    const std::size_t before = hits_used_;
    hits_used_ = index_.append_containing(x, y, hit_arrays_, hits_used_);
    if (hits_used_ == before)
        return;
    if (points_.size() >= most_pieces || hits_used_ > most_pieces)
        throw std::bad_alloc();
    if (hit_points_.size() < hits_used_)
        hit_points_.resize(hit_arrays_.size());
    std::fill(hit_points_.begin() + static_cast<std::ptrdiff_t>(before),
              hit_points_.begin() + static_cast<std::ptrdiff_t>(hits_used_), static_cast<std::int32_t>(points_.size()));
    points_.push_back({x, y});
}

// An array's points, in the order they came, cut out of its own list of
// pieces: the pieces of one array stay together and in their order in the
// result, and a point replaces the one piece that holds it by its own pieces,
// found by a look along the few pieces.
void cut_session::cut_few(const siteLoc& a, const std::uint32_t* point, const std::uint32_t* end,
                          std::vector<siteLoc>& out)
{
    const auto from = static_cast<std::ptrdiff_t>(out.size());
    out.push_back(with_cut_steps(a));
    for (; point != end; ++point) {
        const coord_t c = points_[*point];
        const auto at = std::find_if(out.begin() + from, out.end(), [&c](const siteLoc& p) {
            return c.x >= p.xStart && c.y >= p.yStart &&
                   c.x <= p.xStart + std::int64_t{p.xStep} * (std::int64_t{p.xCount} - 1) &&
                   c.y <= p.yStart + std::int64_t{p.yStep} * (std::int64_t{p.yCount} - 1);
        });
        if (at == out.end())
            continue;
        const pieces cut = cut_pieces(*at, c.x, c.y);
        if (cut.count == 0) {
            out.erase(at);
            continue;
        }
        // The pieces after it move up to make room (the room is reserved,
        // and the move is short: only this array's pieces follow).
        const auto k = static_cast<std::size_t>(at - out.begin());
        const auto more = static_cast<std::size_t>(cut.count - 1);
        for (std::size_t i = 0; i < more; ++i)
            out.push_back(cut.piece[0]);
        for (std::size_t i = out.size() - 1; i > k + more; --i)
            out[i] = out[i - more];
        for (std::size_t i = 0; i <= more; ++i)
            out[k + i] = cut.piece[i];
    }
}

// The points of an array of one row (or one column), all inside its box. A
// point there splits the piece that holds it into the lines before it and
// those after it (a point on a line takes that line away), and the pieces
// stay in the order of their lines, so what is left does not depend on the
// order of the points: the lines between one point and the next, point by
// point along the line.
void cut_session::cut_line(const siteLoc& a, bool along_x, const std::uint32_t* point, const std::uint32_t* end,
                           std::vector<siteLoc>& out)
{
    const siteLoc whole = with_cut_steps(a);
    const std::int32_t start = along_x ? whole.xStart : whole.yStart;
    const auto step = static_cast<std::uint32_t>(along_x ? whole.xStep : whole.yStep);
    const std::int64_t lines = along_x ? whole.xCount : whole.yCount;
    offsets_.clear();
    for (; point != end; ++point) {
        const coord_t c = points_[*point];
        offsets_.push_back(static_cast<std::uint32_t>(std::int64_t{along_x ? c.x : c.y} - start));
    }
    std::sort(offsets_.begin(), offsets_.end());
    auto emit = [&](std::int64_t first, std::int64_t last) {
        siteLoc line_piece = whole;
        const auto at = static_cast<std::int32_t>(start + first * step);
        const auto count = static_cast<std::int32_t>(last - first + 1);
        if (along_x) {
            line_piece.xStart = at;
            line_piece.xCount = count;
        } else {
            line_piece.yStart = at;
            line_piece.yCount = count;
        }
        out.push_back(line_piece);
    };
    std::int64_t next = 0; // the first line not yet given to a piece or taken away
    for (const std::uint32_t offset : offsets_) {
        const std::uint32_t q = steps_in(offset, step);
        const bool on_line = std::uint64_t{q} * step == offset;
        const std::int64_t last_before = std::int64_t{q} - (on_line ? 1 : 0);
        if (last_before >= next)
            emit(next, last_before);
        next = std::max<std::int64_t>(next, std::int64_t{q} + 1);
    }
    if (next < lines)
        emit(next, lines - 1);
}

// The deferred cut: the hits sorted by array (keeping the order of the
// points), then every array cut by its own points, in list order, straight
// into the result.
void cut_session::finish_deferred(std::vector<siteLoc>& list)
{
    const std::size_t n = list_.size();
    std::vector<std::uint32_t> start(n + 1, 0);
    for (std::size_t h = 0; h < hits_used_; ++h)
        ++start[static_cast<std::size_t>(hit_arrays_[h]) + 1];
    for (std::size_t i = 0; i < n; ++i)
        start[i + 1] += start[i];
    std::vector<std::uint32_t> points(hits_used_);
    {
        std::vector<std::uint32_t> cursor(start.begin(), start.end() - 1);
        for (std::size_t h = 0; h < hits_used_; ++h)
            points[cursor[static_cast<std::size_t>(hit_arrays_[h])]++] = static_cast<std::uint32_t>(hit_points_[h]);
    }
    std::vector<std::int32_t>().swap(hit_arrays_);
    std::vector<std::int32_t>().swap(hit_points_);

    // A point adds at most three pieces to an array it lies in, so this
    // room is never outgrown; what goes unused is never touched.
    std::vector<siteLoc> result;
    result.reserve(n + 3 * points.size());
    for (std::size_t array = 0; array < n; ++array) {
        const std::uint32_t* first = points.data() + start[array];
        const std::uint32_t* last = points.data() + start[array + 1];
        if (first == last) {
            result.push_back(with_cut_steps(list_[array]));
        } else if (last - first == 1) {
            // One point, inside the box: its pieces are the array's.
            const coord_t c = points_[*first];
            const pieces cut = cut_pieces(list_[array], c.x, c.y);
            result.insert(result.end(), cut.piece, cut.piece + cut.count);
        } else if (list_[array].yCount == 1 || list_[array].xCount == 1) {
            cut_line(list_[array], list_[array].yCount == 1, first, last, result);
        } else if (last - first <= most_points_looked_along) {
            cut_few(list_[array], first, last, result);
        } else {
            // Many points in one array: its chain and its search tree, as
            // along the walk, then the chain into the result.
            const auto a = static_cast<std::int32_t>(array);
            for (const std::uint32_t* p = first; p != last; ++p) {
                const coord_t c = points_[*p];
                cut_array(a, c.x, c.y, key_of(c.x, c.y));
            }
            const std::int32_t chain = first_[array];
            for (std::int32_t slot = chain; slot >= 0; slot = pieces_[static_cast<std::size_t>(slot)].next)
                if (pieces_[static_cast<std::size_t>(slot)].columns != 0)
                    result.push_back(loc_of(a, pieces_[static_cast<std::size_t>(slot)]));
            pieces_.clear(); // no other array refers to them
        }
    }
    list.swap(result);
}

void cut_session::finish(std::vector<siteLoc>& list)
{
    if (deferred_) {
        finish_deferred(list);
        return;
    }
    std::vector<siteLoc> result;
    result.reserve(alive_);
    for (std::size_t array = 0; array < first_.size(); ++array) {
        const std::int32_t first = first_[array];
        if (first == whole) {
            // Uncut, but the steps in use are written back all the same.
            result.push_back(with_cut_steps(list_[array]));
            continue;
        }
        for (std::int32_t slot = first; slot >= 0; slot = pieces_[static_cast<std::size_t>(slot)].next)
            if (pieces_[static_cast<std::size_t>(slot)].columns != 0)
                result.push_back(loc_of(static_cast<std::int32_t>(array), pieces_[static_cast<std::size_t>(slot)]));
    }
    list.swap(result);
    for (const bool right : diagnostics_)
        messages::row_without_tile(right);
}

} // namespace vorkel::detail
