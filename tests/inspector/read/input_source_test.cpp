// The one input: the first bytes kept for whichever reader follows, one
// message for the size limit by name and through a pipe, a file that changes
// between its opening and its end refused, and, end to end, every input file
// opened once (a FIFO read by name; the opens of a run counted with strace),
// and a file truncated while the tool reads it ending in an input error,
// never a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "read/input_source.h"
#include "tool_runner.h"

namespace {

using namespace vorkel::inspector;
using namespace vorkel::test;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string read_all(input_source& in)
{
    std::string out;
    char chunk[7];
    for (std::size_t n; (n = in.read(chunk, sizeof chunk)) > 0;)
        out.append(chunk, n);
    return out;
}

// A pipe that holds `text`, opened by name as a user's /dev/stdin would be.
struct filled_pipe {
    int ends[2] = {-1, -1};
    std::string name;
    explicit filled_pipe(const std::string& text)
    {
        if (::pipe(ends) != 0 || ::write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ADD_FAILURE() << "pipe";
        ::close(ends[1]);
        name = "/proc/self/fd/" + std::to_string(ends[0]);
    }
    ~filled_pipe() { ::close(ends[0]); }
};

TEST(InputSource, TheHeadIsKeptForTheReaderThatFollows)
{
    const std::string dir = scratch();
    const std::string text = std::string(100000, 'a') + "tail";
    spill(dir + "/f", text);
    filled_pipe p(std::string(text, 0, 60000)); // a pipe holds at most 64 KiB unread
    for (const std::string& name : {dir + "/f", p.name}) {
        input_source streamed(name, 1 << 20);
        EXPECT_EQ(streamed.head(10), "aaaaaaaaaa") << name;
        EXPECT_EQ(read_all(streamed), name == p.name ? text.substr(0, 60000) : text) << name;
    }
    input_source whole(dir + "/f", 1 << 20);
    EXPECT_EQ(whole.head(5), "aaaaa");
    EXPECT_EQ(whole.whole(), text);
    input_source shorter(dir + "/f", 1 << 20);
    EXPECT_EQ(shorter.head(1 << 20).size(), text.size()); // the head of a short input is all of it
}

TEST(InputSource, RefusesWhatNoReaderCanTake)
{
    const std::string dir = scratch();
    spill(dir + "/f", std::string(2000, 'x'));
    const std::string limit = "the input is longer than 1000 bytes, the most vorkel-grid reads (--max-input-bytes "
                              "raises it)";
    try {
        input_source in(dir + "/f", 1000);
        ADD_FAILURE() << "a file over the limit was opened";
    } catch (const limit_error& e) {
        EXPECT_EQ(e.what(), dir + "/f: " + limit);
    }
    filled_pipe p(std::string(2000, 'x'));
    try {
        input_source in(p.name, 1000);
        in.whole();
        ADD_FAILURE() << "a pipe over the limit was read";
    } catch (const limit_error& e) {
        EXPECT_EQ(e.what(), p.name + ": " + limit);
    }
    for (const auto& [name, part] : {std::pair{dir, "cannot read: Is a directory"},
                                     std::pair{dir + "/none", "cannot read: No such file or directory"}}) {
        try {
            input_source in(name, 1000);
            ADD_FAILURE() << name;
        } catch (const input_error& e) {
            EXPECT_EQ(e.what(), name + ": " + part);
        }
    }
}

// Another process shortens or lengthens the file between the opening look
// and the end of the read: the reader would see a file that never existed.
TEST(InputSource, AFileThatChangesWhileReadIsAnInputError)
{
    const std::string dir = scratch();
    const std::string path = dir + "/f";
    for (const bool whole : {true, false})
        for (const off_t to : {off_t{10}, off_t{0}, off_t{300000}}) {
            spill(path, std::string(200000, 'x'));
            input_source in(path, 1 << 20);
            in.head(100);
            ASSERT_EQ(::truncate(path.c_str(), to), 0);
            try {
                whole ? static_cast<void>(in.whole()) : static_cast<void>(read_all(in));
                ADD_FAILURE() << "cut to " << to << " passed";
            } catch (const input_error& e) {
                EXPECT_EQ(e.what(), path + ": the file changed while it was read: 200000 bytes when opened, " +
                                        std::to_string(to < 100 ? 100 : to) + " at its end");
            }
        }
}

// strace, where the machine lets it trace: the opens of `path` in one run.
int opens_of(const std::string& path, const std::vector<std::string>& args, const std::string& dir)
{
    std::string command = "strace -f -qq -e trace=open,openat -o " + dir + "/trace \"$0\"";
    for (const std::string& a : args)
        command += " '" + a + "'";
    sh(command + " >/dev/null 2>&1", setup().in(dir));
    return static_cast<int>(occurrences(slurp(dir + "/trace"), "\"" + path + "\""));
}

TEST(InputSource, EachInputFileIsOpenedOnce)
{
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed or may not trace here";
    const std::string dir = scratch();
    const std::string fixtures = source_dir + "/tests/inspector/read/fixtures/";
    spill(dir + "/arch.json", slurp(source_dir + "/tests/tools/vorkel-grid/tiny.json"));
    spill(dir + "/small.xml", slurp(fixtures + "small.xml"));
    spill(dir + "/tiny.chipdb", slurp(fixtures + "tiny.chipdb"));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"arch.json"},
                                                 {"small.xml", "--size", "12"},
                                                 {"tiny.chipdb"},
                                                 {"small.xml", "--list-layouts"},
                                                 {"arch.json", "--format", "json"}})
        EXPECT_EQ(opens_of(args[0], args, dir), 1) << args[0] << " " << (args.size() > 1 ? args[1] : "");
}

