// Every text the library writes to standard output, one function each. The
// numbers are written in plain decimal whatever format flags, width or locale
// the host has set on std::cout; each message ends with a line end, goes out
// whole in one write, and is flushed.
#pragma once

#include <vorkel/pl_arch.h>

namespace vorkel::detail::messages {

// "Internal Error: overlapping tiles in architecture file", the newcomer and
// the holder, the newcomer's location and the tile.
void overlap(const char* newcomer, const char* holder, const coord_t& loc, const coord_t& tile);
// "Stop here.": a cell with a location but no site type was written over.
void stop_here();
// "Internal Error: location array out of range in architecture file", the
// site type and the array.
void out_of_range(const char* site_name, const siteLoc& a);
// "Error" for a left piece and " Error" for a right piece of a cut, when the
// pieces' row has no tile row.
void row_without_tile(bool right_piece);

} // namespace vorkel::detail::messages
