// The command line of vorkel-grid: its options, the order of the work, where
// each output goes and the exit status. The shipped main passes no test
// controls; the test build of the tool passes them from its environment.
#pragma once

#include <chrono>
#include <optional>

#include "io/errors.h" // the exit statuses

namespace vorkel::inspector {

struct test_controls {
    std::optional<long> fail_after;                          // allocations the build may make
    std::optional<std::chrono::milliseconds> progress_after; // before a progress line appears
};

int tool_main(int argc, char** argv, const test_controls& controls = {});

} // namespace vorkel::inspector
