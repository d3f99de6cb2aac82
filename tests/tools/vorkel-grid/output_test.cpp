// Every output of vorkel-grid (the picture, the page and the report) against every kind
// of target, inside a temporary folder: a new file, a symlink (also a dangling
// one), a read-only file, a FIFO, a missing folder, a folder, /dev/full and
// standard output, then standard output itself full or closed.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorkel::test;

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const std::string& path)
{
    struct stat st { };
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// Reads a FIFO to its end on a thread of its own while the tool writes it.
class fifo_reader {
public:
    explicit fifo_reader(std::string path) : path_(std::move(path))
    {
        thread_ = std::thread([this] {
            const int fd = ::open(path_.c_str(), O_RDONLY); // waits for a writer
            char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                text_.append(buffer, static_cast<std::size_t>(n));
            if (fd >= 0)
                ::close(fd);
        });
    }
    // A writer that never came is stood in for, so that the thread ends.
    std::string finish()
    {
        const int w = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0)
            ::close(w);
        thread_.join();
        return text_;
    }

private:
    std::string path_, text_;
    std::thread thread_;
};

enum class target { new_file, symlink, dangling_symlink, read_only, fifo, missing_folder, folder, dev_full, stdout };
enum class output { picture, page, report };

TEST(VorkelGridOutput, EveryTargetKind)
{
    const bool root = ::geteuid() == 0;
    struct {
        const char* what;
        target kind;
        int status;      // for root; a read-only file refuses others
        const char* err; // after "vorkel-grid: PATH: cannot write WHAT: "
    } const cases[] = {
        {"a new file", target::new_file, 0, ""},
        {"a symlink: its target is written, the link stays", target::symlink, 0, ""},
        {"a dangling symlink: its target is created", target::dangling_symlink, 0, ""},
        {"a read-only file keeps its mode", target::read_only, root ? 0 : 3, root ? "" : "Permission denied"},
        {"a FIFO is written in place", target::fifo, 0, ""},
        {"a missing folder", target::missing_folder, 3, "No such file or directory"},
        {"a folder", target::folder, 3, "Is a directory"},
        {"/dev/full, written in place", target::dev_full, 3, "No space left on device"},
        {"standard output", target::stdout, 0, ""},
    };
    for (const auto& c : cases)
        for (const output kind : {output::picture, output::page, output::report}) {
            const bool picture = kind == output::picture, report = kind == output::report;
            const std::string what = std::string(c.what) + (picture ? " (--svg)" : report ? " (-o)" : " (--html)");
            SCOPED_TRACE(what);
            const std::string dir = scratch();
            std::string path = dir + "/out";
            switch (c.kind) {
            case target::new_file:
                break;
            case target::symlink:
                spill(dir + "/real", "old");
                ASSERT_EQ(::symlink("real", path.c_str()), 0);
                break;
            case target::dangling_symlink:
                ASSERT_EQ(::symlink("real", path.c_str()), 0);
                break;
            case target::read_only:
                spill(path, "old");
                ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
                break;
            case target::fifo:
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
                break;
            case target::missing_folder:
                path = dir + "/no/such/folder/out";
                break;
            case target::folder:
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
                break;
            case target::dev_full:
                path = "/dev/full";
                break;
            case target::stdout:
                path = "-";
                break;
            }
            const std::vector<std::string> before = entries(dir);
            std::unique_ptr<fifo_reader> reader;
            if (c.kind == target::fifo)
                reader = std::make_unique<fifo_reader>(path);
            const std::string other = c.kind == target::stdout ? dir + "/other" : "-";
            const outcome r =
                picture  ? grid({"examples/fabric.json", "--svg", path, "-o", other})
                : report ? grid({"examples/fabric.json", "-o", path, "--svg", other == "-" ? dir + "/pic.svg" : other})
                         : grid({"examples/fabric.json", "--html", path, "-o", other});
            const std::string fifo_text = reader ? reader->finish() : "";

            EXPECT_EQ(r.status, c.status) << r.err;
            const std::string head = picture  ? "<?xml"
                                     : report ? "architecture: examples/fabric.json"
                                              : "<!DOCTYPE html>";
            // A device fails only when written; anything else is refused before any work.
            const bool refused_early = c.status != 0 && c.kind != target::dev_full;
            if (c.status != 0) {
                EXPECT_EQ(r.err, "vorkel-grid: " + path + ": cannot write " +
                                     (picture  ? "the picture"
                                      : report ? "the report"
                                               : "the page") +
                                     ": " + c.err + "\n");
            }
            if (refused_early) {
                EXPECT_EQ(r.out, "");
            }
            if (c.kind == target::dev_full && !report) {
                EXPECT_EQ(r.out.find(picture ? "picture:" : "page:"), std::string::npos)
                    << "none is reported: " << r.out;
            }
            if (c.status == 0) {
                const std::string written = c.kind == target::stdout ? r.out
                                            : c.kind == target::fifo ? fifo_text
                                            : c.kind == target::symlink || c.kind == target::dangling_symlink
                                                ? slurp(dir + "/real")
                                                : slurp(path);
                EXPECT_EQ(written.rfind(head, 0), 0u) << written.substr(0, 80);
            }
            switch (c.kind) {
            case target::new_file:
                EXPECT_EQ(mode_of(path) & 07777, 0644u) << "0666 less the umask";
                break;
            case target::symlink:
            case target::dangling_symlink:
                EXPECT_TRUE(S_ISLNK(mode_of(path)));
                break;
            case target::read_only:
                EXPECT_EQ(mode_of(path) & 07777, 0444u);
                if (!root) {
                    EXPECT_EQ(slurp(path), "old");
                }
                break;
            case target::fifo:
                EXPECT_TRUE(S_ISFIFO(mode_of(path)));
                break;
            case target::dev_full:
                EXPECT_TRUE(S_ISCHR(mode_of(path)));
                break;
            default:
                break;
            }
            // Nothing left behind but what was asked for.
            std::vector<std::string> after = entries(dir);
            std::vector<std::string> expected = before;
            if (c.kind == target::new_file)
                expected.push_back("out");
            if (c.kind == target::dangling_symlink)
                expected.push_back("real");
            if (!refused_early && (c.kind == target::stdout || report))
                expected.push_back(c.kind == target::stdout ? "other" : "pic.svg");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(after, expected);
        }
}

