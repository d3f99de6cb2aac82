// The two printed forms of a build: the readable summary and the JSON report
// for scripts and tests (docs/architecture-format.md describes its fields).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "grid_run.h"
#include "progress.h"

namespace vorkel::inspector {

struct report_input {
    const grid_run& run;
    const std::vector<lookup_answer>& lookups;
    const std::optional<check_result>& check;
    bool tiles = false; // list every occupied tile
    progress_counter* progress = nullptr;
};

void write_summary(std::ostream& out, const report_input& in);

// Streamed rather than built as one JSON value: with `tiles`, the listing of
// a large grid runs to millions of entries.
void write_json(std::ostream& out, const report_input& in);

// Locations of an array list, as the build counts them.
std::int64_t location_count(const std::vector<siteLoc>& locs);

// 1234567 as "1,234,567", the way the page writes counts.
std::string grouped(std::int64_t n);

// "1 site type", "2 site types", "1,024 tiles": `noun` is the singular; the
// plural adds an "s" unless given.
std::string counted(std::int64_t n, const std::string& noun, const std::string& plural = {});

// The highest tile row the build noted for "core" or "memoryDmux", or none
// when the build stopped at an overlap or no such site type holds a location
// (the library then leaves 0, which would read as a row).
std::optional<std::int32_t> noted_top_row(const grid_run& run, const char* name);

} // namespace vorkel::inspector
