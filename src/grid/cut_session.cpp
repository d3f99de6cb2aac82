// The many-point cut: a spatial hash over the boxes of the current pieces,
// chains that keep each original array's pieces in order, and pieces replaced
// in place.
#include "cut_session.h"

#include "messages.h"

#include <algorithm>
#include <cmath>

namespace vorkel::detail {
namespace {

// A piece whose box spans more cells than this goes to the list scanned for
// every point instead of into the cells.
constexpr std::int64_t most_cells_per_piece = 4096;
// A cell holding more entries than this makes the cells smaller.
constexpr int crowded_cell = 64;
constexpr std::uint64_t no_key = ~std::uint64_t{0};

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool overlaps(const cut_box& a, const cut_box& b)
{
    return !(a.x1 < b.x0 || a.x0 > b.x1 || a.y1 < b.y0 || a.y0 > b.y1);
}

std::uint64_t mix(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

} // namespace

cut_session::cut_session(const std::vector<siteLoc>& list, const VorkelPl_arch& arch, const cut_box& reach,
                         std::int64_t points)
    : arch_(arch), reach_(reach)
{
    // Cells sized so that about one point falls into each.
    const double area = static_cast<double>(reach.x1 - reach.x0 + 1) * static_cast<double>(reach.y1 - reach.y0 + 1);
    cell_ = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::sqrt(area / static_cast<double>(std::max<std::int64_t>(1, points)))));
    cell_ = std::min<std::int64_t>(cell_, std::int64_t{1} << 30);

    // The first cut on a list writes the steps in use back into every array.
    pieces_.reserve(list.size() + list.size() / 2);
    first_.reserve(list.size());
    for (const siteLoc& a : list) {
        const auto root = static_cast<std::int32_t>(first_.size());
        first_.push_back(static_cast<std::int32_t>(pieces_.size()));
        const siteLoc loc = with_cut_steps(a);
        pieces_.push_back({loc, box_of(loc), root, -1, true});
    }
    rebuild_index();
}

std::int32_t* cut_session::head_of(std::uint64_t key, bool create)
{
    if (keys_.empty()) {
        if (!create)
            return nullptr;
        grow_table();
    }
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(mix(key)) & mask;; i = (i + 1) & mask) {
        if (keys_[i] == key)
            return &heads_[i];
        if (keys_[i] == no_key) {
            if (!create)
                return nullptr;
            if (2 * (used_ + 1) > keys_.size()) {
                grow_table();
                return head_of(key, true);
            }
            keys_[i] = key;
            heads_[i] = -1;
            ++used_;
            return &heads_[i];
        }
    }
}

void cut_session::grow_table()
{
    std::vector<std::uint64_t> old_keys(std::max<std::size_t>(64, keys_.size() * 2), no_key);
    std::vector<std::int32_t> old_heads(old_keys.size(), -1);
    old_keys.swap(keys_);
    old_heads.swap(heads_);
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t j = 0; j < old_keys.size(); ++j) {
        if (old_keys[j] == no_key)
            continue;
        std::size_t i = static_cast<std::size_t>(mix(old_keys[j])) & mask;
        while (keys_[i] != no_key)
            i = (i + 1) & mask;
        keys_[i] = old_keys[j];
        heads_[i] = old_heads[j];
    }
}

void cut_session::index(std::int32_t slot)
{
    const cut_box& b = pieces_[static_cast<std::size_t>(slot)].box;
    // Only a piece that some point can reach is worth indexing.
    if (b.empty() || reach_.empty() || !overlaps(b, reach_))
        return;
    const std::int64_t cx0 = floor_div(std::max(b.x0, reach_.x0), cell_),
                       cx1 = floor_div(std::min(b.x1, reach_.x1), cell_);
    const std::int64_t cy0 = floor_div(std::max(b.y0, reach_.y0), cell_),
                       cy1 = floor_div(std::min(b.y1, reach_.y1), cell_);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > most_cells_per_piece) {
        wide_.push_back(slot);
        return;
    }
    for (std::int64_t cx = cx0; cx <= cx1; ++cx)
        for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
            std::int32_t* head = head_of((static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
                                             static_cast<std::uint32_t>(cy),
                                         true);
            entries_.push_back({slot, *head});
            *head = static_cast<std::int32_t>(entries_.size() - 1);
        }
}

