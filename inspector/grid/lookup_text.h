// What a lookup found, in words the summary and the picture share: the site
// type a tile holds, the block that covers an empty tile, or why a location
// has no tile, with what the row lookup gave.
#pragma once

#include <string>

#include "grid/built_grid.h"

namespace vorkel::inspector {

// "RAMB (5, 1)", "empty tile, covered by the 1 x 5 block of RAMB (5, 1) on
// tile (5, 0)", "empty tile", or for a location without a tile "outside the
// grid (x -1 < 0); the row lookup of y 5 gives row 5" ("no tile (x 1 has no
// tile column); ..." within the bounds). `name` shows a site
// type's name (the picture cuts long ones).
std::string lookup_words(const built_grid& run, const lookup_answer& l,
                         std::string (*name)(const std::string&) = nullptr);

} // namespace vorkel::inspector
