// Parsing the command line's values with std::from_chars: no locale, no
// leading space or sign of '+', and every character of the value used.
#include "cli_values.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <system_error>

#include "io/errors.h"

namespace vorkel::inspector {
namespace {

// Integers separated by commas, exactly `n` of them.
bool parse_list(const std::string& text, std::size_t n, std::int32_t* out)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The last field runs to the end of the text, so a surplus comma stays inside it and
        // parse_int32 refuses it: with n = 2, "1,2,3" leaves "2,3" as the second field.
        const char* comma = i + 1 < n ? std::find(p, end, ',') : end;
        if (comma == end && i + 1 < n)
            return false;
        if (!parse_int32(p, comma, out[i]))
            return false;
        p = comma + 1;
    }
    return true;
}

} // namespace

bool parse_int32(const char* first, const char* last, std::int32_t& out)
{
    const auto [end, error] = std::from_chars(first, last, out);
    // An empty range fails, as does anything left over. `out` may already be written when this
    // returns false: "12x" stores 12, so callers must test the result before using the value.
    return error == std::errc() && end == last && first != last;
}

coord_t parse_lookup(const std::string& text)
{
    std::int32_t v[2];
    if (!parse_list(text, 2, v))
        throw usage_error("--lookup " + text + ": expected X,Y, two signed 32-bit integers");
    return {v[0], v[1]};
}

tile_region parse_region(const std::string& text) { return parse_region_request(text).region; }

region_request parse_region_request(const std::string& text)
{
    static constexpr const char* arch_prefix = "xy:";
    std::int32_t v[4];
    if (text.rfind(arch_prefix, 0) == 0) {
        // The 3 is the length of arch_prefix and must change with it. Negative coordinates pass
        // here, unlike in the tile form below; the order tests read v only once the list has
        // parsed.
        if (!parse_list(text.substr(3), 4, v) || v[0] > v[2] || v[1] > v[3])
            throw usage_error("--region " + text +
                              ": expected xy:X0,Y0,X1,Y1, architecture x X0 <= X1 and y Y0 <= Y1, or TX0,TY0,TX1,TY1 "
                              "in tiles");
        return {{v[0], v[1], v[2], v[3]}, true};
    }
    if (!parse_list(text, 4, v) || v[0] < 0 || v[1] < 0 || v[0] > v[2] || v[1] > v[3])
        throw usage_error("--region " + text +
                          ": expected TX0,TY0,TX1,TY1, tile columns TX0 <= TX1 and rows TY0 <= TY1 from 0 (or "
                          "xy:X0,Y0,X1,Y1 in architecture coordinates)");
    return {{v[0], v[1], v[2], v[3]}, false};
}

layout_size parse_size(const std::string& text)
{
    const std::size_t x = text.find('x');
    std::int32_t w = 0, h = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    // Without an 'x' the whole text is the width and h stays unused. With one, both sides must
    // parse, so "8x", "x4" and "8x0" are refused.
    const bool ok = x == std::string::npos ? parse_int32(p, end, w)
                                           : parse_int32(p, p + x, w) && parse_int32(p + x + 1, end, h) && h > 0;
    if (!ok || w < 1)
        throw usage_error("--size " + text + ": expected W or WxH, positive integers");
    return {w, x == std::string::npos ? std::nullopt : std::optional<std::int32_t>(h)};
}

std::int64_t parse_amount(const std::string& option, const std::string& text)
{
    std::int64_t n = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, n);
    int shift = 0;
    // Exactly one character after the digits is taken as a suffix; -1 marks an unknown one or a
    // longer tail.
    if (end + 1 == last)
        shift = *end == 'K' || *end == 'k' ? 10 : *end == 'M' ? 20 : *end == 'G' ? 30 : *end == 'T' ? 40 : -1;
    else if (end != last)
        shift = -1;
    // shift < 0 is tested before the shift that uses it, as shifting by a negative count is
    // undefined. The bound keeps n << shift below 2^61: 2097151T passes, 2097152T is refused.
    if (error != std::errc() || end == first || shift < 0 || n < 1 || n > (INT64_MAX >> 2) >> shift)
        throw usage_error(option + " " + text +
                          ": expected a positive count, optionally with K, M, G or T (powers of 1024)");
    return n << shift;
}

} // namespace vorkel::inspector
