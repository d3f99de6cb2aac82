// Every output of vorkel-grid (the picture, the page and the report) against every kind
// of target, inside a temporary folder: a new file, a symlink (also a dangling
// one), a hard-linked file, a read-only file, a FIFO, a missing folder, a
// folder, /dev/full, standard output and a closed descriptor; standard output
// itself full or closed, the names of descriptors, what standard output
// holds, devices shared by outputs, signals during a long write, and the
// kernel's rules on another owner's file and on planted symlinks.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorkel::test;

mode_t mode_of(const std::string& path)
{
    struct stat st { };
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

ino_t inode_of(const std::string& path)
{
    struct stat st { };
    ::lstat(path.c_str(), &st);
    return st.st_ino;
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

enum class target {
    new_file,
    own_file,
    symlink,
    dangling_symlink,
    hard_link,
    read_only,
    fifo,
    missing_folder,
    folder,
    folder_name,
    dev_full,
    stdout,
    closed_descriptor
};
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
        {"an older file of ours is replaced whole, by a new one", target::own_file, 0, ""},
        {"a symlink: its target is written, the link stays", target::symlink, 0, ""},
        {"a dangling symlink: its target is created", target::dangling_symlink, 0, ""},
        {"a file of two names is written in place: both see it", target::hard_link, 0, ""},
        {"a read-only file keeps its mode", target::read_only, root ? 0 : 3, root ? "" : "Permission denied"},
        {"a FIFO is written in place", target::fifo, 0, ""},
        {"a missing folder", target::missing_folder, 3, "No such file or directory"},
        {"a folder", target::folder, 3, "Is a directory"},
        {"a name ending in /, the folder not there", target::folder_name, 3, "Is a directory"},
        {"/dev/full, written in place", target::dev_full, 3, "No space left on device"},
        {"standard output", target::stdout, 0, ""},
        {"a descriptor not open", target::closed_descriptor, 3, "Bad file descriptor"},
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
            case target::own_file:
                spill(path, "old");
                ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
                break;
            case target::symlink:
                spill(dir + "/real", "old");
                ASSERT_EQ(::symlink("real", path.c_str()), 0);
                break;
            case target::dangling_symlink:
                ASSERT_EQ(::symlink("real", path.c_str()), 0);
                break;
            case target::hard_link:
                spill(dir + "/real", "old");
                ASSERT_EQ(::link((dir + "/real").c_str(), path.c_str()), 0);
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
            case target::folder_name:
                path = dir + "/none/";
                break;
            case target::dev_full:
                path = "/dev/full";
                break;
            case target::stdout:
                path = "-";
                break;
            case target::closed_descriptor:
                path = "/dev/fd/919";
                break;
            }
            const ino_t inode = exists(path) ? inode_of(path) : 0;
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
                                            : c.kind == target::symlink || c.kind == target::dangling_symlink ||
                                                    c.kind == target::hard_link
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
            case target::own_file:
                EXPECT_NE(inode_of(path), inode) << "renamed over it";
                EXPECT_EQ(mode_of(path) & 07777, 0640u);
                break;
            case target::hard_link:
                EXPECT_EQ(inode_of(path), inode);
                EXPECT_EQ(slurp(path), slurp(dir + "/real"));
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

// The names a process has for its descriptors are written through the
// descriptor, as "-" is: where the shell appends, the output appends, and a
// pipe is a pipe.
TEST(VorkelGridOutput, DescriptorNamesWriteThroughTheDescriptor)
{
    struct {
        const char* what;
        const char* command; // in a folder holding fabric.json and log.txt ("old log")
        const char* file;    // what to read afterwards
        const char* head;    // what it starts with
    } const cases[] = {
        {"appended where standard output appends",
         R"("$0" -q fabric.json --svg /dev/stdout -o /dev/null >> log.txt)", "log.txt", "old log\n<?xml"},
        {"the picture alone in the redirected file", R"("$0" fabric.json --svg /dev/stdout > out.txt 2> err.txt)",
         "out.txt", "<?xml"},
        {"the summary beside it on standard error", R"("$0" fabric.json --svg /dev/stdout > out.txt 2> err.txt)",
         "err.txt", "architecture: fabric.json"},
        {"through a pipe",
         R"({ "$0" fabric.json --svg /dev/stdout -o /dev/null; echo $? > status; } | head -c 5 > out.txt)", "out.txt",
         "<?xml"},
        {"descriptors the shell opened, by /dev/fd and /proc/self/fd",
         R"("$0" fabric.json --html /dev/fd/3 -o /proc/self/fd/4 3> page.html 4>> log.txt)", "log.txt",
         "old log\narchitecture: fabric.json"},
        {"its own number in /proc", R"(exec "$0" fabric.json --svg /proc/$$/fd/1 -o /dev/null > out.txt)", "out.txt",
         "<?xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch();
        spill(dir + "/fabric.json", slurp(source_dir + "/examples/fabric.json"));
        spill(dir + "/log.txt", "old log\n");
        spill(dir + "/status", "0\n");
        const outcome r = sh(c.command, setup().in(dir));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slurp(dir + "/status"), "0\n");
        const std::string text = slurp(dir + "/" + c.file);
        EXPECT_EQ(text.substr(0, std::string(c.head).size()), c.head);
    }
}

// Standard output holds one output alone; the summary gives way to the
// picture or the page (on standard error), and -q drops it.
TEST(VorkelGridOutput, StandardOutputHoldsOneOutput)
{
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* out; // standard output starts with it ("" for nothing)
        const char* err; // and standard error
    } const cases[] = {
        {"the picture, the summary on standard error", {"examples/fabric.json", "--svg", "-"}, 0, "<?xml",
         "architecture: examples/fabric.json"},
        {"the page, the summary on standard error", {"examples/fabric.json", "--html", "-"}, 0, "<!DOCTYPE html>",
         "architecture: examples/fabric.json"},
        {"the picture, quiet", {"examples/fabric.json", "--svg", "-", "-q"}, 0, "<?xml", ""},
        {"quiet: no summary", {"examples/fabric.json", "-q"}, 0, "", ""},
        {"quiet with --json: the report alone", {"examples/fabric.json", "-q", "--json"}, 0, "{", ""},
        {"the report by the name /dev/stdout: the library's message still first",
         {"examples/fabric-overlap.json", "-o", "/dev/stdout"}, 1, "Internal Error: overlapping tiles",
         "vorkel-grid: examples/fabric-overlap.json: overlapping tiles"},
        {"quiet after an overlap: the library's message, an error, on standard error",
         {"examples/fabric-overlap.json", "-q"}, 1, "", "Internal Error: overlapping tiles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome r = grid(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out);
        EXPECT_EQ(r.out.empty(), std::string(c.out).empty());
        EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
        EXPECT_EQ(r.err.empty(), std::string(c.err).empty()) << r.err;
    }
    const outcome beside = grid({"examples/fabric.json", "--svg", "-"});
    EXPECT_NE(beside.err.find("\npicture: standard output (934 x 837 px"), std::string::npos) << beside.err;
}

// Devices that keep nothing (null, zero, full) take any number of outputs;
// any other device one, told by its numbers, not by its name.
TEST(VorkelGridOutput, OnlyDiscardingDevicesTakeSeveralOutputs)
{
    const outcome null = grid({"examples/fabric.json", "--svg", "/dev/null", "--html", "/dev/null", "-o", "/dev/null"});
    EXPECT_EQ(null.status, 0) << null.err;
    const outcome zero = grid({"examples/fabric.json", "--svg", "/dev/zero", "-o", "/dev/zero"});
    EXPECT_EQ(zero.status, 0) << zero.err;
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a terminal's device node needs root";
    const std::string dir = scratch();
    const std::string tty = dir + "/tty";
    ASSERT_EQ(::mknod(tty.c_str(), S_IFCHR | 0600, makedev(5, 0)), 0);
    const outcome r = grid({"examples/fabric.json", "--svg", tty, "-o", tty});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vorkel-grid: -o and --svg name the same file: " + tty + " (see vorkel-grid --help)\n");
}

// Whether process `pid` has a file open whose path starts with `prefix`
// (a temporary, named or already unlinked).
bool holds_open(pid_t pid, const std::string& prefix)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : entries(fds)) {
        char link[4096];
        const ssize_t n = ::readlink((fds + "/" + fd).c_str(), link, sizeof link);
        if (n > 0 && std::string(link, static_cast<std::size_t>(n)).rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

// A signal that ends a long write leaves the old report as it was and no
// temporary, whether the report was to replace the file or to be written
// into it, and the tool ends by that signal; one ignored on entry (nohup)
// stays ignored.
TEST(VorkelGridOutput, SignalsLeaveNoTemporary)
{
    // A million tiles listed: a report of some 30 MB, long enough to be caught.
    const std::string arch = R"({"sites": [{"name": "core", "locs": [[0, 0, 1, 1, 1000, 1000]]}]})";
    struct {
        const char* what;
        int sig;
        bool hard_link; // the report has a second name: written in place
        bool ignored;   // the signal is ignored when the tool starts
    } const cases[] = {
        {"SIGINT", SIGINT, false, false},
        {"SIGTERM", SIGTERM, false, false},
        {"SIGHUP", SIGHUP, false, false},
        {"SIGPIPE sent by another process", SIGPIPE, false, false},
        {"SIGINT, a report of two names", SIGINT, true, false},
        {"SIGHUP ignored on entry", SIGHUP, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = scratch(), logs = scratch();
        spill(dir + "/big.json", arch);
        spill(dir + "/t.json", "an older report");
        if (c.hard_link) {
            ASSERT_EQ(::link((dir + "/t.json").c_str(), (dir + "/other.json").c_str()), 0);
        }
        const std::vector<std::string> before = entries(dir);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open((logs + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::chdir(dir.c_str()) != 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
                ::_exit(127);
            ::signal(c.sig, c.ignored ? SIG_IGN : SIG_DFL);
            ::execl(tool.c_str(), tool.c_str(), "big.json", "--json", "--tiles", "-o", "t.json", nullptr);
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);
        bool caught = false;
        for (int i = 0; i < 60000 && !caught; ++i) {
            caught = holds_open(pid, dir + "/.t.json.");
            if (!caught)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(caught) << "the temporary was never seen";
        ::kill(pid, c.sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << slurp(logs + "/out");
            EXPECT_EQ(slurp(dir + "/t.json").substr(0, 1), "{");
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status << slurp(logs + "/out");
        EXPECT_EQ(slurp(dir + "/t.json"), "an older report");
        EXPECT_EQ(entries(dir), before);
    }
}

// The kernel's rules hold as for a shell redirect: a file that is not ours
// to replace (another owner's, shared through its group) is written in place
// and keeps its owner.
TEST(VorkelGridOutput, AnotherOwnersFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const std::string dir = scratch();
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0); // nobody may make a temporary here
    const std::string shared = dir + "/shared.svg";
    spill(shared, "root's picture");
    ASSERT_EQ(::chown(shared.c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
    const ino_t inode = inode_of(shared);
    const outcome r = grid({"examples/fabric.json", "--svg", shared, "-o", "/dev/null"}, setup().as(65534, 65534));
    if (r.status == 127)
        GTEST_SKIP() << "the user nobody cannot reach the tool or the source tree here";
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st { };
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "the owner stays";
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(slurp(shared).rfind("<?xml", 0), 0u);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"shared.svg"});
}

// A symlink planted by another user in a sticky world-writable folder is
// not followed where the kernel refuses to follow it (fs.protected_symlinks):
// the tool gets "Permission denied", as a shell's ">" does.
TEST(VorkelGridOutput, ProtectedSymlinksAreNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's symlink needs root";
    if (slurp("/proc/sys/fs/protected_symlinks") != "1\n")
        GTEST_SKIP() << "fs.protected_symlinks is off here: the kernel follows the link, and so does the tool";
    const std::string dir = scratch(), sticky = dir + "/sticky", victim = dir + "/victim.svg";
    ASSERT_EQ(::mkdir(sticky.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    spill(victim, "root's picture");
    const std::string planted = sticky + "/grid.svg";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);
    const outcome r = grid({"examples/fabric.json", "--svg", planted, "-o", "/dev/null"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "vorkel-grid: " + planted + ": cannot write the picture: Permission denied\n");
    EXPECT_EQ(slurp(victim), "root's picture");
}

} // namespace
