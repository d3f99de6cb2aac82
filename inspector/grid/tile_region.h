// A rectangle of tiles, the part of the grid a picture draws.
#pragma once

#include <cstdint>

namespace vorkel::inspector {

// Tile columns x0..x1 and rows y0..y1, both ends included.
struct tile_region {
    std::int32_t x0, y0, x1, y1;
};

} // namespace vorkel::inspector
