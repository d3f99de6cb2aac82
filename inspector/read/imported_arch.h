// What an importer hands the tool: the site types as our records (each with
// its block size), and the warnings met on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "read/json_reader.h"

namespace vorkel::inspector::import {

struct imported_arch {
    arch_description arch;
    std::vector<std::string> warnings;
};

} // namespace vorkel::inspector::import
