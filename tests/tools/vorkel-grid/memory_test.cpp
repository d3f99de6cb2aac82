// vorkel-grid and memory: the peak stays within a few times the input (plus
// the grid the library holds) for inputs at the input limit, and a shortage
// anywhere, under address-space limits, ends in exit status 3 with "out of
// memory" and no temporary file left behind. Both need the tool's own memory
// manager: under the sanitizers the tests skip themselves.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "memory_probe.h"
#include "tool_runner.h"

namespace {

using namespace vorkel::test;

constexpr std::int64_t cap = std::int64_t{64} << 20; // the default input limit
constexpr std::int64_t mib = std::int64_t{1} << 20;

// Writes a head, then units (the i-th from `unit(i)`) while they fit in
// `size` bytes with the tail, then the tail; a trailing comma is dropped.
// Streamed, so that the tests' own memory stays small: a child's peak
// counts what it inherits at the fork.
template <typename Unit>
std::int64_t write_filled(const std::string& path, const std::string& head, Unit&& unit, const std::string& tail,
                          std::int64_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::string buffer = head, u = unit(0), last;
    std::int64_t written = 0;
    for (std::int64_t i = 1; written + static_cast<std::int64_t>(buffer.size() + u.size() + tail.size()) <= size; ++i) {
        buffer += u;
        last = std::move(u);
        u = unit(i);
        if (buffer.size() >= (std::size_t{1} << 20)) {
            out << buffer;
            written += static_cast<std::int64_t>(buffer.size());
            buffer.clear();
        }
    }
    if (!tail.empty() && !last.empty() && last.back() == ',' && !buffer.empty())
        buffer.pop_back();
    buffer += tail;
    out << buffer;
    return written + static_cast<std::int64_t>(buffer.size());
}

auto repeated(const std::string& text)
{
    return [text](std::int64_t) { return text; };
}

struct measured {
    int status = -1;
    long peak_kb = 0;
};

// Runs the tool with its output and messages dropped, and answers its exit
// status and peak resident memory.
measured peak_of(const std::vector<std::string>& args, const std::string& dir)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage { };
    ::wait4(pid, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

// Inputs at the limit: peak memory at most four times the input, plus what
// the library holds (its site list and the arrays copied into it, its tables
// and matrix), plus what the tool needs for a tiny input. The old reader
// took 3.9 GB for 64 MiB of "[" and 4.7 GB for 64 MiB of {"a":.
TEST(VorkelGridMemory, PeakStaysWithinFourTimesTheInputPlusTheGrid)
{
    VORKEL_REQUIRE_BINDING();
    const std::string dir = scratch();
    spill(dir + "/tiny.json", slurp(source_dir + "/tests/tools/vorkel-grid/tiny.json"));
    const long base_kb = peak_of({"tiny.json", "-o", "out"}, dir).peak_kb;

    const std::string head = R"({"sites":[{"name":"core","locs":[)";
    struct {
        const char* what;
        std::string head, unit, tail;
        std::int64_t sites, arrays_per_byte; // the site list the library holds, roughly
    } const cases[] = {
        {"nothing but [", "", "[", "", 0, 0},
        {"nothing but {\"a\":", "", "{\"a\":", "", 0, 0},
        {"location arrays without locations", head, "[0,0,1,1,0,0],", "]}]}", 1, 14},
        {"site types without arrays", R"({"sites":[)", R"({"name":"","locs":[]},)", "]}", -22, 0},
        {"one name of the whole input", "{\"sites\":[{\"name\":\"", "n", "\",\"locs\":[]}]}", 1, 0},
    };
    for (const auto& c : cases) {
        const std::int64_t size = write_filled(dir + "/arch.json", c.head, repeated(c.unit), c.tail, cap);
        const measured m = peak_of({"arch.json", "-o", "out"}, dir);
        EXPECT_NE(m.status, 3) << c.what;
        // The library's site list: 40 bytes a site type and 24 an array; the
        // tables and matrix of these inputs hold a handful of entries.
        const std::int64_t sites = c.sites < 0 ? size / -c.sites : c.sites;
        const std::int64_t grid = sites * 40 + (c.arrays_per_byte > 0 ? size / c.arrays_per_byte * 24 : 0);
        const std::int64_t allowed = 4 * size + grid + base_kb * 1024;
        EXPECT_LE(m.peak_kb * 1024, allowed)
            << c.what << ": peak " << m.peak_kb / 1024 << " MiB, allowed " << allowed / mib << " MiB";
    }
}

// From a little above what the tool needs to start (about 40 MiB of address
// space today, most of it the memory manager's first reservation, taken
// before main) up to what the whole run needs: every limit ends in success or
// in exit status 3 with "out of memory", never in an abort, and leaves only
// complete outputs, never a temporary.
TEST(VorkelGridMemory, ShortageIsExitThreeAtEveryAddressSpaceLimit)
{
    VORKEL_REQUIRE_BINDING();
    if (!exists("/usr/bin/prlimit"))
        GTEST_SKIP() << "prlimit (util-linux) not installed";
    const std::string dir = scratch();
    // Reading: 10 MB of small arrays. Building (its matrix is 54 MB), cutting,
    // drawing and writing: 1500 x 1500 tiles with I/O locations cut out of
    // their arrays. The memory manager takes address space in large pieces,
    // so the steps are coarse.
    write_filled(
        dir + "/arrays.json", R"({"sites":[{"name":"core","locs":[)",
        [](std::int64_t i) {
            return "[" + std::to_string(i % 1000 + 2) + "," + std::to_string(i / 1000) + ",1,1,1,1],";
        },
        "]}]}", 10 << 20);
    std::string fabric = R"({"sites": [{"name": "RegularIO", "locs": [[0, 0, 1, 1, 1, 1500]]}, )"
                         R"({"name": "GlobalIO", "locs": [[0, 0, 1, 2, 1, 750]]}, {"name": "core", "locs": [)";
    for (int x = 2; x < 1500; ++x)
        fabric += (x == 2 ? "" : ", ") + std::string("[") + std::to_string(x) + ", 0, 1, 1, 1, 1500]";
    spill(dir + "/fabric.json", fabric + "]}]}");

    struct {
        const char* arch;
        std::int64_t low, high, step; // MiB of address space
    } const sweeps[] = {{"arrays.json", 48, 84, 4}, {"fabric.json", 48, 136, 8}};
    for (const auto& s : sweeps) {
        bool finished = false;
        for (std::int64_t limit = s.low; limit <= s.high; limit += s.step) {
            SCOPED_TRACE(std::string(s.arch) + " under " + std::to_string(limit) + " MiB");
            const outcome r = run("/usr/bin/prlimit",
                                  {"--as=" + std::to_string(limit * mib), tool, s.arch, "--check", "--json", "-o",
                                   "report.json", "--svg", "grid.svg", "--html", "grid.html"},
                                  setup().in(dir));
            const std::vector<std::string> left = entries(dir);
            if (r.status == 0) {
                finished = true;
                EXPECT_EQ(left, (std::vector<std::string>{"arrays.json", "fabric.json", "grid.html", "grid.svg",
                                                          "report.json"}));
            } else {
                EXPECT_EQ(r.status, 3) << r.err;
                EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
                for (const std::string& f : left)
                    EXPECT_TRUE(f == "arrays.json" || f == "fabric.json" || f == "grid.html" || f == "grid.svg" ||
                                f == "report.json")
                        << "left behind: " << f;
            }
            for (const char* out : {"/report.json", "/grid.svg", "/grid.html"})
                ::unlink((dir + out).c_str());
        }
        EXPECT_TRUE(finished) << s.arch << ": the sweep should reach a limit the run fits in";
    }
}

} // namespace
