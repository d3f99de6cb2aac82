// Reading a part of the Nexus device database (its tilegrid.json, the
// iodb.json beside it and the database's devices.json two folders up) into
// site types. docs/importing.md gives the mapping and its rules.
#pragma once

#include "read/imported_arch.h"
#include "read/lattice_part.h"

namespace vorkel::inspector::import {

// The site types, in this order: "RegularIO" (every pad position of
// iodb.json on the device's edge) and "GlobalIO" (those holding a
// primary-clock input) when the part's iodb.json is found, "core" (the PLC
// tiles), "memoryDmux" (one per pair of EBR tiles), "dsp" (one per run of
// DSP tiles), the last two in the nearest row above them that holds no logic
// tile; then with extra_cells one per hard block kind (LRAM, GPLL, ...).
// Architecture x is the tile's x, y the rows below the top row. Throws
// input_error naming the file, the key and the value; limit_error for a file
// of the part longer than the input limit.
imported_arch read_oxide(const lattice_input& in, const lattice_options& options = {});

} // namespace vorkel::inspector::import
