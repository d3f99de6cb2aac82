// Writing an output file through the kernel: the path is opened as a shell
// redirect would open it (so that the kernel's rules on symlinks and
// permissions hold), a regular file of ours is replaced by a temporary beside
// it renamed over it once every byte is written and synced, any other regular
// file is overwritten in place from a temporary without a name, and devices,
// FIFOs and descriptors are written in place, every write checked.
#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "io/output_target.h"

namespace vorkel::inspector {
namespace {

constexpr std::size_t buffer_size = std::size_t{1} << 16;

std::string message(const std::string& path, const std::string& doing, const std::string& what, int error)
{
    return output_name(path) + ": cannot " + doing + " " + what + ": " + std::strerror(error);
}

// The folder of a path, held open so that every later step names the same
// folder whatever happens to the path. -1 with errno.
int open_folder(const std::string& path) { return ::open(folder_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// A name of its own for the temporary beside `base`: hidden, and short enough
// for the file system whatever the length of `base`.
std::string temporary_for(const std::string& base)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long long state =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<unsigned long long>(::getpid()) << 32);
    std::string name = "." + base.substr(0, 200) + ".";
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        name += letters[(state >> 33) % (sizeof letters - 1)];
    }
    return name;
}

// A name ending in "/", "." or ".." is a folder's, as a shell redirect
// finds ("Is a directory"), whether or not it is there.
bool names_a_folder(const std::string& base) { return base.empty() || base == "." || base == ".."; }

bool descriptor_writable(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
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

void line_buffer::pass_lines()
{
    if (pending_.size() < buffer_size)
        return;
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos)
        return;
    to_->sputn(pending_.data(), static_cast<std::streamsize>(end + 1));
    pending_.erase(0, end + 1);
}

line_buffer::int_type line_buffer::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        pending_ += traits_type::to_char_type(c);
        pass_lines();
    }
    return traits_type::not_eof(c);
}

std::streamsize line_buffer::xsputn(const char* s, std::streamsize n)
{
    pending_.append(s, static_cast<std::size_t>(n));
    pass_lines();
    return n;
}

int line_buffer::sync()
{
    if (!pending_.empty())
        to_->sputn(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
    return 0;
}

std::string output_name(const std::string& path) { return path == "-" ? "standard output" : path; }

void check_output(const std::string& path, const std::string& what)
{
    if (path == "-")
        return;
    auto refuse = [&](int error) { throw output_error(message(path, "write", what, error)); };
    if (const int fd = descriptor_named(path); fd >= 0) {
        if (!descriptor_writable(fd))
            refuse(EBADF);
        return;
    }
    const std::string base = base_of(path);
    if (names_a_folder(base))
        refuse(EISDIR);
    const int folder = open_folder(path);
    if (folder < 0)
        refuse(errno);
    struct stat st { };
    int error = 0;
    if (::fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A new file is made in its folder.
        if (errno != ENOENT || ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0)
            error = errno;
    } else if (S_ISLNK(st.st_mode) && ::fstatat(folder, base.c_str(), &st, 0) != 0) {
        // The kernel refuses to follow the link (EACCES in a sticky folder
        // under fs.protected_symlinks, ELOOP), or it dangles and the file
        // is made where it points when written.
        if (errno != ENOENT)
            error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (S_ISREG(st.st_mode) && ::faccessat(folder, base.c_str(), W_OK, AT_EACCESS) != 0) {
        error = errno;
    }
    ::close(folder);
    if (error != 0)
        refuse(error);
}

output_file::output_file(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)), stream_(nullptr)
{
    if (is_stdout()) {
        fd_ = STDOUT_FILENO;
    } else if (const int fd = descriptor_named(path_); fd >= 0) {
        // Through the descriptor itself: where it appends, this appends.
        if (!descriptor_writable(fd))
            fail("write", EBADF);
        fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0)
            fail("write", errno);
        own_fd_ = true;
    } else {
        open_named();
    }
    buffer_ = std::make_unique<fd_buffer>(fd_);
    stream_.rdbuf(buffer_.get());
}

