// The inspector's three outputs of an architecture: the JSON report, the SVG
// picture and the HTML page, each written by the inspector's own writer over a
// build of the site lists as they stand, with the flags of the last build.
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
};

// Call without the GIL. Throws library_failure (code 0 with the library's
// text for an array the grid cannot hold, -1 for memory), as build() would.
// Where an overlap stopped the last build, as the inspector locates it: the
// indices in the site list, the location, its tile and the holder's location.
std::optional<inspector::overlap> locate_overlap(const architecture& a);

std::string report_json(const architecture& a, const output_request& how);
std::string svg_picture(const architecture& a, const output_request& how);
std::string html_page(const architecture& a, const output_request& how);

} // namespace vorkel::python
