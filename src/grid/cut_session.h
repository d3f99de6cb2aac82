// Cutting many points, one after the other, out of one list of location
// arrays, with the same result as cutting them one at a time but at a cost per
// point that does not grow with the length of the list.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <vector>

#include "array_cut.h"

namespace vorkel::detail {

// The list is copied in at the start and written back by finish(), which also
// writes the row diagnostics in the order the one-at-a-time cuts would have.
// Until then the caller's list is untouched, so a failure to grow leaves it as
// it was and nothing written.
//
// Why it works: the pieces cut from one original array have disjoint boxes, so
// a point lies in at most one piece per original array. A spatial hash over
// the pieces' boxes finds the candidates; each original array keeps its pieces
// in a chain, in order, and a piece is replaced in place by its own pieces.
class cut_session {
public:
    // `reach` bounds every point that will be cut and `points` says about how
    // many there are; together they size the hash cells.
    cut_session(const std::vector<siteLoc>& list, const VorkelPl_arch& arch, const cut_box& reach, std::int64_t points);
    void cut(std::int32_t x, std::int32_t y);
    void finish(std::vector<siteLoc>& list) const;

private:
    struct piece {
        siteLoc loc;
        cut_box box;
        std::int32_t root; // the original array it came from
        std::int32_t next; // the next piece of the same original array, or -1
        bool alive;
    };
    struct entry {
        std::int32_t slot;
        std::int32_t next; // the next entry of the same cell, or -1
    };
    struct hit {
        std::int32_t root;
        std::int32_t slot;
    };

    std::int32_t* head_of(std::uint64_t key, bool create);
    void grow_table();
    void index(std::int32_t slot);
    void rebuild_index();
    void replace(std::int32_t slot, std::int32_t x, std::int32_t y);

    const VorkelPl_arch& arch_;
    cut_box reach_;
    std::vector<piece> pieces_;
    std::vector<std::int32_t> first_; // per original array: its first piece
    std::int64_t cell_ = 1;
    // Open addressing from a cell's key to the first entry of its chain.
    std::vector<std::uint64_t> keys_;
    std::vector<std::int32_t> heads_;
    std::size_t used_ = 0;
    std::vector<entry> entries_;
    std::vector<std::int32_t> wide_; // pieces spanning too many cells to index
    std::vector<hit> hits_;
    std::vector<bool> diagnostics_; // true: " Error" (a right piece), false: "Error"
    int rebuilds_left_ = 16;
};

} // namespace vorkel::detail
