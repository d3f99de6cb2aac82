// Finding what an output's name reaches without opening it: the descriptor
// names the kernel gives a process, stat(2) through any symlinks, and for a
// name not yet there its folder. A dangling symlink is read here, only to
// compare the name it would create; the writer leaves following to the kernel.
#include "io/output_target.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vorkel::inspector {
namespace {

constexpr int max_links = 40; // as the kernel follows in one path

// The path without repeated slashes and "." components: "./x.svg" and
// "x.svg", "//dev/./stdout" and "/dev/stdout" are one name.
std::string normal(const std::string& path)
{
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t to = path.find('/', from);
        if (to == std::string::npos)
            to = path.size();
        const std::string part = path.substr(from, to - from);
        if (!part.empty() && part != ".") {
            if (!out.empty() && out.back() != '/')
                out += '/';
            out += part;
        }
        from = to + 1;
    }
    return out.empty() ? "." : out;
}

int descriptor_number(const std::string& digits)
{
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(digits);
}

target_key key_from(const struct stat& st)
{
    target_key key;
    key.dev = st.st_dev;
    key.ino = st.st_ino;
    key.regular = S_ISREG(st.st_mode);
    const unsigned minor_number = minor(st.st_rdev);
    key.discards =
        S_ISCHR(st.st_mode) && major(st.st_rdev) == 1 && (minor_number == 3 || minor_number == 5 || minor_number == 7);
    return key;
}

target_key by_name(const std::string& text)
{
    target_key key;
    key.name = text;
    return key;
}

} // namespace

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

int descriptor_named(const std::string& path)
{
    if (path == "-")
        return 1;
    const std::string p = normal(path);
    if (p == "/dev/stdin")
        return 0;
    if (p == "/dev/stdout")
        return 1;
    if (p == "/dev/stderr")
        return 2;
    const std::vector<std::string> folders = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                              "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& folder : folders)
        if (p.compare(0, folder.size(), folder) == 0)
            return descriptor_number(p.substr(folder.size()));
    return -1;
}

target_key key_of_descriptor(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) == 0)
        return key_from(st);
    return by_name("descriptor " + std::to_string(fd));
}

target_key key_of(const std::string& path)
{
    if (const int fd = descriptor_named(path); fd >= 0)
        return key_of_descriptor(fd);
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0)
        return key_from(st);
    if (errno == ENOENT) {
        // Not there yet: the name it would be created under.
        std::string name = path;
        for (int hops = 0; hops < max_links && ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
            std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
            const ssize_t n = ::readlink(name.c_str(), link.data(), link.size());
            if (n < 0)
                break;
            link.resize(static_cast<std::size_t>(n));
            name = !link.empty() && link[0] == '/' ? link : folder_of(name) + "/" + link;
        }
        struct stat folder { };
        if (::stat(folder_of(name).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
            target_key key = key_from(folder);
            key.regular = false;
            key.name = base_of(name);
            return key;
        }
    }
    return by_name("path " + normal(path));
}

bool same_target(const target_key& a, const target_key& b)
{
    return !a.discards && !b.discards && a.dev == b.dev && a.ino == b.ino && a.name == b.name;
}

} // namespace vorkel::inspector
