// The blanking of the parts no reader looks at. A small recogniser of
// elements, comments and CDATA sections walks the file; it accepts less than
// the parser does (attributes separated by blanks, quoted values without '<',
// no processing instruction or doctype inside an element), so that whatever
// it blanks the parser would have read without a fault.
#include "read/xml_prune.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vorkel::inspector::import {
namespace {

bool blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool name_start(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == ':' || b >= 0x80;
}

bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

class scanner {
public:
    scanner(char* text, std::size_t size) : t_(text), n_(size) { }

    bool starts(std::size_t at, std::string_view s) const
    {
        return std::string_view(t_ + at, n_ - at).rfind(s, 0) == 0;
    }

    std::size_t find(std::size_t at, std::string_view s) const
    {
        return at > n_ ? std::string_view::npos : std::string_view(t_, n_).find(s, at);
    }

    std::string_view name_at(std::size_t at) const
    {
        std::size_t end = at;
        if (end < n_ && name_start(t_[end]))
            for (++end; end < n_ && name_char(t_[end]);)
                ++end;
        return {t_ + at, end - at};
    }

    void skip_blanks(std::size_t& at) const
    {
        while (at < n_ && blank_char(t_[at]))
            ++at;
    }

    // "<name attr="v" ...>" or "/>" at `at` (a '<'); `empty` for "/>".
    bool start_tag(std::size_t& at, std::string_view& name, bool& empty) const
    {
        name = name_at(at + 1);
        if (name.empty())
            return false;
        at += 1 + name.size();
        for (;;) {
            const std::size_t before = at;
            skip_blanks(at);
            if (at >= n_)
                return false;
            if (t_[at] == '>' || (t_[at] == '/' && at + 1 < n_ && t_[at + 1] == '>')) {
                empty = t_[at] == '/';
                at += empty ? 2 : 1;
                return true;
            }
            const std::string_view attribute = name_at(at);
            if (at == before || attribute.empty())
                return false;
            at += attribute.size();
            skip_blanks(at);
            if (at >= n_ || t_[at] != '=')
                return false;
            ++at;
            skip_blanks(at);
            if (at >= n_ || (t_[at] != '"' && t_[at] != '\''))
                return false;
            const std::size_t close = find(at + 1, std::string_view(t_ + at, 1));
            if (close == std::string_view::npos || std::memchr(t_ + at + 1, '<', close - at - 1) != nullptr)
                return false;
            at = close + 1;
        }
    }

    // "</name>" at `at`, blanks allowed before the '>'.
    bool end_tag(std::size_t& at, std::string_view name) const
    {
        if (!starts(at, "</") || name_at(at + 2) != name)
            return false;
        at += 2 + name.size();
        skip_blanks(at);
        if (at >= n_ || t_[at] != '>')
            return false;
        ++at;
        return true;
    }

    // A comment or a CDATA section at `at`: past it, or false.
    bool skip_aside(std::size_t& at) const
    {
        for (const auto& [open, close] : {std::pair{"<!--", "-->"}, std::pair{"<![CDATA[", "]]>"}})
            if (starts(at, open)) {
                const std::size_t end = find(at + std::strlen(open), close);
                if (end == std::string_view::npos)
                    return false;
                at = end + std::strlen(close);
                return true;
            }
        return false;
    }

    bool aside(std::size_t at) const { return starts(at, "<!--") || starts(at, "<![CDATA["); }

    // The next '<' from `at`, or false at the end.
    bool next_markup(std::size_t& at) const
    {
        at = find(at, "<");
        return at != std::string_view::npos && at + 1 < n_;
    }

    // A whole element at `at` (a '<'), its descendants walked with a stack
    // of the offsets of their names (four bytes each, less than the
    // shortest element's).
    bool element(std::size_t& at)
    {
        open_.clear();
        do {
            std::string_view name;
            bool empty = false;
            const std::size_t name_offset = at + 1;
            if (!start_tag(at, name, empty))
                return false;
            if (!empty)
                open_.push_back(static_cast<std::uint32_t>(name_offset));
            while (!open_.empty()) {
                if (!next_markup(at))
                    return false;
                if (t_[at + 1] == '/') {
                    if (!end_tag(at, name_at(open_.back())))
                        return false;
                    open_.pop_back();
                } else if (aside(at)) {
                    if (!skip_aside(at))
                        return false;
                } else if (name_start(t_[at + 1])) {
                    break;
                } else {
                    return false;
                }
            }
        } while (!open_.empty());
        return true;
    }

    void blank(std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < to; ++i)
            if (t_[i] != '\n')
                t_[i] = ' ';
    }

    // The children of the element whose start tag ends before `at`, up to
    // its end tag: each one `child(name, at)` handles, comments passed over.
    template <typename Child>
    bool children(std::size_t& at, std::string_view parent, Child&& child)
    {
        for (;;) {
            if (!next_markup(at))
                return false;
            if (t_[at + 1] == '/')
                return end_tag(at, parent);
            if (aside(at)) {
                if (!skip_aside(at))
                    return false;
                continue;
            }
            const std::string_view name = name_at(at + 1);
            if (name.empty() || !child(name, at))
                return false;
        }
    }

    // An element blanked whole.
    bool drop(std::size_t& at)
    {
        const std::size_t from = at;
        if (!element(at))
            return false;
        blank(from, at);
        return true;
    }

private:
    char* t_;
    std::size_t n_;
    std::vector<std::uint32_t> open_;
};

} // namespace

void blank_unread_parts(char* text, std::size_t size)
{
    if (size >= std::size_t{1} << 32)
        return;
    scanner s(text, size);
    // Past the declaration and comments to the root; a doctype may hold
    // '>' in its own subset, so a file with one is left to the parser.
    std::size_t at = 0;
    for (;;) {
        if (!s.next_markup(at))
            return;
        if (s.starts(at, "<?")) {
            at = s.find(at + 2, "?>");
            if (at == std::string_view::npos)
                return;
            at += 2;
        } else if (s.aside(at)) {
            if (!s.skip_aside(at))
                return;
        } else {
            break;
        }
    }
    std::string_view root;
    bool empty = false;
    if (!s.start_tag(at, root, empty) || root != "architecture" || empty)
        return;
    s.children(at, root, [&](std::string_view name, std::size_t& from) {
        if (name == "layout")
            return s.element(from);
        if (name != "tiles" && name != "complexblocklist")
            return s.drop(from);
        const std::string_view member = name == "tiles" ? "tile" : "pb_type";
        std::string_view list;
        if (!s.start_tag(from, list, empty))
            return false;
        if (empty)
            return true;
        return s.children(from, list, [&](std::string_view child, std::size_t& c) {
            if (child != member)
                return s.drop(c);
            std::string_view kept;
            bool none = false;
            if (!s.start_tag(c, kept, none))
                return false;
            if (none)
                return true;
            return s.children(c, kept, [&](std::string_view inner, std::size_t& i) {
                return member == "pb_type" && inner == "gridlocations" ? s.element(i) : s.drop(i);
            });
        });
    });
}

} // namespace vorkel::inspector::import
