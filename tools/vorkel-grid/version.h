// The version line that --version prints.
#pragma once

#include <string>

namespace vorkel::inspector {

std::string version_text();

} // namespace vorkel::inspector