void cut_session::rebuild_index()
{
    keys_.clear();
    heads_.clear();
    used_ = 0;
    entries_.clear();
    wide_.clear();
    for (std::size_t slot = 0; slot < pieces_.size(); ++slot)
        if (pieces_[slot].alive)
            index(static_cast<std::int32_t>(slot));
}

void cut_session::cut(std::int32_t x, std::int32_t y)
{
    hits_.clear();
    const std::int64_t cx = floor_div(x, cell_), cy = floor_div(y, cell_);
    const cut_box cell{cx * cell_, cy * cell_, cx * cell_ + cell_ - 1, cy * cell_ + cell_ - 1};
    std::int32_t* link = head_of(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy), false);
    // Walk the cell's chain, unlinking entries of pieces that are gone or that
    // no longer reach this cell (a replaced piece keeps its slot but shrinks).
    int length = 0;
    while (link != nullptr && *link >= 0) {
        const entry& e = entries_[static_cast<std::size_t>(*link)];
        const piece& p = pieces_[static_cast<std::size_t>(e.slot)];
        if (!p.alive || !overlaps(p.box, cell)) {
            *link = e.next;
            continue;
        }
        if (p.box.contains(x, y))
            hits_.push_back({p.root, e.slot});
        ++length;
        link = &entries_[static_cast<std::size_t>(*link)].next;
    }
    std::size_t kept = 0;
    for (const std::int32_t slot : wide_) {
        const piece& p = pieces_[static_cast<std::size_t>(slot)];
        if (!p.alive)
            continue;
        if (p.box.contains(x, y))
            hits_.push_back({p.root, slot});
        wide_[kept++] = slot;
    }
    wide_.resize(kept);

    // One hit per original array at most; the one-at-a-time cut meets them in list order.
    std::sort(hits_.begin(), hits_.end(), [](const hit& a, const hit& b) { return a.root < b.root; });
    for (const hit& h : hits_)
        replace(h.slot, x, y);

    if (length > crowded_cell && cell_ > 1 && rebuilds_left_ > 0) {
        --rebuilds_left_;
        cell_ = std::max<std::int64_t>(1, cell_ / 4);
        rebuild_index();
    }
}

// The first piece takes the slot of the piece it replaces, so the chain and the
// index entries stay valid (its box lies inside the old one); the others are
// linked in behind it and indexed.
void cut_session::replace(std::int32_t slot, std::int32_t x, std::int32_t y)
{
    const pieces cut = cut_pieces(pieces_[static_cast<std::size_t>(slot)].loc, x, y);
    for (int i = 0; i < cut.count; ++i)
        if (cut.kind[i] == piece_kind::left || cut.kind[i] == piece_kind::right)
            if (row_lacks_tile(arch_, cut.band_y))
                diagnostics_.push_back(cut.kind[i] == piece_kind::right);
    if (cut.count == 0) {
        pieces_[static_cast<std::size_t>(slot)].alive = false;
        return;
    }
    const std::int32_t root = pieces_[static_cast<std::size_t>(slot)].root;
    std::int32_t after = pieces_[static_cast<std::size_t>(slot)].next;
    for (int i = cut.count - 1; i >= 1; --i) {
        const auto fresh = static_cast<std::int32_t>(pieces_.size());
        pieces_.push_back({cut.piece[i], box_of(cut.piece[i]), root, after, true});
        after = fresh;
        index(fresh);
    }
    piece& first = pieces_[static_cast<std::size_t>(slot)];
    first.loc = cut.piece[0];
    first.box = box_of(cut.piece[0]);
    first.next = after;
}

void cut_session::finish(std::vector<siteLoc>& list) const
{
    std::vector<siteLoc> result;
    std::size_t alive = 0;
    for (const piece& p : pieces_)
        alive += p.alive ? 1 : 0;
    result.reserve(alive);
    for (const std::int32_t head : first_)
        for (std::int32_t slot = head; slot >= 0; slot = pieces_[static_cast<std::size_t>(slot)].next)
            if (pieces_[static_cast<std::size_t>(slot)].alive)
                result.push_back(pieces_[static_cast<std::size_t>(slot)].loc);
    list.swap(result);
    for (const bool right : diagnostics_)
        messages::row_without_tile(right);
}

} // namespace vorkel::detail
