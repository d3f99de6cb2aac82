// Cutting many points, one after the other, out of one list of location
// arrays, with the same result as cutting them one at a time but at a cost per
// point that does not grow with the length of the list.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "array_cut.h"

namespace vorkel::detail {

// The list is copied in at the start and written back by finish(), which also
// writes the row diagnostics in the order the one-at-a-time cuts would have.
// Until then the caller's list is untouched, so a failure to grow leaves it as
// it was and nothing written.
//
// Why it works: the pieces cut from one original array have disjoint boxes, so
// a point lies in at most one piece per original array. A spatial hash finds
// the candidates; each original array keeps its pieces in a chain, in order,
// and a piece is replaced in place by its own pieces.
class cut_session {
public:
    cut_session(const std::vector<siteLoc>& list, const VorkelPl_arch& arch);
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
    struct hit {
        std::int32_t root;
        std::int32_t slot;
    };

    std::uint64_t cell_key(std::int64_t cx, std::int64_t cy) const;
    void index(std::int32_t slot);
    void rebuild_index();
    void replace(std::int32_t slot, std::int32_t x, std::int32_t y);
    void scan(std::vector<std::int32_t>& bucket, std::int64_t cx, std::int64_t cy, std::int32_t x, std::int32_t y,
              bool compact);

    const VorkelPl_arch& arch_;
    std::vector<piece> pieces_;
    std::vector<std::int32_t> first_; // per original array: its first piece
    std::int64_t cell_w_ = 1, cell_h_ = 1;
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells_;
    std::vector<std::int32_t> wide_; // pieces spanning too many cells to index
    std::vector<hit> hits_;
    std::vector<bool> diagnostics_; // true: " Error" (a right piece), false: "Error"
    int rebuilds_left_ = 24;
};

} // namespace vorkel::detail
