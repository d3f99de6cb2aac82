// The values the command line takes apart itself: lookups X,Y, regions
// TX0,TY0,TX1,TY1, layout sizes WxH and amounts with a binary suffix. Each refuses a malformed
// value with usage_error, naming the option and the value.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <optional>
#include <string>

#include "grid/tile_region.h"

namespace vorkel::inspector {

// A whole text as one signed 32-bit integer, nothing before or after it.
bool parse_int32(const char* first, const char* last, std::int32_t& out);

// --lookup X,Y: two signed 32-bit integers.
coord_t parse_lookup(const std::string& text);

// --region TX0,TY0,TX1,TY1: tile columns TX0 <= TX1 and rows TY0 <= TY1, from 0.
tile_region parse_region(const std::string& text);
// The same, or xy:X0,Y0,X1,Y1 in architecture coordinates (`architecture`),
// which become tiles once the grid is built.
struct region_request {
    tile_region region;
    bool architecture = false;
};
region_request parse_region_request(const std::string& text);

// --size W or WxH: positive integers, the height absent when not given.
struct layout_size {
    std::int32_t width;
    std::optional<std::int32_t> height;
};
layout_size parse_size(const std::string& text);

// A positive count with an optional binary suffix: 64M is 64 MiB. `option`
// names it in the message.
std::int64_t parse_amount(const std::string& option, const std::string& text);

} // namespace vorkel::inspector
