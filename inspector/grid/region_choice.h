// The part of a grid a picture draws, as its caller asked for it: tile
// columns and rows, or architecture x and y, which become the tile lines they
// hold. A tile region reaching past the grid is cut to it; one starting past
// it, or architecture coordinates holding no line, cannot be drawn. The
// command line and the Python package both choose through here and word the
// option or the parameter themselves.
#pragma once

#include <stdexcept>
#include <string>

#include "grid/built_grid.h"
#include "grid/tile_region.h"

namespace vorkel::inspector {

// A region that cannot be drawn; what() says why, for after the caller's
// name of the region.
class region_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct region_choice {
    tile_region tiles;
    // What was made of the region, to tell the user after its name ("" when
    // the tiles are as asked): ": architecture x 0..10, y 0..60 are tile
    // columns 0..8 and rows 0..1", " reaches past the grid (...): drawn as ...".
    std::string note;
};

// `asked` is ordered (x0 <= x1, y0 <= y1) and starts at 0 or above.
region_choice choose_region(const built_grid& grid, const tile_region& asked, bool architecture);

} // namespace vorkel::inspector
