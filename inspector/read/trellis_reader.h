// Reading a part of the ECP5 and MachXO device database (its tilegrid.json,
// the iodb.json beside it and the database's devices.json two folders up)
// into site types. docs/importing.md gives the mapping and its rules.
#pragma once

#include "read/imported_arch.h"
#include "read/lattice_part.h"

namespace vorkel::inspector::import {

// The site types, in this order: "RegularIO" (every pin position of
// iodb.json) and "GlobalIO" (those holding a primary-clock input) when the
// part's iodb.json is found, "core" (the logic tiles PLC2, PLC, FPLC),
// "memoryDmux" (one per EBR block, at its root), "dsp" (one per MULT18
// block), then with extra_cells one per other site kind, named after it.
// Architecture x is the tile's column, y the rows below the top row. Throws
// input_error naming the file, the key and the value; limit_error for a file
// of the part longer than the input limit.
imported_arch read_trellis(const lattice_input& in, const lattice_options& options = {});

} // namespace vorkel::inspector::import
