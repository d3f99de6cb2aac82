// The site-type names that mean something to the library, and the one way
// names are compared: exact equality of the whole text, case included.
#pragma once

#include <cstring>

namespace vorkel::detail {

inline constexpr const char* global_io = "GlobalIO";
inline constexpr const char* regular_io = "RegularIO";
inline constexpr const char* global_mux = "GlobalMUX";
inline constexpr const char* core = "core";
inline constexpr const char* memory_dmux = "memoryDmux";

inline bool is_named(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

} // namespace vorkel::detail
