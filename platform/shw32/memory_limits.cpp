// Reading the memory cgroup's limits: the process's cgroup from
// /proc/self/cgroup, the cgroup mounts from /proc/self/mountinfo, then the
// limit files of the cgroup and each ancestor up to the mount. Everything is
// read through fixed buffers on the stack, since this runs on the way of a
// block and must neither allocate nor count against the failure countdown.
#include "memory_limits.h"

#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace shw32::detail {
namespace {

// A path built in place; `ok` turns false when it would not fit.
struct path_text {
    static constexpr std::size_t room = 1024;
    char s[room] = {};
    std::size_t n = 0;
    bool ok = true;

    path_text& add(const char* t, std::size_t len) noexcept
    {
        if (!ok || n + len >= room) {
            ok = false;
            return *this;
        }
        std::memcpy(s + n, t, len);
        n += len;
        s[n] = '\0';
        return *this;
    }
    path_text& add(const char* t) noexcept { return add(t, std::strlen(t)); }
    void cut_to(std::size_t len) noexcept
    {
        n = len;
        s[n] = '\0';
    }
};

// The file `name` in `dir`, read line by line through a fixed buffer. A line
// longer than the buffer is dropped: none of the lines looked for is that long.
class line_reader {
public:
    line_reader(const char* dir, const char* name) noexcept
    {
        path_text path;
        path.add(dir).add("/").add(name);
        fd_ = path.ok ? ::open(path.s, O_RDONLY | O_CLOEXEC) : -1;
    }
    ~line_reader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    bool open() const noexcept { return fd_ >= 0; }

    // The next line without its line end, null at the end of the file.
    char* next() noexcept
    {
        for (;;) {
            if (auto* end = static_cast<char*>(std::memchr(buf_ + begin_, '\n', end_ - begin_))) {
                *end = '\0';
                char* line = buf_ + begin_;
                begin_ = static_cast<std::size_t>(end - buf_) + 1;
                if (!skipping_)
                    return line;
                skipping_ = false;
                continue;
            }
            std::memmove(buf_, buf_ + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            if (end_ == sizeof buf_ - 1) {
                skipping_ = true;
                end_ = 0;
            }
            if (at_end_ || fd_ < 0) {
                if (end_ == 0 || skipping_)
                    return nullptr;
                buf_[end_] = '\0';
                end_ = 0;
                return buf_;
            }
            const ssize_t got = ::read(fd_, buf_ + end_, sizeof buf_ - 1 - end_);
            if (got <= 0)
                at_end_ = true;
            else
                end_ += static_cast<std::size_t>(got);
        }
    }

private:
    int fd_ = -1;
    char buf_[4096];
    std::size_t begin_ = 0, end_ = 0;
    bool at_end_ = false, skipping_ = false;
};

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) noexcept { return a > no_limit - b ? no_limit : a + b; }

// The byte count in a limit file; no_limit for "max", for version 1's
// "unlimited" (a count near 2^63) and where the file is missing.
std::uint64_t limit_in(const path_text& dir, const char* file) noexcept
{
    line_reader reader(dir.s, file);
    const char* line = reader.next();
    if (line == nullptr || *line < '0' || *line > '9')
        return no_limit;
    std::uint64_t v = 0;
    for (; *line >= '0' && *line <= '9'; ++line) {
        if (v > (no_limit - 9) / 10)
            return no_limit;
        v = v * 10 + static_cast<std::uint64_t>(*line - '0');
    }
    return v >= (std::uint64_t{1} << 62) ? no_limit : v;
}

// The smallest limit in `file` of the cgroup directory `dir` and of every
// ancestor up to the mount point, whose path is `mount_length` long: a
// cgroup holds no more than any ancestor lets it.
std::uint64_t smallest_up_to_mount(path_text dir, std::size_t mount_length, const char* file) noexcept
{
    std::uint64_t least = no_limit;
    for (;;) {
        least = std::min(least, limit_in(dir, file));
        if (dir.n <= mount_length)
            return least;
        const char* slash = std::strrchr(dir.s, '/');
        dir.cut_to(slash == nullptr || static_cast<std::size_t>(slash - dir.s) < mount_length
                       ? mount_length
                       : static_cast<std::size_t>(slash - dir.s));
    }
}

// One cgroup hierarchy of the process: its path in the hierarchy, and the
// directory that path is at once the mount is found.
struct hierarchy {
    bool member = false;
    path_text path;
    bool mounted = false;
    path_text dir;
    std::size_t mount_length = 0;

