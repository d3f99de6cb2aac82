// The version lines of vorkel-grid. The tool's own version is the one it was
// built with; the library's comes from the library that is loaded: its build
// stamp, as the base library received it at the library's start, and its
// version record.
#include "version.h"

#include <vorkel/module.h>
#include <zept_base.h>

#include <cstring>
#include <map>
#include <string>

namespace vorkel::inspector {
namespace {

// The latest stamp the module "vorkel" registered, setter by setter
// ("MajorNumber" -> "8"); empty when it registered none.
std::map<std::string, std::string> registered_stamp()
{
    constexpr const char* setter = "ZeptSet";
    std::map<std::string, std::string> stamp;
    bool ours = false;
    for (int i = 0; i < ZeptStampCallCount(); ++i) {
        const char* call = ZeptStampCall(i);
        const char* equals = call != nullptr ? std::strchr(call, '=') : nullptr;
        if (equals == nullptr || std::strncmp(call, setter, std::strlen(setter)) != 0)
            continue;
        const std::string name(call + std::strlen(setter), equals);
        const std::string value(equals + 1);
        if (name == "BuildProgram") {
            ours = value == "vorkel";
            if (ours)
                stamp.clear();
        }
        if (ours)
            stamp[name] = value;
    }
    return stamp;
}

} // namespace

std::string version_text()
{
    const VorkelVersionInfo record = VorkelGetVersionInfo();
    std::map<std::string, std::string> stamp = registered_stamp();
    std::string text = std::string("vorkel-grid ") + VORKEL_GRID_VERSION + "\nlibrary: " + record.moduleName;
    if (!stamp.empty())
        text += " " + stamp["MajorNumber"] + "." + stamp["MinorNumber"] + "." + stamp["PatchNumber"];
    text += std::string(" (module ") + record.moduleName + ", revision " + record.revision + ")";
    if (*record.description != '\0')
        text += std::string(": ") + record.description;
    if (stamp.empty())
        return text + "\nbuild stamp: none registered";
    const std::string& release = stamp["ExternalReleaseNameAndNumber"].empty() ? stamp["ExternalReleaseName"]
                                                                               : stamp["ExternalReleaseNameAndNumber"];
    text += "\nbuild stamp: release " + release + ", view " + stamp["BuildView"] + ", " + stamp["BuildYear"];
    // The capture and build numbers say something only when set.
    for (const char* number : {"CaptureNumber", "BuildNumber"})
        if (const std::string& n = stamp[number]; !n.empty() && n != "0")
            text += std::string(", ") + (number[0] == 'C' ? "capture " : "build ") + n;
    return text;
}

} // namespace vorkel::inspector
