// The test build of vorkel-grid: the shipped command line, with test controls
// from the environment that the shipped tool never reads.
//   VORKEL_GRID_FAIL_AFTER=N         only N allocations of the build succeed
//   VORKEL_GRID_PROGRESS_AFTER_MS=N  the progress line appears after N ms (0: at once)
#include <chrono>
#include <cstdlib>

#include "cli.h"

int main(int argc, char** argv)
{
    vorkel::inspector::test_controls controls;
    if (const char* n = std::getenv("VORKEL_GRID_FAIL_AFTER"))
        controls.fail_after = std::strtol(n, nullptr, 10);
    if (const char* ms = std::getenv("VORKEL_GRID_PROGRESS_AFTER_MS"))
        controls.progress_after = std::chrono::milliseconds(std::strtol(ms, nullptr, 10));
    return vorkel::inspector::tool_main(argc, argv, controls);
}
