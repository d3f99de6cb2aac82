// The two printed forms of a build: the readable summary and the JSON report
// for scripts and tests (docs/architecture-format.md describes its fields).
#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include "grid_run.h"

namespace vorkel::inspector {

struct report_input {
    const grid_run& run;
    const std::vector<lookup_answer>& lookups;
    const std::optional<check_result>& check;
};

void write_summary(std::ostream& out, const report_input& in);

// Streamed rather than built as one JSON value: the tables and the occupied
// cells of a large grid run to millions of entries.
void write_json(std::ostream& out, const report_input& in);

// Locations of an array list, as the build counts them.
std::int64_t location_count(const std::vector<siteLoc>& locs);

} // namespace vorkel::inspector
