// The interactive page of a grid (--html): one self-contained HTML file that
// draws the grid on a canvas from a compact form of it, with hover, find,
// legend, axes and the overlap, and makes no request of any kind.
#pragma once

#include <ostream>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::inspector {

struct page_options {
    const std::vector<lookup_answer>& lookups; // marked and listed, as on the picture
};

// Non-const: the tiles the page cannot derive are found with the library's
// own lookup.
void write_html(std::ostream& out, const built_grid& run, const page_options& how);

} // namespace vorkel::inspector
