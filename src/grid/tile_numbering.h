// The three ways of handing out tile lines to the marked entries of a
// coordinate table: one line per marked coordinate (or per coordinate, empty
// ones included), x 1 merged into x 0's column, and rows in bands.
#pragma once

#include <cstdint>

namespace vorkel::detail {

// Each fills table[0..highest] with tile lines in ascending coordinate order
// (-1 stays on unmarked entries) and answers the number of lines.
std::int32_t number_plain(std::int32_t* table, std::int32_t highest, bool keep_empty);
std::int32_t number_columns_merged(std::int32_t* table, std::int32_t highest);
std::int32_t number_rows_banded(std::int32_t* table, std::int32_t highest);

} // namespace vorkel::detail
