// Numbering the tile lines of a coordinate table, in one pass each.
#include "tile_numbering.h"

#include <vorkel/detail/domain_rules.h>

namespace vorkel::detail {

// Hands out tile lines in ascending coordinate order to the marked entries of
// a table (or to all of them with keep_empty); returns the number of lines.
std::int32_t number_plain(std::int32_t* table, std::int32_t highest, bool keep_empty)
{
    std::int32_t lines = 0;
    for (std::int32_t c = 0; c <= highest; ++c)
        if (keep_empty || table[c] != -1)
            table[c] = lines++;
    return lines;
}

// Only x 1 may join x 0, and only when both are marked.
std::int32_t number_columns_merged(std::int32_t* table, std::int32_t highest)
{
    std::int32_t lines = 0;
    for (std::int32_t x = 0; x <= highest; ++x) {
        if (table[x] == -1)
            continue;
        if (x == 1 && table[0] != -1)
            table[x] = lines - 1;
        else
            table[x] = lines++;
    }
    return lines;
}

// A band holds the marked rows within band_reach of its first row; the
// distance is measured from that first row, never from the previous one.
std::int32_t number_rows_banded(std::int32_t* table, std::int32_t highest)
{
    std::int32_t lines = 0;
    std::int32_t band_start = -1;
    for (std::int32_t y = 0; y <= highest; ++y) {
        if (table[y] == -1)
            continue;
        if (band_start >= 0 && y - band_start <= band_reach) {
            table[y] = lines - 1;
        } else {
            table[y] = lines++;
            band_start = y;
        }
    }
    return lines;
}

} // namespace vorkel::detail
