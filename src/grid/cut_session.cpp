// The many-point cut: a spatial hash over the boxes of the current pieces,
// chains that keep each original array's pieces in order, and pieces replaced
// in place.
#include "cut_session.h"

#include <algorithm>
#include <iostream>

namespace vorkel::detail {
namespace {

// A piece whose box spans more cells than this goes to the list scanned for
// every point instead of into the cells.
constexpr std::int64_t most_cells_per_piece = 16;
// A bucket longer than this after a scan makes the cells smaller.
constexpr std::size_t crowded_bucket = 48;

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

std::int64_t median(std::vector<std::int64_t>& values)
{
    if (values.empty())
        return 1;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return std::max<std::int64_t>(1, *middle);
}

} // namespace

cut_session::cut_session(const std::vector<siteLoc>& list, const VorkelPl_arch& arch) : arch_(arch)
{
    // The first cut on a list writes the steps in use back into every array.
    pieces_.reserve(list.size() * 2);
    first_.reserve(list.size());
    std::vector<std::int64_t> widths, heights;
    for (const siteLoc& a : list) {
        const auto root = static_cast<std::int32_t>(first_.size());
        first_.push_back(static_cast<std::int32_t>(pieces_.size()));
        const siteLoc loc = with_effective_steps(a);
        const cut_box box = box_of(loc);
        pieces_.push_back({loc, box, root, -1, true});
        if (!box.empty()) {
            widths.push_back(box.x1 - box.x0 + 1);
            heights.push_back(box.y1 - box.y0 + 1);
        }
    }
    cell_w_ = median(widths);
    cell_h_ = median(heights);
    rebuild_index();
}

std::uint64_t cut_session::cell_key(std::int64_t cx, std::int64_t cy) const
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

void cut_session::index(std::int32_t slot)
{
    const cut_box& b = pieces_[static_cast<std::size_t>(slot)].box;
    if (b.empty())
        return;
    const std::int64_t cx0 = floor_div(b.x0, cell_w_), cx1 = floor_div(b.x1, cell_w_);
    const std::int64_t cy0 = floor_div(b.y0, cell_h_), cy1 = floor_div(b.y1, cell_h_);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > most_cells_per_piece) {
        wide_.push_back(slot);
        return;
    }
    for (std::int64_t cx = cx0; cx <= cx1; ++cx)
        for (std::int64_t cy = cy0; cy <= cy1; ++cy)
            cells_[cell_key(cx, cy)].push_back(slot);
}

void cut_session::rebuild_index()
{
    cells_.clear();
    wide_.clear();
    for (std::size_t slot = 0; slot < pieces_.size(); ++slot)
        if (pieces_[slot].alive)
            index(static_cast<std::int32_t>(slot));
}

// Collects the pieces of `bucket` whose box holds the point; with `compact`,
// drops the entries of pieces that are gone or no longer reach this cell.
void cut_session::scan(std::vector<std::int32_t>& bucket, std::int64_t cx, std::int64_t cy, std::int32_t x,
                       std::int32_t y, bool compact)
{
    const cut_box cell{cx * cell_w_, cy * cell_h_, cx * cell_w_ + cell_w_ - 1, cy * cell_h_ + cell_h_ - 1};
    std::size_t kept = 0;
    for (const std::int32_t slot : bucket) {
        const piece& p = pieces_[static_cast<std::size_t>(slot)];
        if (!p.alive)
            continue;
        if (p.box.contains(x, y))
            hits_.push_back({p.root, slot});
        if (compact && (p.box.x1 < cell.x0 || p.box.x0 > cell.x1 || p.box.y1 < cell.y0 || p.box.y0 > cell.y1))
            continue;
        bucket[kept++] = slot;
    }
    bucket.resize(kept);
}

void cut_session::cut(std::int32_t x, std::int32_t y)
{
    hits_.clear();
    const std::int64_t cx = floor_div(x, cell_w_), cy = floor_div(y, cell_h_);
    // A pointer, not the iterator: indexing new pieces may rehash the map.
    const auto found = cells_.find(cell_key(cx, cy));
    std::vector<std::int32_t>* bucket = found == cells_.end() ? nullptr : &found->second;
    if (bucket != nullptr)
        scan(*bucket, cx, cy, x, y, true);
    scan(wide_, 0, 0, x, y, false);
    // One hit per original array at most; the one-at-a-time cut meets them in list order.
    std::sort(hits_.begin(), hits_.end(), [](const hit& a, const hit& b) { return a.root < b.root; });
    for (const hit& h : hits_)
        replace(h.slot, x, y);

    if (bucket != nullptr && bucket->size() > crowded_bucket && (cell_w_ > 1 || cell_h_ > 1) &&
        rebuilds_left_ > 0) {
        --rebuilds_left_;
        cell_w_ = std::max<std::int64_t>(1, cell_w_ / 4);
        cell_h_ = std::max<std::int64_t>(1, cell_h_ / 4);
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
    piece& old = pieces_[static_cast<std::size_t>(slot)];
    if (cut.count == 0) {
        old.alive = false;
        return;
    }
    const std::int32_t root = old.root;
    std::int32_t after = old.next;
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
        std::cout << (right ? " Error" : "Error") << std::endl;
}

} // namespace vorkel::detail
