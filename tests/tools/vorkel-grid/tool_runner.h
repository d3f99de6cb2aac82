// Running vorkel-grid as a user runs it, for the end-to-end tests: in a
// folder, with standard input from a text, standard output captured (or on
// /dev/full, or a pipe nobody reads, or a terminal), standard error captured
// or on a terminal, as another user if asked, or from a shell command line;
// and the exit status, standard output and standard error returned.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vorkel::test {

inline const std::string tool = VORKEL_GRID_EXE;
inline const std::string test_build = VORKEL_GRID_TEST_EXE;
inline const std::string source_dir = VORKEL_SOURCE_DIR;

struct outcome {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

inline bool exists(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

// The times `what` occurs in `text`, the occurrences not overlapping.
inline std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The names in a folder but "." and "..", sorted.
inline std::vector<std::string> entries(const std::string& dir)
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

// A fresh directory for one test's files.
inline std::string scratch()
{
    std::string pattern = ::testing::TempDir() + "vorkel-grid-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "mkdtemp failed";
    return pattern;
}

// A terminal here passes bytes as they are (no newline becomes "\r\n"), so
// that what the tool wrote is what the test reads.
enum class stdout_to { file, dev_full, closed_pipe, terminal };

// How a run is set up: setup().in(dir).input("...").output(stdout_to::dev_full)...
struct setup {
    std::string cwd = source_dir;
    std::string stdin_text;
    stdout_to out = stdout_to::file;
    bool stderr_terminal = false;
    uid_t uid = 0; // another user to run as, when not 0
    gid_t gid = 0;
    std::vector<std::pair<std::string, std::string>> env;

    setup& in(const std::string& dir)
    {
        cwd = dir;
        return *this;
    }
    setup& input(const std::string& text)
    {
        stdin_text = text;
        return *this;
    }
    setup& output(stdout_to to)
    {
        out = to;
        return *this;
    }
    setup& terminal()
    {
        stderr_terminal = true;
        return *this;
    }
    setup& as(uid_t user, gid_t group)
    {
        uid = user;
        gid = group;
        return *this;
    }
    setup& with(const std::string& name, const std::string& value)
    {
        env.emplace_back(name, value);
        return *this;
    }
};

inline outcome run(const std::string& program, const std::vector<std::string>& args, const setup& how = {})
{
    const std::string dir = scratch();
    const std::string in_path = dir + "/stdin", out_path = dir + "/stdout", err_path = dir + "/stderr";
    spill(in_path, how.stdin_text);
    int pipe_ends[2] = {-1, -1};
    if (how.out == stdout_to::closed_pipe && ::pipe(pipe_ends) == 0)
        ::close(pipe_ends[0]); // nobody reads: every write fails with EPIPE
    int terminal = -1, terminal_side = -1;
    if (how.stderr_terminal && ::openpty(&terminal, &terminal_side, nullptr, nullptr, nullptr) != 0)
        ADD_FAILURE() << "openpty failed";
    // One terminal is read at a time: the tool could block on the other.
    if (how.stderr_terminal && how.out == stdout_to::terminal)
        ADD_FAILURE() << "standard output and standard error cannot both be terminals here";
    int out_terminal = -1, out_terminal_side = -1;
    struct termios raw { };
    ::cfmakeraw(&raw);
    if (how.out == stdout_to::terminal && ::openpty(&out_terminal, &out_terminal_side, nullptr, &raw, nullptr) != 0)
        ADD_FAILURE() << "openpty failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = how.out == stdout_to::file       ? ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                        : how.out == stdout_to::dev_full ? ::open("/dev/full", O_WRONLY)
                        : how.out == stdout_to::terminal ? out_terminal_side
                                                         : pipe_ends[1];
        const int err =
            how.stderr_terminal ? terminal_side : ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::chdir(how.cwd.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(127);
        if (how.uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(how.gid) != 0 || ::setuid(how.uid) != 0))
            ::_exit(127);
        for (const auto& [name, value] : how.env)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (pipe_ends[1] >= 0)
        ::close(pipe_ends[1]);
    auto read_terminal = [](int side, int terminal_end) {
        std::string text;
        ::close(side);
        char buffer[4096];
        for (ssize_t n; (n = ::read(terminal_end, buffer, sizeof buffer)) > 0;) // EIO once the tool is gone
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(terminal_end);
        return text;
    };
    std::string err, out;
    if (how.stderr_terminal)
        err = read_terminal(terminal_side, terminal);
    if (how.out == stdout_to::terminal)
        out = read_terminal(out_terminal_side, out_terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                   how.out == stdout_to::terminal ? out : slurp(out_path), how.stderr_terminal ? err : slurp(err_path)};
    // The run's own folder goes once its streams are read.
    for (const std::string& f : {in_path, out_path, err_path})
        ::unlink(f.c_str());
    ::rmdir(dir.c_str());
    return result;
}

inline outcome grid(const std::vector<std::string>& args, const setup& how = {}) { return run(tool, args, how); }

// A shell command line in which "$0" is the tool, for the redirections a
// user writes: sh("\"$0\" fabric.json --svg /dev/stdout >> log.txt").
inline outcome sh(const std::string& command, const setup& how = {})
{
    return run("/bin/sh", {"-c", command, tool}, how);
}

// The picture parses as XML and renders to a PNG.
inline void expect_good_svg(const std::string& svg)
{
    ASSERT_TRUE(exists(svg)) << svg;
    if (std::string(XMLLINT).empty() || std::string(RSVG_CONVERT).empty())
        GTEST_SKIP() << "xmllint or rsvg-convert not installed (libxml2-utils, librsvg2-bin)";
    const outcome xml = run(XMLLINT, {"--noout", svg}, setup().in("/"));
    EXPECT_EQ(xml.status, 0) << xml.err;
    const std::string png = svg + ".png";
    const outcome render = run(RSVG_CONVERT, {svg, "-o", png}, setup().in("/"));
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(slurp(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

} // namespace vorkel::test
