// XML and UTF-8 text, text metrics and numbers of the picture.
#include "svg_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace vorkel::inspector::svg {

// XML text; bytes that do not form UTF-8 (a path may hold any) become '?'.
std::string xml(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool valid = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        if (!valid || (len == 1 && c < 0x20)) {
            out += '?';
            ++i;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out.append(s, i, len);
        }
        i += len;
    }
    return out;
}

std::string pos(coord_t c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// A width estimate, on the generous side: DejaVu Sans averages a little over
// half an em per character, its digits 0.64 em; the monospace font 0.6 em.
int text_width(const std::string& s, int size, double em)
{
    std::size_t chars = 0;
    for (const char c : s)
        chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return static_cast<int>(static_cast<double>(chars) * size * em) + 1;
}

std::string px(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

int widest(const std::vector<std::string>& texts, int size)
{
    int w = 0;
    for (const std::string& t : texts)
        w = std::max(w, text_width(t, size));
    return w;
}

} // namespace vorkel::inspector::svg