// A FIFO gives its bytes once: a second open would wait for a writer that
// never comes (the run is stopped after 20 s).
TEST(InputSource, AFifoByNameIsReadInEveryFormat)
{
    const std::string dir = scratch();
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fixtures = source_dir + "/tests/inspector/read/fixtures/";
    for (const auto& [file, extra, part] :
         {std::tuple{source_dir + "/tests/tools/vorkel-grid/tiny.json", "", "2 site types"},
          std::tuple{fixtures + "small.xml", " --size 12", "3 site types"},
          std::tuple{fixtures + "tiny.chipdb", "", "6 site types"}}) {
        std::thread writer([&, text = slurp(file)] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
                ::close(fd);
            }
        });
        const outcome o = sh("timeout 20 \"$0\" fifo" + std::string(extra), setup().in(dir));
        writer.join();
        EXPECT_EQ(o.status, 0) << file << ": " << o.err;
        EXPECT_TRUE(has(o.out, part)) << file << ": " << o.out;
    }
}

// Cut short by another process during the read: the tool reads, it does not
// map, so the cut is a short count that ends in an input error (or, cut
// before the tool looked, a short file), never SIGBUS.
TEST(InputSource, AFileTruncatedWhileTheToolReadsItIsNoSignal)
{
    const std::string dir = scratch();
    const std::string path = dir + "/big.chipdb";
    std::string line;
    for (int i = 0; i < 4096; ++i)
        line += "B" + std::to_string(i % 10) + "[0] 000000000000000000000000000000000000000000000000000\n";
    for (int round = 0; round < 3; ++round) {
        {
            std::ofstream out(path, std::ios::binary);
            out << ".device 1k 34 34 0\n.logic_tile 1 1\n";
            for (int i = 0; i < 160; ++i)
                out << line;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl(tool.c_str(), tool.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Cut as soon as the tool holds the file open.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (bool open = false; !open && std::chrono::steady_clock::now() < until;)
            for (int fd = 3; fd < 8 && !open; ++fd) {
                char target[4096];
                const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
                const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
                open = n > 0 && std::string(target, static_cast<std::size_t>(n)) == path;
            }
        ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << "round " << round << ": ended by signal "
                                       << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
}

} // namespace
