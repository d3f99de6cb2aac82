// The one wording of the overlap that stopped a build, which the tool's
// message, the summary and the report's readers share.
#pragma once

#include <string>

#include "grid_run.h"

namespace vorkel::inspector {

// "memoryDmux (9, 56) on tile (8, 1), which holds core (9, 56)": the location
// the build stopped at, its tile and what the tile already held.
std::string overlap_description(const grid_run& run, const overlap& o);

} // namespace vorkel::inspector
