// The two printed forms of a build: the readable summary and the JSON report
// for scripts and tests (docs/architecture-format.md describes its fields).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "grid/built_grid.h"
#include "io/progress.h"
// The counts and forms of text the readers of a report share.
#include "grid/text_format.h"

namespace vorkel::inspector {

struct report_input {
    const built_grid& run;
    const std::vector<lookup_answer>& lookups;
    const std::optional<check_result>& check;
    bool tiles = false; // list every occupied tile
    progress_counter* progress = nullptr;
};

void write_summary(std::ostream& out, const report_input& in);

// The number of the JSON report's format, which its "format" key carries and
// the command line's help names.
constexpr int json_report_format = 3;

// Streamed rather than built as one JSON value: with `tiles`, the listing of
// a large grid runs to millions of entries.
void write_json(std::ostream& out, const report_input& in);

} // namespace vorkel::inspector
