// The tiles a block covers. A block of w x h cells stands at its root, the
// location recorded on a tile; it covers the coordinates root.x .. root.x +
// w - 1 and root.y .. root.y + h - 1, and so every tile column from the
// root's own to the last one whose first coordinate lies within the block,
// and the rows alike. Coordinates that hold no location give no column of
// their own: a 1 x 2 memory whose upper cell holds nothing covers its root's
// tile alone unless another site type gives that row a tile row.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <vector>

#include "grid/tile_region.h"
#include "read/json_reader.h"

namespace vorkel::inspector {

class block_cover {
public:
    // Reads the first coordinate of every tile column and row off the
    // build's tables, in one pass over each.
    explicit block_cover(const VorkelPl_arch& a);

    // The tiles of the block rooted at `loc`, recorded on `tile`.
    tile_region of(coord_t tile, coord_t loc, block_size b) const;
    // The tiles whose blocks, none larger than `largest`, may reach into
    // `view`: the view grown leftwards and downwards.
    tile_region reaching(tile_region view, block_size largest) const;

private:
    std::vector<std::int32_t> first_x_, first_y_;
};

} // namespace vorkel::inspector
