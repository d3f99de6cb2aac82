// Runs of a coordinate table: one pass, one run per stretch of coordinates
// that share a line. Banded rows give one run per band, separate lines one
// run each, and the coordinates without a line none at all.
#include "grid_encoding.h"

namespace vorkel::inspector {

std::vector<line_run> table_runs(const std::int32_t* table, std::int32_t highest)
{
    std::vector<line_run> runs;
    if (table == nullptr)
        return runs;
    for (std::int32_t c = 0; c <= highest; ++c) {
        const std::int32_t line = table[c];
        if (line < 0)
            continue;
        if (!runs.empty() && runs.back().line == line && runs.back().first + runs.back().count == c)
            ++runs.back().count;
        else
            runs.push_back({c, line, 1});
    }
    return runs;
}

} // namespace vorkel::inspector
