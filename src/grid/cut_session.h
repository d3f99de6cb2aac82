// Cutting many points, one after the other, out of one list of location
// arrays, with the same result as cutting them one at a time but at a cost per
// point that does not grow with the length of the list.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <vector>

#include "array_cut.h"
#include "cut_index.h"

namespace vorkel::detail {

// The list is read in place and written back by finish(), which also writes
// the row diagnostics in the order the one-at-a-time cuts would have. Until
// then the caller's list is untouched, so a failure to grow leaves it as it
// was and nothing written.
//
// Why it works: the arrays' boxes never change, so a fixed index finds the
// arrays a point lies in. The pieces cut from one array have disjoint sets of
// locations, and each is either a band of whole rows of the array or a part
// of one row (a cut splits a band into the rows below, the rows above and the
// two sides of its own row, and a part of a row only into its two sides). So
// among an array's pieces ordered by their first row and then their first
// column, the one that holds a point, if any, is the last one that starts at
// or before the point: a search tree per array finds it, once the array has
// more than a few pieces (until then a look along them is quicker). Each array also
// keeps its pieces in a chain, in list order, and a piece is replaced in
// place by its own pieces. An array no point reaches costs nothing beyond its
// place in the index.
//
// Without a grid held, the walk only notes the arrays each point lies in and
// finish() cuts array after array by its own points: the pieces of one array
// are then close together, where along the walk they are spread over all.
//
// Positions are 32-bit: past 2^31 - 1 pieces (or points or hits) in one session it refuses with
// std::bad_alloc, as memory not obtained would be, and the cut carries on
// without it.
class cut_session {
public:
    // `reach` bounds every point that will be cut and `points` says about how
    // many there are, to size the room for pieces.
    cut_session(const std::vector<siteLoc>& list, const VorkelPl_arch& arch, const cut_box& reach, std::int64_t points);
    void cut(std::int32_t x, std::int32_t y);
    void finish(std::vector<siteLoc>& list);

private:
    // A piece has the steps of its array, which are not repeated here: 28
    // bytes, where a typical cut writes four pieces a point.
    struct piece {
        std::int32_t x, y;          // its first column and row
        std::int32_t columns, rows; // columns 0 once the piece is gone
        std::int32_t next;          // the next piece of the same array in list order, or -1
        std::int32_t low, high;     // the search tree: pieces that start before, and after
    };

    void cut_array(std::int32_t array, std::int32_t x, std::int32_t y, std::uint64_t key);
    void defer(std::int32_t x, std::int32_t y);
    void cut_few(const siteLoc& a, const std::uint32_t* point, const std::uint32_t* end, std::vector<siteLoc>& out);
    void cut_line(const siteLoc& a, bool along_x, const std::uint32_t* point, const std::uint32_t* end,
                  std::vector<siteLoc>& out);
    void finish_deferred(std::vector<siteLoc>& list);
    std::int32_t add_piece(const siteLoc& loc, std::int32_t next);
    siteLoc loc_of(std::int32_t array, const piece& p) const;
    void cut_whole(std::int32_t array, std::int32_t x, std::int32_t y);
    void cut_piece(std::int32_t array, std::int32_t slot, std::int32_t x, std::int32_t y);
    void note_diagnostics(const pieces& cut);
    // The search tree over an array's pieces (a treap keyed by first row, then first column).
    std::int32_t last_at_or_before(std::int32_t tree, std::uint64_t key) const;
    void tree_insert(std::int32_t& tree, std::int32_t slot);
    void tree_erase(std::int32_t& tree, std::int32_t slot);
    void tree_split(std::int32_t tree, std::uint64_t key, std::int32_t& low, std::int32_t& high);
    std::int32_t tree_merge(std::int32_t low, std::int32_t high);

    const std::vector<siteLoc>& list_;
    const VorkelPl_arch& arch_;
    cut_index index_;
    std::vector<std::int32_t> first_; // per array: its first piece; whole or gone (below) until then
    std::vector<std::int32_t> tree_;  // per array: the root of its pieces' search tree, -1 when empty
    std::vector<std::int32_t> chain_; // per array without a tree: the pieces in its chain, gone ones included
    std::vector<piece> pieces_;
    std::vector<std::int32_t> hits_;
    std::vector<bool> diagnostics_; // true: " Error" (a right piece), false: "Error"
    std::size_t alive_ = 0;         // arrays in the result
    // Without a grid no row diagnostic can speak, so the order in which the
    // arrays are cut is free: the walk only notes which arrays each point
    // lies in, and finish() cuts each array by its own points, in order.
    bool deferred_;
    std::vector<std::int32_t> hit_arrays_, hit_points_; // an array a point lies in, and the point
    std::size_t hits_used_ = 0;                         // entries of both in use
    std::vector<std::uint32_t> offsets_;                // cut_line's points along its line
    std::vector<coord_t> points_;                       // the points that lie in some array, in the walk's order
};

} // namespace vorkel::detail