    // Places the process's cgroup under a mount of `root` at `mount_point`,
    // if the cgroup lies inside what that mount shows.
    void place(const char* root, const char* mount_point) noexcept
    {
        const std::size_t root_length = std::strcmp(root, "/") == 0 ? 0 : std::strlen(root);
        if (mounted || std::strncmp(path.s, root, root_length) != 0 ||
            (path.s[root_length] != '/' && path.s[root_length] != '\0'))
            return;
        dir = path_text{};
        dir.add(mount_point);
        mount_length = dir.n;
        if (std::strcmp(path.s + root_length, "/") != 0)
            dir.add(path.s + root_length);
        mounted = dir.ok;
    }
};

// The mount table writes a space, tab, line end or backslash in a path as a
// backslash and three octal digits.
void unescape(char* s) noexcept
{
    char* out = s;
    for (const char* in = s; *in != '\0'; ++in) {
        if (in[0] == '\\' && in[1] >= '0' && in[1] <= '7' && in[2] >= '0' && in[2] <= '7' && in[3] >= '0' &&
            in[3] <= '7') {
            *out++ = static_cast<char>((in[1] - '0') * 64 + (in[2] - '0') * 8 + (in[3] - '0'));
            in += 3;
        } else {
            *out++ = *in;
        }
    }
    *out = '\0';
}

bool has_option(char* options, const char* wanted) noexcept
{
    char* save = nullptr;
    for (char* o = strtok_r(options, ",", &save); o != nullptr; o = strtok_r(nullptr, ",", &save))
        if (std::strcmp(o, wanted) == 0)
            return true;
    return false;
}

// Which cgroups the process is in: "0::<path>" for version 2, and
// "<n>:<controllers>:<path>" with "memory" among the controllers for version 1.
bool read_membership(const limit_places& places, hierarchy& v2, hierarchy& v1) noexcept
{
    line_reader reader(places.proc_self, "cgroup");
    if (!reader.open())
        return false;
    while (char* line = reader.next()) {
        char* first = std::strchr(line, ':');
        char* second = first == nullptr ? nullptr : std::strchr(first + 1, ':');
        if (second == nullptr)
            continue;
        *first = '\0';
        *second = '\0';
        hierarchy& h = std::strcmp(line, "0") == 0 && first + 1 == second ? v2 : v1;
        if (&h == &v1 && !has_option(first + 1, "memory"))
            continue;
        h.path = path_text{};
        h.path.add(second + 1);
        h.member = h.path.ok;
    }
    return true;
}

// Finds the mounts of both hierarchies in the mount table: per line, the
// root and mount point are the fourth and fifth fields, and after the
// separator "-" come the file system type, the source and its options.
bool read_mounts(const limit_places& places, hierarchy& v2, hierarchy& v1) noexcept
{
    line_reader reader(places.proc_self, "mountinfo");
    if (!reader.open())
        return false;
    while (char* line = reader.next()) {
        char* fields[5] = {};
        char* save = nullptr;
        char* f = strtok_r(line, " ", &save);
        for (int i = 0; f != nullptr && i < 5; ++i, f = strtok_r(nullptr, " ", &save))
            fields[i] = f;
        while (f != nullptr && std::strcmp(f, "-") != 0)
            f = strtok_r(nullptr, " ", &save);
        char* type = f == nullptr ? nullptr : strtok_r(nullptr, " ", &save);
        char* source = type == nullptr ? nullptr : strtok_r(nullptr, " ", &save);
        char* options = source == nullptr ? nullptr : strtok_r(nullptr, " ", &save);
        if (fields[4] == nullptr || options == nullptr)
            continue;
        unescape(fields[3]);
        unescape(fields[4]);
        if (std::strcmp(type, "cgroup2") == 0 && v2.member)
            v2.place(fields[3], fields[4]);
        else if (std::strcmp(type, "cgroup") == 0 && v1.member && has_option(options, "memory"))
            v1.place(fields[3], fields[4]);
    }
    return true;
}

} // namespace

std::uint64_t cgroup_memory_limit(const limit_places& places, std::uint64_t swap_total) noexcept
{
    hierarchy v2, v1;
    if (!read_membership(places, v2, v1)) {
        // No /proc: the usual places, as the cgroup namespace's root shows them.
        v2.member = v1.member = true;
        v2.path.add("/");
        v1.path.add("/");
    }
    if (!read_mounts(places, v2, v1)) {
        v2.place("/", places.cgroup2_mount);
        v1.place("/", places.cgroup1_memory_mount);
    }

    std::uint64_t limit = no_limit;
    if (v2.mounted) {
        const std::uint64_t memory = smallest_up_to_mount(v2.dir, v2.mount_length, "memory.max");
        const std::uint64_t swap = smallest_up_to_mount(v2.dir, v2.mount_length, "memory.swap.max");
        if (memory != no_limit)
            limit = saturating_sum(memory, std::min(swap, swap_total));
    }
    if (v1.mounted) {
        const std::uint64_t memory = smallest_up_to_mount(v1.dir, v1.mount_length, "memory.limit_in_bytes");
        const std::uint64_t with_swap = smallest_up_to_mount(v1.dir, v1.mount_length, "memory.memsw.limit_in_bytes");
        if (memory != no_limit)
            limit = std::min(limit, std::min(with_swap, saturating_sum(memory, swap_total)));
    }
    return limit;
}

bool beyond_the_cgroup(std::size_t bytes) noexcept
{
    if (bytes < checked_from)
        return false;
    struct sysinfo machine { };
    const std::uint64_t swap_total =
        sysinfo(&machine) == 0 ? static_cast<std::uint64_t>(machine.totalswap) * machine.mem_unit : 0;
    return bytes > cgroup_memory_limit(limit_places{}, swap_total);
}

} // namespace shw32::detail
