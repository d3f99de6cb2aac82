// The bytes of an architecture description as the JSON parser asks for
// them: read in chunks from a file descriptor (or handed over whole), with
// the place reached kept for messages and the input limit enforced as it is
// reached.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <streambuf>
#include <string>
#include <vector>

#include "io/errors.h"
#include "io/progress.h"

namespace vorkel::inspector {

// The bytes, and the place the parser has reached in them.
class json_source : public std::streambuf {
public:
    json_source(std::string name, int fd, std::int64_t max_bytes, progress_counter* progress)
        : name_(std::move(name)), fd_(fd), max_(max_bytes), progress_(progress), chunk_(std::size_t{1} << 16)
    {
    }
    json_source(std::string name, const std::string& text) : name_(std::move(name)), chunk_(text.begin(), text.end())
    {
        char* b = chunk_.data();
        setg(b, b, b + chunk_.size());
    }

    // "file:line:column" of the byte `back` bytes before the last one the
    // parser took (on the same line).
    std::string place(std::size_t back = 0) const
    {
        std::int64_t line = lines_ + 1;
        std::int64_t column = column_;
        for (const char* c = eback(); c < gptr(); ++c) {
            ++column;
            if (*c == '\n') {
                ++line;
                column = 0;
            }
        }
        const auto at = std::max<std::int64_t>(1, column - static_cast<std::int64_t>(back));
        return name_ + ":" + std::to_string(line) + ":" + std::to_string(at);
    }

protected:
    int_type underflow() override
    {
        if (fd_ < 0)
            return traits_type::eof();
        for (const char* c = eback(); c < egptr(); ++c) {
            ++column_;
            if (*c == '\n') {
                ++lines_;
                column_ = 0;
            }
        }
        // One byte past the limit is enough to know it is exceeded.
        const std::int64_t room = max_ + 1 - taken_;
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(room, static_cast<std::int64_t>(chunk_.size())));
        ssize_t n = -1;
        do
            n = want == 0 ? 0 : ::read(fd_, chunk_.data(), want);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw input_error(name_ + ": cannot read: " + std::strerror(errno));
        taken_ += n;
        count(progress_, n);
        if (taken_ > max_)
            throw too_long(name_, max_);
        if (n == 0)
            return traits_type::eof();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        return traits_type::to_int_type(chunk_[0]);
    }

public:
    static limit_error too_long(const std::string& name, std::int64_t max)
    {
        return limit_error(name + ": the input is longer than " + std::to_string(max) +
                           " bytes, the most vorkel-grid reads (--max-input-bytes raises it)");
    }

private:
    std::string name_;
    int fd_ = -1;
    std::int64_t max_ = 0, taken_ = 0;
    progress_counter* progress_ = nullptr;
    std::int64_t lines_ = 0, column_ = 0; // before the current chunk
    std::vector<char> chunk_;
};

// An open file descriptor, closed at the end of the read.
class input_fd {
public:
    explicit input_fd(int fd) : fd_(fd) { }
    input_fd(const input_fd&) = delete;
    input_fd& operator=(const input_fd&) = delete;
    ~input_fd()
    {
        if (fd_ > STDIN_FILENO)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace vorkel::inspector
