// The one way the inspector writes a file: "-" and the names of open
// descriptors (/dev/stdout, /proc/self/fd/N) are written through the
// descriptor, a device, FIFO or socket in place, a regular file of ours
// replaced atomically (keeping its mode), and any other regular file, or one
// reached through a symlink, overwritten in place once the whole text is
// ready. Every write is checked.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <sys/types.h>

#include "io/errors.h"
#include "io/signal_cleanup.h"

namespace vorkel::inspector {

// A stream buffer over a file descriptor that keeps the first write error
// (errno) and drops everything after it, so that a writer may carry on and
// learn of the failure at the end. Partial writes and EINTR are retried.
class fd_buffer : public std::streambuf {
public:
    explicit fd_buffer(int fd);
    fd_buffer(const fd_buffer&) = delete;
    fd_buffer& operator=(const fd_buffer&) = delete;
    ~fd_buffer() override;

    int error() const { return error_; }
    // Writes what is buffered; false after any failed write.
    bool flush_all();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool write_out(const char* s, std::size_t n);

    int fd_;
    int error_ = 0;
    std::unique_ptr<char[]> buffer_;
};

// Passes text on to another stream buffer in large writes, each ending at a
// line's end: standard error, where the console clears its progress line
// before each write and must not find half a line.
class line_buffer : public std::streambuf {
public:
    explicit line_buffer(std::streambuf* to) : to_(to) { }
    line_buffer(const line_buffer&) = delete;
    line_buffer& operator=(const line_buffer&) = delete;
    ~line_buffer() override { sync(); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void pass_lines();

    std::streambuf* to_;
    std::string pending_;
};

// "standard output" for "-", the path itself otherwise.
std::string output_name(const std::string& path);

// Refuses, before any work is done, an output that cannot be written: its
// folder is missing, a new file's folder is not writable, the file is not
// writable, a symlink the kernel will not follow, a folder, or a descriptor
// not open for writing. `what` reads as "the picture" in the message.
void check_output(const std::string& path, const std::string& what);

// One output being written. Nothing reaches a regular file before commit();
// an output destroyed without commit() (or a signal) leaves the old file as
// it was and removes the temporary. A regular file is ours to replace when
// we own it, it has no other hard link, its folder is writable and its group
// can be kept; otherwise it is written in place from a temporary without a
// name, so that its owner, its links and anything else about it stay.
// Throws output_error.
class output_file {
public:
    output_file(std::string path, std::string what);
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();

    std::ostream& stream() { return stream_; }
    std::streambuf* buffer() { return buffer_.get(); }
    const std::string& path() const { return path_; }
    bool is_stdout() const { return path_ == "-"; }

    // Flushes and checks every write; a regular file is synced, and then
    // the temporary renamed over it or copied into it.
    void commit();

private:
    [[noreturn]] void fail(const std::string& doing, int error);
    void discard();
    void open_named();
    int create_temporary(int folder_fd, mode_t mode);
    void stage(int target_fd);
    void copy_into_target();

    std::string path_, what_;
    int fd_ = -1;           // where the text goes: the target itself, or a temporary
    bool own_fd_ = false;   // fd_ is closed at the end (not so standard output)
    int target_fd_ = -1;    // a regular file written in place from the temporary at commit()
    int folder_fd_ = -1;    // the folder of the path
    std::string base_;      // the path's last component, in folder_fd_
    std::string temporary_; // the temporary's name in folder_fd_ while it has one; renamed over base_
    temporary_name registered_;
    std::unique_ptr<fd_buffer> buffer_;
    std::ostream stream_;
};

} // namespace vorkel::inspector
