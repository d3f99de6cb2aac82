// The one input: opened once, checked once (a folder, the size limit), read
// with plain reads. A mapped file would turn a truncation by another process
// into a signal; read, it is a short count, which the end of the input
// compares with the length the file had when it was opened.
#include "read/input_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vorkel::inspector {

input_source::input_source(const std::string& path, std::int64_t max_bytes, progress_counter* progress)
    : name_(path == "-" ? "standard input" : path), max_(max_bytes), progress_(progress)
{
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        do
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
        own_fd_ = fd_ >= 0;
    }
    if (fd_ < 0)
        throw input_error(name_ + ": cannot read: " + std::strerror(errno));
    struct stat st { };
    const bool known = ::fstat(fd_, &st) == 0;
    // A file of length 0 may be one whose length says nothing (a kernel's
    // text file): it is read to its end like a pipe.
    if (known && S_ISREG(st.st_mode) && st.st_size > 0)
        size_ = st.st_size;
    if ((known && S_ISDIR(st.st_mode)) || size_ > max_) {
        if (own_fd_)
            ::close(fd_);
        if (size_ > max_)
            too_long();
        throw input_error(name_ + ": cannot read: " + std::strerror(EISDIR));
    }
    if (progress_ != nullptr)
        progress_->start(size_ > 0 ? size_ : 0);
}

input_source::~input_source()
{
    if (own_fd_)
        ::close(fd_);
}

void input_source::too_long() const
{
    throw limit_error(name_ + ": the input is longer than " + std::to_string(max_) +
                      " bytes, the most vorkel-grid reads (--max-input-bytes raises it)");
}

void input_source::check_end() const
{
    if (size_ > 0 && taken_ != size_)
        throw input_error(name_ + ": the file changed while it was read: " + std::to_string(size_) +
                          " bytes when opened, " + std::to_string(taken_) + " at its end");
}

std::size_t input_source::read_fd(char* to, std::size_t size)
{
    if (ended_ || size == 0)
        return 0;
    // One byte past the limit is enough to know it is exceeded.
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(max_ + 1 - taken_, static_cast<std::int64_t>(size)));
    ssize_t n = -1;
    do
        n = ::read(fd_, to, want);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw input_error(name_ + ": cannot read: " + std::strerror(errno));
    taken_ += n;
    count(progress_, n);
    if (taken_ > max_)
        too_long();
    if (n == 0) {
        ended_ = true;
        check_end();
    }
    return static_cast<std::size_t>(n);
}

std::string_view input_source::head(std::size_t bytes)
{
    while (kept_.size() < bytes && !ended_) {
        const std::size_t have = kept_.size();
        kept_.resize(bytes);
        kept_.resize(have + read_fd(kept_.data() + have, bytes - have));
    }
    return std::string_view(kept_).substr(0, bytes);
}

std::size_t input_source::read(char* to, std::size_t size)
{
    if (served_ < kept_.size()) {
        const std::size_t n = std::min(size, kept_.size() - served_);
        std::memcpy(to, kept_.data() + served_, n);
        served_ += n;
        return n;
    }
    return read_fd(to, size);
}

char* input_source::whole(std::size_t& size)
{
    std::size_t have = kept_.size();
    // A regular file's buffer is its length and the one byte that tells
    // whether it grew; a pipe's doubles as it fills.
    std::size_t room = size_ > 0 ? static_cast<std::size_t>(size_) + 1 : std::max<std::size_t>(have * 2, 1 << 16);
    while (!ended_) {
        if (have == room)
            room *= 2;
        kept_.resize(std::max(room, have));
        have += read_fd(kept_.data() + have, kept_.size() - have);
    }
    kept_.resize(have);
    served_ = have;
    size = have;
    return kept_.data();
}

} // namespace vorkel::inspector
