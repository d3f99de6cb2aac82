// The version line of vorkel-grid: the tool's own version and the library's
// version record, as the library reports it.
#include "version.h"

#include <vorkel/module.h>

#include <string>

namespace vorkel::inspector {

std::string version_text()
{
    const VorkelVersionInfo v = VorkelGetVersionInfo();
    return std::string("vorkel-grid ") + VORKEL_GRID_VERSION + " (library record: " + v.moduleName + ", \"" +
           v.description + "\", \"" + v.revision + "\", " + std::to_string(v.reserved1) + " " +
           std::to_string(v.reserved2) + " " + std::to_string(v.reserved3) + " " + std::to_string(v.reserved4) + " " +
           std::to_string(v.reserved5) + ")";
}

} // namespace vorkel::inspector
