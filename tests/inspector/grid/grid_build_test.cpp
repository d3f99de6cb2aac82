// A build that stops at an overlap, read off the run: where the library's
// message starts, and the one wording of the overlap the tool's texts share.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "grid/grid_build.h"
#include "grid/overlap_text.h"
#include "read/json_reader.h"

namespace {

using namespace vorkel::inspector;

TEST(GridRun, AnOverlapIsRecordedWithWhereItsMessageStarts)
{
    std::stringbuf shown;
    const grid_build run(read_arch_text("arch.json", R"({"sites": [
                           {"name": "core", "locs": [[2, 3, 1, 1, 2, 1]]},
                           {"name": "memoryDmux", "locs": [[3, 3, 1, 1, 1, 1]]}]})"),
                       build_flags{}, &shown);
    ASSERT_TRUE(run.overlap_found());
    const overlap& o = *run.overlap_found();
    EXPECT_EQ(shown.str(), run.diagnostics()) << "the library's text is shown as written";
    EXPECT_EQ(run.diagnostics().substr(o.message_at).rfind("Internal Error: overlapping tiles", 0), 0u)
        << run.diagnostics();
    EXPECT_EQ(o.before, 2);
    EXPECT_EQ(overlap_description(run, o), "memoryDmux (3, 3) on tile (1, 0), which holds core (3, 3)");
}

} // namespace