void output_file::open_named()
{
    base_ = base_of(path_);
    if (names_a_folder(base_))
        fail("write", EISDIR);
    folder_fd_ = open_folder(path_);
    if (folder_fd_ < 0)
        fail("write", errno);
    struct stat st { };
    if (::fstatat(folder_fd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            fail("write", errno);
        // A new file: the kernel gives the temporary the umask's mode (and a
        // default ACL's), as it would give the file.
        fd_ = create_temporary(folder_fd_, 0666);
        if (fd_ < 0)
            fail("write", errno);
        own_fd_ = true;
        return;
    }
    if (S_ISDIR(st.st_mode))
        fail("write", EISDIR);
    if (S_ISREG(st.st_mode)) {
        if (::faccessat(folder_fd_, base_.c_str(), W_OK, AT_EACCESS) != 0)
            fail("write", errno);
        const bool ours =
            st.st_uid == ::geteuid() && st.st_nlink == 1 && ::faccessat(folder_fd_, ".", W_OK | X_OK, AT_EACCESS) == 0;
        if (ours) {
            fd_ = create_temporary(folder_fd_, 0600);
            if (fd_ < 0)
                fail("write", errno);
            own_fd_ = true;
            struct stat made { };
            // The group is kept where we may give it; if not, the file is
            // not ours to replace after all. The mode after the group, which
            // would clear a set-group-ID bit.
            const bool group_kept = ::fstat(fd_, &made) == 0 &&
                                    (made.st_gid == st.st_gid || ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) == 0);
            if (group_kept) {
                if (::fchmod(fd_, st.st_mode & 07777) != 0)
                    fail("write", errno);
                return;
            }
        }
        // Written in place; O_NOFOLLOW, as it was found to be no symlink.
        const int target = ::openat(folder_fd_, base_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (target < 0)
            fail("open", errno);
        stage(target);
        return;
    }
    // A symlink, followed by the kernel as a shell redirect follows it (a
    // dangling one makes its target), or a device, FIFO or socket; never
    // renamed over, which would replace the link or the node.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISLNK(st.st_mode) ? O_CREAT : O_NOFOLLOW);
    const int target = ::openat(folder_fd_, base_.c_str(), flags, 0666);
    if (target < 0)
        fail("open", errno);
    struct stat reached { };
    if (::fstat(target, &reached) != 0) {
        const int error = errno;
        ::close(target);
        fail("open", error);
    }
    if (S_ISREG(reached.st_mode)) {
        stage(target);
    } else {
        fd_ = target;
        own_fd_ = true;
    }
}

// A temporary in `folder_fd`, registered for the signal handler from before
// it exists until it has no name. -1 with errno.
int output_file::create_temporary(int folder_fd, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = temporary_for(base_);
        registered_.set(folder_fd, temporary_);
        const int fd =
            ::openat(folder_fd, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        const int error = errno;
        registered_.clear();
        temporary_.clear();
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// The text goes first to a temporary without a name, beside the path or else
// in $TMPDIR or /tmp, and into `target` only at commit().
void output_file::stage(int target_fd)
{
    target_fd_ = target_fd;
    if (fd_ >= 0) {
        // The temporary made to replace the file serves.
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
    } else {
        fd_ = create_temporary(folder_fd_, 0600);
        int spare = -1;
        if (fd_ < 0) {
            const char* tmpdir = std::getenv("TMPDIR");
            spare = ::open(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (spare >= 0)
                fd_ = create_temporary(spare, 0600);
        }
        const int error = errno;
        if (fd_ >= 0)
            ::unlinkat(spare >= 0 ? spare : folder_fd_, temporary_.c_str(), 0);
        registered_.clear();
        if (spare >= 0)
            ::close(spare);
        if (fd_ < 0)
            fail("write", error);
        own_fd_ = true;
    }
    registered_.clear();
    temporary_.clear();
}

// Copies the staged text over the target from its start and cuts the target
// to its length, with the signals held: an end half-way would leave it
// neither old nor new.
void output_file::copy_into_target()
{
    struct stat st { };
    if (::fstat(fd_, &st) != 0)
        fail("write", errno);
    const signals_held held;
    off_t in = 0, out = 0;
    bool by_kernel = true;
    std::vector<char> chunk;
    while (in < st.st_size) {
        const auto left = static_cast<std::size_t>(st.st_size - in);
        if (by_kernel) {
            const ssize_t n = ::copy_file_range(fd_, &in, target_fd_, &out, left, 0);
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                fail("write", errno);
            by_kernel = false; // across file systems, or not offered: by hand
            chunk.resize(buffer_size);
        }
        const ssize_t n = ::pread(fd_, chunk.data(), std::min(left, chunk.size()), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write", n < 0 ? errno : EIO);
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(target_fd_, chunk.data() + done, static_cast<std::size_t>(n - done), out);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                fail("write", errno);
            done += w;
            out += w;
        }
        in += n;
    }
    if (::ftruncate(target_fd_, st.st_size) != 0)
        fail("write", errno);
}

output_file::~output_file() { discard(); }

void output_file::discard()
{
    if (!temporary_.empty())
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
    registered_.clear();
    temporary_.clear();
    for (int* fd : {&fd_, &target_fd_, &folder_fd_}) {
        if (*fd >= 0 && (fd != &fd_ || own_fd_))
            ::close(*fd);
        *fd = -1;
    }
    own_fd_ = false;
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
    if (!own_fd_) {
        fd_ = -1;
        return;
    }
    if (target_fd_ >= 0) {
        copy_into_target();
        if (::fsync(target_fd_) != 0)
            fail("write", errno);
        const int target = target_fd_;
        target_fd_ = -1;
        if (::close(target) != 0)
            fail("write", errno);
    } else if (!temporary_.empty() && ::fsync(fd_) != 0) {
        fail("write", errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("write", errno);
    if (!temporary_.empty()) {
        if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, base_.c_str()) != 0)
            fail("write", errno);
        registered_.clear();
        temporary_.clear();
    }
    discard();
}

} // namespace vorkel::inspector