// Standard output that cannot take the report ends the run with status 3
// and a message, whatever is written there.
TEST(VorkelGridOutput, StandardOutputFailures)
{
    struct {
        const char* what;
        std::vector<std::string> args;
        stdout_to out;
        const char* err;
    } const cases[] = {
        {"the summary on a full device",
         {"examples/fabric.json"},
         stdout_to::dev_full,
         "vorkel-grid: standard output: cannot write the report: No space left on device\n"},
        {"the JSON report in a closed pipe",
         {"examples/fabric.json", "--json"},
         stdout_to::closed_pipe,
         "vorkel-grid: standard output: cannot write the report: Broken pipe\n"},
        {"the picture on a full device",
         {"examples/fabric.json", "--svg", "-", "-o", "/dev/null"},
         stdout_to::dev_full,
         "vorkel-grid: standard output: cannot write the picture: No space left on device\n"},
        {"the page in a closed pipe",
         {"examples/fabric.json", "--html", "-", "-o", "/dev/null"},
         stdout_to::closed_pipe,
         "vorkel-grid: standard output: cannot write the page: Broken pipe\n"},
        {"the library's messages on a full device, the report elsewhere",
         {"examples/fabric-overlap.json", "-o", "/dev/null"},
         stdout_to::dev_full,
         "vorkel-grid: standard output: cannot write the library's messages: No space left on device\n"
         "vorkel-grid: examples/fabric-overlap.json: overlapping tiles: memoryDmux (9, 56) on tile (8, 1), which "
         "holds core (9, 56)\n"},
        {"the help on a full device",
         {"--help"},
         stdout_to::dev_full,
         "vorkel-grid: standard output: cannot write the help: No space left on device\n"},
    };
    for (const auto& c : cases) {
        const outcome r = grid(c.args, setup().output(c.out));
        EXPECT_EQ(r.status, 3) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

} // namespace
