// The shared forms of text, composed with std::to_string so that no stream's
// locale or flags reach them.
#include "grid/text_format.h"

namespace vorkel::inspector {

std::string position(coord_t c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

std::string grouped(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    // The sign is copied first and left out of the grouping, so -123456 gives "-123,456" and -123
    // gets no comma.
    const std::size_t sign = n < 0 ? 1 : 0;
    std::string t = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567, at 6 and at 3 left.
        if (i > sign && (digits.size() - i) % 3 == 0)
            t += ',';
        t += digits[i];
    }
    return t;
}

std::string counted(std::int64_t n, const std::string& noun, const std::string& plural)
{
    // Only exactly 1 takes the singular; 0 and -1 take the plural.
    return grouped(n) + " " + (n == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    for (const char c : s)
        n += !continues_character(c);
    return n;
}

std::string name_shown(const std::string& name) { return name.empty() ? "\"\"" : name; }

} // namespace vorkel::inspector
