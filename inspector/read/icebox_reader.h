// Reading an iCE40 chip database (the text dump of a device: ".device",
// tile declarations, ".gbufin", ".extra_cell") into site types. Only the
// lines the grid needs are looked at; the routing that fills most of the file
// is passed over line by line.
#pragma once

#include <string>

#include "read/imported_arch.h"

namespace vorkel::inspector::import {

struct icebox_options {
    bool extra_cells = false; // one site type per .extra_cell name
};

// The site types, in this order: "RegularIO" (.io_tile), "GlobalIO" (the I/O
// tiles under .gbufin), "core" (.logic_tile), "memoryDmux" (1 x 2 from each
// .ramb_tile, its .ramt_tile above), "dsp" (1 x 4 from each .dsp0_tile),
// "ipcon" (.ipcon_tile), then with extra_cells one per extra cell name in
// order of first appearance. Throws input_error naming the file and line.
imported_arch read_icebox(const std::string& path, std::string_view text, const icebox_options& options = {});

// True when the text holds a ".device" line, as every chip database does
// near its top; `text` may be just the file's first part.
bool looks_like_icebox(std::string_view text);

} // namespace vorkel::inspector::import
