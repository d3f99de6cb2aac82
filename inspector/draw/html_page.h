// The interactive page of a grid (--html): one self-contained HTML file that
// draws the grid on a canvas from a compact form of it, with hover, find,
// legend, axes and the overlap, and makes no request of any kind.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::inspector {

// A layer a later stage puts over the page (the comparison's marks): groups
// of tiles as stepped arrays in tile coordinates, each of a kind (a colour
// and its legend text) and with the note the readout gives for its tiles;
// with `pale`, the grid under the layer is drawn pale.
struct page_layer {
    struct kind {
        std::string colour, text;
    };
    struct group {
        std::size_t kind;
        std::string note;
        std::vector<siteLoc> tiles;
    };
    std::string title;              // the layer's legend heading
    std::vector<std::string> lines; // told under it
    bool pale = false;
    std::vector<kind> kinds;
    std::vector<group> groups;
    // The readout's note on an occupied tile no group holds, "{site}" the
    // tile's site type.
    std::string unmarked;
};

struct page_options {
    const std::vector<lookup_answer>& lookups; // marked and listed, as on the picture
    const page_layer* layer = nullptr;
};

// Non-const: the tiles the page cannot derive are found with the library's
// own lookup.
void write_html(std::ostream& out, const built_grid& run, const page_options& how);

} // namespace vorkel::inspector
