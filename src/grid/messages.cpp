// The library's messages, written piece by piece with unformatted output, so
// that neither the stream's flags and width nor its locale's digit grouping
// reach them, and without allocating.
#include "messages.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>

namespace vorkel::detail::messages {
namespace {

void text(const char* s) { std::cout.write(s, static_cast<std::streamsize>(std::strlen(s))); }

void number(std::int32_t v)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    std::cout.write(digits, end - digits);
}

void pair(std::int32_t a, std::int32_t b)
{
    text("(");
    number(a);
    text(", ");
    number(b);
    text(")");
}

void end_line()
{
    std::cout.put('\n');
    std::cout.flush();
}

} // namespace

void overlap(const char* newcomer, const char* holder, const coord_t& loc, const coord_t& tile)
{
    text("Internal Error: overlapping tiles in architecture file\n   ");
    text(newcomer);
    text(" and ");
    text(holder);
    text("\nlocation in the architecture file: ");
    pair(loc.x, loc.y);
    text("\ntile coordinates : ");
    pair(tile.x, tile.y);
    end_line();
}

void stop_here()
{
    text("Stop here.");
    end_line();
}

void out_of_range(const char* site_name, const siteLoc& a)
{
    text("Internal Error: location array out of range in architecture file\n   ");
    text(site_name);
    text("\nlocation array in the architecture file: (");
    const std::int32_t fields[] = {a.xStart, a.yStart, a.xStep, a.yStep, a.xCount, a.yCount};
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0)
            text(", ");
        number(fields[i]);
    }
    text(")");
    end_line();
}

void row_without_tile(bool right_piece)
{
    text(right_piece ? " Error" : "Error");
    end_line();
}

} // namespace vorkel::detail::messages
