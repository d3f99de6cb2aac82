// The memory cgroup's limits read from stand-in files: the process's cgroup
// and mount table in a stand-in /proc/self, limit files in stand-in cgroup
// trees, for both cgroup versions, nested groups, a mount that shows only part
// of the hierarchy, and no /proc at all.
#include "memory_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vorkel::test {
namespace {

namespace fs = std::filesystem;
using shw32::detail::cgroup_memory_limit;
using shw32::detail::limit_places;
using shw32::detail::no_limit;

// The limit files hold plain byte counts, so 104857600 in a case below is 100 * mib.
constexpr std::uint64_t mib = std::uint64_t{1} << 20;
// Passed to every case as the machine's swap. At 1024 MiB it exceeds every finite limit in the
// cases, so an expected value shows at once whether it was added.
constexpr std::uint64_t swap_total = 1024 * mib;

// A fresh folder of stand-in files, removed at the end. In the files' text
// and paths "@" stands for the folder.
class stand_in {
public:
    // mkdtemp overwrites the six X's in place, so it gets the string's own writable buffer. If it
    // fails, root_ stays empty, which made() reports and the destructor takes as nothing to
    // remove.
    stand_in()
    {
        std::string pattern = (fs::temp_directory_path() / "vorkel-limits-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            root_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~stand_in()
    {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
    }
    // One object owns the folder; a copy's destructor would delete it while the other still used
    // it.
    stand_in(const stand_in&) = delete;
    stand_in& operator=(const stand_in&) = delete;

    bool made() const { return !root_.empty(); }
    // Replaces every "@", with no way to escape one: if root_ is /tmp/d, "@/v2" becomes
    // "/tmp/d/v2".
    std::string at(const std::string& s) const
    {
        std::string out;
        for (const char c : s)
            out += c == '@' ? root_ : std::string(1, c);
        return out;
    }
    // The text is expanded as well as the path, so a mountinfo line can name a mount point inside
    // the folder. The temporary stream closes at the end of its statement, so the file is complete
    // before anything reads it.
    void write(const std::string& path, const std::string& text) const
    {
        const fs::path file = at(path);
        fs::create_directories(file.parent_path());
        std::ofstream(file) << at(text);
    }

private:
    std::string root_;
};

struct limit_case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files; // path under @, text
    std::uint64_t expected;
};

// The optional "shared:9" field stands before the "-" here and is missing from the other mount
// lines, so both forms get parsed.
const char* const v2_mounts = "30 23 0:26 / @/v2 rw,nosuid shared:9 - cgroup2 cgroup2 rw,nsdelegate\n";
// A macro rather than a constant, so that both_mounts can join it to another literal. The cpu
// mount comes first, so taking the first v1 mount would give the wrong folder.
#define VORKEL_V1_MOUNTS                                                                                               \
  "24 23 0:21 / @/v1/cpu rw - cgroup cgroup rw,cpu\n"                                                                  \
  "36 23 0:33 / @/v1/mem rw,relatime - cgroup cgroup rw,memory\n"
const char* const v1_mounts = VORKEL_V1_MOUNTS;
const char* const both_mounts = VORKEL_V1_MOUNTS "30 23 0:26 / @/v2 rw - cgroup2 cgroup2 rw\n";

TEST(MemoryLimits, ReadFromTheCgroupFiles)
{
    // In the first case the group itself says "max", its parent 100 MiB and the root 200 MiB; the
    // smallest, 100, plus 10 MiB of swap gives 110. In the first v1 case the huge value on /x/y
    // gives way to the 200 MiB of /x, and the 1 MiB file under cpu must not count. With memsw the
    // 250 MiB already includes swap, so none is added. With both versions, v1 gives 200 + 1024 and
    // v2 gives 100 + 0, so 100 wins.
    const limit_case cases[] = {
        {"v2, the smallest of the group and its ancestors, plus the group's swap",
         {{"proc/cgroup", "0::/a/b\n"},
          {"proc/mountinfo", v2_mounts},
          {"v2/a/b/memory.max", "max\n"},
          {"v2/a/memory.max", "104857600\n"},
          {"v2/memory.max", "209715200\n"},
          {"v2/a/b/memory.swap.max", "10485760\n"}},
         110 * mib},
        {"v2, swap without a limit counts the machine's",
         {{"proc/cgroup", "0::/a\n"}, {"proc/mountinfo", v2_mounts}, {"v2/a/memory.max", "104857600\n"}},
         100 * mib + swap_total},
        {"v2, no memory limit however much swap is limited",
         {{"proc/cgroup", "0::/a\n"},
          {"proc/mountinfo", v2_mounts},
          {"v2/a/memory.max", "max\n"},
          {"v2/a/memory.swap.max", "0\n"}},
         no_limit},
        {"v2, a mount that shows the hierarchy from /outer down",
         {{"proc/cgroup", "0::/outer/in\n"},
          {"proc/mountinfo", "30 23 0:26 /outer @/v2 rw - cgroup2 cgroup2 rw\n"},
          {"v2/in/memory.max", "52428800\n"},
          {"v2/in/memory.swap.max", "0\n"}},
         50 * mib},
        {"v2, a mount point with a space in its name",
         {{"proc/cgroup", "0::/\n"},
          {"proc/mountinfo", "30 23 0:26 / @/with\\040space rw - cgroup2 cgroup2 rw\n"},
          {"with space/memory.max", "73400320\n"},
          {"with space/memory.swap.max", "0\n"}},
         70 * mib},
        {"v2, a group outside what the mount shows",
         {{"proc/cgroup", "0::/elsewhere\n"},
          {"proc/mountinfo", "30 23 0:26 /outer @/v2 rw - cgroup2 cgroup2 rw\n"},
          {"v2/memory.max", "52428800\n"}},
         no_limit},
        {"v1, the memory controller's limit plus the machine's swap",
         {{"proc/cgroup", "5:cpu:/x\n4:memory:/x/y\n0::/\n"},
          {"proc/mountinfo", v1_mounts},
          {"v1/mem/x/y/memory.limit_in_bytes", "9223372036854771712\n"},
          {"v1/mem/x/memory.limit_in_bytes", "209715200\n"},
          {"v1/cpu/x/memory.limit_in_bytes", "1048576\n"}},
         200 * mib + swap_total},
        {"v1, memory and swap together where memsw is limited",
         {{"proc/cgroup", "4:memory:/x\n"},
          {"proc/mountinfo", v1_mounts},
          {"v1/mem/x/memory.limit_in_bytes", "209715200\n"},
          {"v1/mem/x/memory.memsw.limit_in_bytes", "262144000\n"}},
         250 * mib},
        {"v1 unlimited, as the kernel writes it",
         {{"proc/cgroup", "4:memory:/x\n"},
          {"proc/mountinfo", v1_mounts},
          {"v1/mem/x/memory.limit_in_bytes", "9223372036854771712\n"}},
         no_limit},
        {"both versions mounted: the smaller limit",
         {{"proc/cgroup", "4:memory:/x\n0::/a\n"},
          {"proc/mountinfo", both_mounts},
          {"v1/mem/x/memory.limit_in_bytes", "209715200\n"},
          {"v2/a/memory.max", "104857600\n"},
          {"v2/a/memory.swap.max", "0\n"}},
         100 * mib},
        {"no /proc: the usual mount points at their root",
         {{"v2/memory.max", "314572800\n"}, {"v2/memory.swap.max", "0\n"}, {"v1/mem/memory.limit_in_bytes", "max\n"}},
         300 * mib},
        {"no /proc and no cgroup files", {}, no_limit},
    };
    for (const limit_case& c : cases) {
        // A new folder for each case, so no limit file of an earlier case is left to be found.
        stand_in files;
        ASSERT_TRUE(files.made());
        for (const auto& [path, text] : c.files)
            files.write(std::string("@/") + path, text);
        // Named strings keep the c_str() pointers in places valid during the call. In the last two
        // cases nothing was written under proc, so that folder does not exist.
        const std::string proc = files.at("@/proc"), v2 = files.at("@/v2"), v1 = files.at("@/v1/mem");
        const limit_places places{proc.c_str(), v2.c_str(), v1.c_str()};
        // All cases share this line, so the label tells which one failed; the loop then goes on to
        // the next.
        EXPECT_EQ(cgroup_memory_limit(places, swap_total), c.expected) << c.what;
    }
}

} // namespace
} // namespace vorkel::test
