// The command line of vorkel-grid: its options, the order of the work, where
// each output goes and the exit status. The shipped main passes no test
// controls; the test build of the tool passes them from its environment.
#pragma once

#include <chrono>
#include <optional>

namespace vorkel::inspector {

inline constexpr int exit_done = 0;
inline constexpr int exit_fault = 1;      // an overlap, or a --check mismatch
inline constexpr int exit_bad_input = 2;  // a usage error or bad input
inline constexpr int exit_unfinished = 3; // a size limit, memory, or an output not written

struct test_controls {
    std::optional<long> fail_after;                          // allocations the build may make
    std::optional<std::chrono::milliseconds> progress_after; // before a progress line appears
};

int run_tool(int argc, char** argv, const test_controls& controls = {});

} // namespace vorkel::inspector
