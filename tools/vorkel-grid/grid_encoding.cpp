// Runs of a coordinate table: one pass, one run per stretch of coordinates
// that share a line. Banded rows give one run per band, separate lines one
// run each, and the coordinates without a line none at all; the page folds
// them further into series of runs.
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

std::vector<run_series> fold_runs(const std::vector<line_run>& runs)
{
    std::vector<run_series> series;
    for (const line_run& r : runs) {
        if (!series.empty()) {
            run_series& s = series.back();
            if (s.count == r.count && std::int64_t{s.first} + std::int64_t{s.count} * s.repeat == r.first &&
                std::int64_t{s.line} + s.repeat == r.line) {
                ++s.repeat;
                continue;
            }
        }
        series.push_back({r.first, r.line, r.count, 1});
    }
    return series;
}

} // namespace vorkel::inspector
