// The one wording of the overlap that stopped a build, which the tool's
// message, the summary, the picture and the page share.
#pragma once

#include <string>

#include "grid/built_grid.h"

namespace vorkel::inspector {

// "memoryDmux (9, 56) on tile (8, 1), which holds core (9, 56)": the location
// the build stopped at, its tile and what the tile already held. `shown`
// gives the names as the output shows them (whole, or cut for display).
using name_shower = std::string (*)(const std::string& name);
std::string overlap_description(const built_grid& run, const overlap& o, name_shower shown = nullptr);

} // namespace vorkel::inspector
