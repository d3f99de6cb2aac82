// The version lines of vorkel-grid: the tool's own version, the library's
// version record as the loaded library answers it, and the build stamp the
// library registers with the base library at its start (the one this build
// made: the base library is told it and never asked).
#include "version.h"

#include <vorkel/module.h>

#include <build_stamp.h>

#include <string>

namespace vorkel::inspector {

std::string version_text()
{
    const VorkelVersionInfo record = VorkelGetVersionInfo();
    std::string text = std::string("vorkel-grid ") + VORKEL_GRID_VERSION + "\nlibrary: " + record.moduleName + " " +
                       std::to_string(detail::version_major) + "." + std::to_string(detail::version_minor) + "." +
                       std::to_string(detail::version_patch) + " (module " + record.moduleName + ", revision " +
                       record.revision + ")";
    if (*record.description != '\0')
        text += std::string(": ") + record.description;
    return text + "\nbuild stamp: release " + detail::release_name + ", view " + detail::build_view + ", " +
           detail::build_year;
}

} // namespace vorkel::inspector
