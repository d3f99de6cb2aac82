// The version line of vorkel-grid. This is the one place that reports the
// library's version: until the module functions are available to the tool it
// prints the project version the build was configured with.
#include "version.h"

namespace vorkel::inspector {

std::string version_text()
{
    // TODO(version record): once <vorkel/module.h> is available, print the
    // library's own record here, from VorkelGetVersionInfo(): its module name,
    // its two texts and its five words, after the tool's version.
    return std::string("vorkel-grid ") + VORKEL_GRID_VERSION + " (vorkel " + VORKEL_GRID_VERSION + ")";
}

} // namespace vorkel::inspector
