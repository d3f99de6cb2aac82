// The inspector's three outputs of an architecture: the JSON report, the SVG
// picture and the HTML page, each written by the inspector's own writer over
// the grid the architecture holds, as it was built.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "architecture.h"
#include "draw/svg_picture.h"

namespace vorkel::python {

struct output_request {
    std::vector<coord_t> lookups;                 // marked and answered, as --lookup
    bool tiles = false;                           // report: every occupied tile
    bool check = false;                           // report: the round trip of --check
    std::optional<inspector::tile_region> region; // picture: only these tiles
    bool region_in_architecture = false;          // region given as architecture x and y
    std::string* region_note = nullptr;           // receives what was made of the region, if anything
};

// Call without the GIL, holding the architecture as a reader. Throws
// no_grid_error when no grid is held.
std::string report_json(const architecture& a, const output_request& how);
std::string svg_picture(const architecture& a, const output_request& how);
std::string html_page(const architecture& a, const output_request& how);

} // namespace vorkel::python
