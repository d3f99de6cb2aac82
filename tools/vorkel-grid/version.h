// What vorkel-grid --version prints: the tool's version, the library's, and
// the build stamp the library registered when it was loaded.
#pragma once

#include <string>

namespace vorkel::inspector {

std::string version_text();

} // namespace vorkel::inspector
