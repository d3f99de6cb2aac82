// What the round trip of --check found: every location recorded to its tile
// and back, and every occupied tile to its location and back
// (grid_run::check, in grid_check.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorkel::inspector {

struct check_result {
    std::int64_t locations = 0; // locations round-tripped
    std::int64_t tiles = 0;     // occupied tiles round-tripped
    std::int64_t mismatches = 0;
    std::vector<std::string> first; // the first few mismatches, as text
};

} // namespace vorkel::inspector
