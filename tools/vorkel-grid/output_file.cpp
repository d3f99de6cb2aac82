// Writing an output file: following symlinks by hand (so that the file
// replaced is the target, not the link), a temporary beside a regular target
// renamed over it only once every byte is written and synced, and devices,
// FIFOs and standard output written in place with every write checked.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace vorkel::inspector {
namespace {

constexpr std::size_t buffer_size = std::size_t{1} << 16;
constexpr int max_links = 40; // as the kernel allows in one path

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a chain of symlinks ends at; the last one may name a file that
// does not exist yet, which is then created. Folders on the way are left to
// the kernel: a temporary in the final folder lands in the same file system.
// Returns 0 or an errno value.
int follow_links(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops <= max_links; ++hops) {
        struct stat st { };
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        link.resize(static_cast<std::size_t>(n));
        target = link.empty() || link[0] == '/' ? link : folder_of(target) + "/" + link;
    }
    return ELOOP;
}

std::string message(const std::string& path, const std::string& doing, const std::string& what, int error)
{
    return output_name(path) + ": cannot " + doing + " " + what + ": " + std::strerror(error);
}

} // namespace

fd_buffer::fd_buffer(int fd) : fd_(fd), buffer_(new char[buffer_size])
{
    setp(buffer_.get(), buffer_.get() + buffer_size);
}

fd_buffer::~fd_buffer() = default;

bool fd_buffer::write_out(const char* s, std::size_t n)
{
    while (n > 0 && error_ == 0) {
        const ssize_t done = ::write(fd_, s, n);
        if (done < 0) {
            if (errno != EINTR)
                error_ = errno;
            continue;
        }
        s += done;
        n -= static_cast<std::size_t>(done);
    }
    return error_ == 0;
}

bool fd_buffer::flush_all()
{
    const auto n = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = write_out(pbase(), n);
    setp(buffer_.get(), buffer_.get() + buffer_size);
    return ok;
}

fd_buffer::int_type fd_buffer::overflow(int_type c)
{
    if (!flush_all())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize fd_buffer::xsputn(const char* s, std::streamsize n)
{
    if (error_ != 0)
        return 0;
    const auto size = static_cast<std::size_t>(n);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    if (!flush_all())
        return 0;
    if (size >= buffer_size)
        return write_out(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
}

int fd_buffer::sync() { return flush_all() ? 0 : -1; }

std::string output_name(const std::string& path) { return path == "-" ? "standard output" : path; }

void check_output(const std::string& path, const std::string& what)
{
    if (path == "-")
        return;
    std::string target;
    if (const int error = follow_links(path, target))
        throw output_error(message(path, "write", what, error));
    struct stat st { };
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw output_error(message(path, "write", what, EISDIR));
        if (!S_ISREG(st.st_mode))
            return; // written in place; opening it is the test
        if (::access(target.c_str(), W_OK) != 0)
            throw output_error(message(path, "write", what, errno));
    } else if (errno != ENOENT) {
        throw output_error(message(path, "write", what, errno));
    }
    // The temporary and the rename need a writable folder.
    if (::access(folder_of(target).c_str(), W_OK | X_OK) != 0)
        throw output_error(message(path, "write", what, errno));
}

output_file::output_file(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)), stream_(nullptr)
{
    if (is_stdout()) {
        fd_ = STDOUT_FILENO;
    } else {
        if (const int error = follow_links(path_, target_))
            fail("write", error);
        struct stat st { };
        const bool exists = ::stat(target_.c_str(), &st) == 0;
        if (!exists && errno != ENOENT)
            fail("write", errno);
        if (exists && S_ISDIR(st.st_mode))
            fail("write", EISDIR);
        if (exists && !S_ISREG(st.st_mode)) {
            // A device, FIFO or socket: renaming over it would replace the node.
            fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0)
                fail("open", errno);
        } else {
            if (exists && ::access(target_.c_str(), W_OK) != 0)
                fail("write", errno);
            mode_t mode = 0;
            if (exists) {
                mode = st.st_mode & 07777;
            } else {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
            temporary_ = folder_of(target_) + "/." + base_of(target_) + ".XXXXXX";
            fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
            if (fd_ < 0) {
                const int error = errno;
                temporary_.clear();
                fail("write", error);
            }
            // Ownership is kept where we may keep it (as root); the mode always.
            if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
                (void)!::fchown(fd_, st.st_uid, st.st_gid);
            if (::fchmod(fd_, mode) != 0)
                fail("write", errno);
        }
    }
    buffer_ = std::make_unique<fd_buffer>(fd_);
    stream_.rdbuf(buffer_.get());
}

output_file::~output_file() { discard(); }

void output_file::discard()
{
    if (fd_ >= 0 && fd_ != STDOUT_FILENO)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

void output_file::fail(const std::string& doing, int error)
{
    discard();
    throw output_error(message(path_, doing, what_, error));
}

void output_file::commit()
{
    stream_.flush();
    if (!buffer_->flush_all())
        fail("write", buffer_->error());
    if (fd_ == STDOUT_FILENO) {
        fd_ = -1;
        return;
    }
    if (!temporary_.empty() && ::fsync(fd_) != 0)
        fail("write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        fail("write", error);
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            fail("write", errno);
        temporary_.clear();
    }
}

} // namespace vorkel::inspector
