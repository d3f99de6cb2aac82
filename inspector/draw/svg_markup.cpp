// XML and UTF-8 text, text metrics and numbers of the picture.
#include "draw/svg_markup.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "grid/text_format.h"

namespace vorkel::inspector::svg {

namespace {

// The length of the well-formed UTF-8 sequence at s[i] that XML takes as a
// character, or 0: no overlong form, no surrogate, nothing past U+10FFFF,
// neither U+FFFE nor U+FFFF, and of the controls only none (a tab or line
// end in a name would only disturb the picture's lines).
std::size_t xml_char(const std::string& s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const unsigned c = b(0);
    if (c < 0x80)
        return c >= 0x20 ? 1 : 0;
    unsigned lo = 0x80, hi = 0xbf;
    std::size_t len = 0;
    if (c >= 0xc2 && c <= 0xdf)
        len = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    } else
        return 0;
    if (b(1) < lo || b(1) > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if ((b(k) & 0xc0) != 0x80)
            return 0;
    if (len == 3 && c == 0xef && b(1) == 0xbf && b(2) >= 0xbe)
        return 0;
    return len;
}

} // namespace

std::string xml(const std::string& s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = xml_char(s, i);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        switch (s[i]) {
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

std::string shortened(const std::string& s, std::size_t most)
{
    if (characters(s) <= most)
        return s;
    // The head and the tail, cut where a character starts.
    const std::size_t tail_chars = most / 3, head_chars = most - tail_chars - 1;
    std::size_t head = 0;
    for (std::size_t seen = 0; head < s.size(); ++head)
        if (!continues_character(s[head]) && seen++ == head_chars)
            break;
    std::size_t tail = s.size();
    for (std::size_t seen = 0; tail > 0 && seen < tail_chars;)
        seen += !continues_character(s[--tail]);
    return s.substr(0, head) + "\u2026" + s.substr(tail);
}

// A width estimate, on the generous side: DejaVu Sans averages a little over
// half an em per character, its digits 0.64 em; the monospace font 0.6 em.
int text_width(const std::string& s, int size, double em) { return width_of(characters(s), size, em); }

int width_of(std::size_t chars, int size, double em)
{
    const double w = static_cast<double>(chars) * size * em + 1;
    return w < widest_text ? static_cast<int>(w) : widest_text;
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
