// The one way the inspector writes a file: "-" is standard output, a symlink
// is followed, a device, FIFO or socket is written in place, and a regular
// file is replaced atomically, keeping its mode. Every write is checked.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace vorkel::inspector {

// An output that could not be opened or written. The tool exits with status 3.
class output_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// "standard output" for "-", the path itself otherwise.
std::string output_name(const std::string& path);

// Refuses, before any work is done, an output that cannot be written: its
// folder is missing or not writable, or it names a folder. `what` reads as
// "the picture" in the message.
void check_output(const std::string& path, const std::string& what);

// One output being written. Nothing reaches a regular file's path before
// commit(); an output destroyed without commit() leaves the old file as it
// was and removes the temporary. Throws output_error.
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

    // Flushes and checks every write; a regular file is synced, given its
    // mode and renamed over its target.
    void commit();

private:
    [[noreturn]] void fail(const std::string& doing, int error);
    void discard();

    std::string path_, what_;
    std::string target_;    // the path after following symlinks
    std::string temporary_; // empty unless a regular file is being replaced
    int fd_ = -1;
    std::unique_ptr<fd_buffer> buffer_;
    std::ostream stream_;
};

} // namespace vorkel::inspector
