// The check of a site type's name, code point by code point. The JSON parser
// lets only well-formed UTF-8 through; the decoding checks it again, so that
// the rule holds for any text it is given.
#include "read/site_name.h"

#include <cstdint>
#include <cstdio>

namespace vorkel::inspector {

std::string name_fault(const std::string& name)
{
    char code[64];
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        const std::size_t n = b < 0x80                ? 1
                              : b >= 0xc2 && b < 0xe0 ? 2
                              : b >= 0xe0 && b < 0xf0 ? 3
                              : b >= 0xf0 && b < 0xf5 ? 4
                                                      : 0;
        std::uint32_t c = n == 1 ? b : n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0;
            c = (t & 0xc0) == 0x80 ? c << 6 | (t & 0x3f) : 0x110000;
        }
        const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (n == 0 || c >= 0x110000 || c < least[n] || (c >= 0xd800 && c < 0xe000)) {
            std::snprintf(code, sizeof code, "the name is not valid UTF-8 (byte %zu)", i + 1);
            return code;
        }
        if (c == 0)
            return "the name contains a NUL character (\\u0000)";
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            std::snprintf(code, sizeof code, "the name contains the control character \\u%04x",
                          static_cast<unsigned>(c));
            return code;
        }
        if ((c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe) {
            std::snprintf(code, sizeof code, "the name contains the noncharacter U+%04X", static_cast<unsigned>(c));
            return code;
        }
        i += n;
    }
    return {};
}

} // namespace vorkel::inspector
