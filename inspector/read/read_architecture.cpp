// Telling the formats apart and handing the file to its reader. A regular
// file is mapped and told by its opening bytes; our JSON then goes to its
// own streaming reader, which opens the file afresh.
#include "read/read_architecture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "read/lattice_part.h"
#include "read/oxide_reader.h"
#include "read/site_map.h"
#include "read/trellis_reader.h"

namespace vorkel::inspector::import {
namespace {

constexpr std::size_t peek_bytes = 64 * 1024;

class input {
public:
    explicit input(const std::string& path) : from_stdin_(path == "-"), name_(from_stdin_ ? "standard input" : path)
    {
        fd_ = from_stdin_ ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw input_error(name_ + ": cannot read: " + std::strerror(errno));
        struct stat st { };
        if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode))
            throw input_error(name_ + ": cannot read: " + std::strerror(EISDIR));
        size_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
    }
    input(const input&) = delete;
    input& operator=(const input&) = delete;
    ~input()
    {
        if (map_ != nullptr)
            ::munmap(map_, static_cast<std::size_t>(size_));
        if (!from_stdin_ && fd_ >= 0)
            ::close(fd_);
    }

    const std::string& name() const { return name_; }
    bool from_stdin() const { return from_stdin_; }

    // The whole input. A regular file is mapped rather than copied: a
    // chip database is tens of megabytes, and copying it would cost more
    // than the reading of its lines.
    std::string_view text(std::int64_t max_bytes, progress_counter* progress)
    {
        if (size_ > max_bytes)
            too_long(max_bytes);
        if (size_ > 0 && map_ == nullptr) {
            void* m = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
            if (m != MAP_FAILED) {
                map_ = m;
                count(progress, size_);
            }
        }
        if (map_ != nullptr)
            return {static_cast<const char*>(map_), static_cast<std::size_t>(size_)};
        char chunk[1 << 16];
        while (!ended_) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw input_error(name_ + ": cannot read: " + std::strerror(errno));
            if (n == 0)
                ended_ = true;
            text_.append(chunk, static_cast<std::size_t>(n));
            count(progress, n);
            if (static_cast<std::int64_t>(text_.size()) > max_bytes)
                too_long(max_bytes);
        }
        return text_;
    }

private:
    [[noreturn]] void too_long(std::int64_t max) const
    {
        throw limit_error(name_ + ": the input is longer than " + std::to_string(max) +
                          " bytes, the most vorkel-grid reads (--max-input-bytes raises it)");
    }

    bool from_stdin_;
    std::string name_;
    int fd_ = -1;
    std::int64_t size_ = -1;
    void* map_ = nullptr;
    bool ended_ = false;
    std::string text_;
};

// Our JSON, or text the JSON reader describes best: what opens with a JSON
// value, is empty, or opens with bytes that are no printable text. A file
// that opens with other printable text is of no format the tool knows.
bool looks_like_json(std::string_view text)
{
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr)
        ++at;
    if (at == text.size())
        return true;
    const auto c = static_cast<unsigned char>(text[at]);
    return c < 0x20 || c >= 0x7f || std::strchr("{[\"-0123456789tfn", c) != nullptr;
}

// A tilegrid.json of either Lattice database, or automatic for other text.
input_format lattice_input_format(std::string_view head)
{
    switch (lattice_format(head)) {
    case lattice_kind::trellis:
        return input_format::trellis;
    case lattice_kind::oxide:
        return input_format::oxide;
    case lattice_kind::none:
        break;
    }
    return input_format::automatic;
}

input_format detect(const input& in, std::string_view head)
{
    if (const input_format lattice = lattice_input_format(head); lattice != input_format::automatic)
        return lattice;
    if (looks_like_json(head))
        return input_format::json;
    if (looks_like_vpr(head))
        return input_format::vpr;
    if (looks_like_icebox(head))
        return input_format::icebox;
    throw input_error(in.name() +
                      ": not an architecture in a format vorkel-grid knows: our JSON (an object with \"sites\"), "
                      "a VPR architecture (an <architecture> root element), an iCE40 chip database (a .device "
                      "line) or a Lattice part's tilegrid.json; --format json|vpr|icebox|trellis|oxide forces one");
}

} // namespace

input_format parse_format(const std::string& name)
{
    if (name == "json")
        return input_format::json;
    if (name == "vpr")
        return input_format::vpr;
    if (name == "icebox")
        return input_format::icebox;
    if (name == "trellis")
        return input_format::trellis;
    if (name == "oxide")
        return input_format::oxide;
    throw input_error("--format " + name + ": expected json, vpr, icebox, trellis or oxide");
}

imported_arch read_architecture(const read_request& r)
{
    // Parsed before the file is read: a malformed list is told at once.
    const site_map map = r.site_map.empty() ? site_map{} : parse_site_map(r.site_map);
    imported_arch out;
    {
        input in(lattice_tilegrid_path(r.path));
        input_format format = r.format;
        if (format == input_format::automatic)
            format = detect(in, in.text(r.max_bytes, r.progress).substr(0, peek_bytes));
        // An option of another format's reader is a mistake, not a no-op.
        if (format != input_format::vpr && (!r.vpr.layout.empty() || r.vpr.width || r.vpr.die != 0))
            throw input_error(in.name() + ": --layout, --size and --die choose the grid of a VPR architecture, "
                                          "and this is not one");
        if (format != input_format::vpr && r.vpr.keep_repeated_blocks)
            throw input_error(in.name() + ": --keep-repeated-blocks reads the layout of a VPR architecture, "
                                          "and this is not one");
        if (format != input_format::icebox && format != input_format::trellis && format != input_format::oxide &&
            r.icebox.extra_cells)
            throw input_error(in.name() + ": --extra-cells reads the extra cells of an iCE40 chip database or the "
                                          "other sites of a Lattice part, and this is neither");
        switch (format) {
        case input_format::json:
            if (in.from_stdin()) {
                out.arch = read_arch_text(in.name(), std::string(in.text(r.max_bytes, r.progress)));
            } else {
                if (r.progress != nullptr)
                    r.progress->start(0);
                out.arch = read_arch_file(r.path, r.max_bytes, r.progress);
            }
            break;
        case input_format::vpr:
            out = read_vpr(in.name(), in.text(r.max_bytes, r.progress), r.vpr);
            break;
        case input_format::icebox:
            out = read_icebox(in.name(), in.text(r.max_bytes, r.progress), r.icebox);
            break;
        case input_format::trellis:
        case input_format::oxide: {
            const lattice_input part{in.name(), in.text(r.max_bytes, r.progress), !in.from_stdin(), r.max_bytes};
            const lattice_options options{r.icebox.extra_cells};
            out = format == input_format::trellis ? read_trellis(part, options) : read_oxide(part, options);
            break;
        }
        case input_format::automatic:
            break;
        }
    }
    if (!map.empty())
        apply_site_map(out, map);
    return out;
}

std::vector<layout_summary> layout_summaries(const read_request& r)
{
    input in(r.path);
    const std::string_view text = in.text(r.max_bytes, r.progress);
    if (r.format != input_format::vpr && (r.format != input_format::automatic || !looks_like_vpr(text)))
        throw input_error(in.name() + ": --list-layouts reads the layouts of a VPR architecture, and this is not one");
    return vpr_layout_summaries(in.name(), text);
}

std::vector<std::string> list_layouts(const read_request& r)
{
    std::vector<std::string> out;
    for (layout_summary& s : layout_summaries(r))
        out.push_back(std::move(s.line));
    return out;
}

} // namespace vorkel::inspector::import
