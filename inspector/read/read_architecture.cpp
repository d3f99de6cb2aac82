// Telling the formats apart and handing the input to its reader. The file
// is opened once and told by its first bytes; our JSON then streams on from
// them, the other formats take the whole text.
#include "read/read_architecture.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "read/input_source.h"
#include "read/lattice_part.h"
#include "read/oxide_reader.h"
#include "read/site_map.h"
#include "read/trellis_reader.h"

namespace vorkel::inspector::import {
namespace {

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

input_format detect(const std::string& name, std::string_view head)
{
    if (const input_format lattice = lattice_input_format(head); lattice != input_format::automatic)
        return lattice;
    if (looks_like_json(head))
        return input_format::json;
    if (looks_like_vpr(head))
        return input_format::vpr;
    if (looks_like_icebox(head))
        return input_format::icebox;
    throw input_error(name +
                      ": not an architecture in a format vorkel-grid knows: our JSON (an object with \"sites\"), "
                      "a VPR architecture (an <architecture> root element), an iCE40 chip database (a .device "
                      "line) or a Lattice part's tilegrid.json; --format json|vpr|icebox|trellis|oxide forces one");
}

// What a warning says with its place and its numbers left out, so that
// the same rule met at many tags is one kind: "<single type="io">: at (20,
// 0), beyond the 9 x 8 grid: skipped" and the same at another line and
// position.
std::string warning_kind(const std::string& w, const std::string& path)
{
    std::size_t at = w.rfind(path + ":", 0) == 0 ? path.size() + 1 : 0;
    while (at < w.size() && w[at] >= '0' && w[at] <= '9')
        ++at;
    if (w.compare(at, 2, ": ") == 0)
        at += 2;
    if (at < w.size() && w[at] == '<')
        if (const std::size_t end = w.find('>', at); end != std::string::npos)
            at = end + 1;
    std::string kind;
    for (; at < w.size(); ++at)
        if (w[at] < '0' || w[at] > '9')
            kind += w[at];
        else if (kind.empty() || kind.back() != '#')
            kind += '#';
    return kind;
}

// A few warnings of each kind, then one line that counts the rest of it: a
// file that meets one rule a million times does not give a million lines.
std::vector<std::string> few_of_each_kind(std::vector<std::string> warnings, const std::string& path)
{
    constexpr std::size_t shown = 3;
    struct kind {
        std::size_t seen = 0;
        std::string first;
    };
    std::unordered_map<std::string, kind> kinds;
    std::vector<std::string> order, out;
    for (std::string& w : warnings) {
        const std::string k = warning_kind(w, path);
        auto [it, added] = kinds.try_emplace(k);
        if (added)
            order.push_back(k);
        if (++it->second.seen <= shown) {
            if (it->second.seen == 1)
                it->second.first = w;
            out.push_back(std::move(w));
        }
    }
    for (const std::string& k : order)
        if (const kind& n = kinds[k]; n.seen > shown)
            out.push_back(path + ": " + std::to_string(n.seen - shown) + " more warnings like \"" + n.first +
                          "\" (the first " + std::to_string(shown) + " of a kind are shown)");
    return out;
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
        input_source in(lattice_tilegrid_path(r.path), r.max_bytes, r.progress);
        input_format format = r.format;
        if (format == input_format::automatic)
            format = detect(in.name(), in.head());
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
            out.arch = read_arch_input(in);
            break;
        case input_format::vpr: {
            std::size_t size = 0;
            char* text = in.whole(size);
            out = read_vpr_in_place(in.name(), text, size, r.vpr);
            break;
        }
        case input_format::icebox:
            out = read_icebox(in.name(), in.whole(), r.icebox);
            break;
        case input_format::trellis:
        case input_format::oxide: {
            const lattice_input part{in.name(), in.whole(), r.path != "-", r.max_bytes};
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
    out.warnings = few_of_each_kind(std::move(out.warnings), r.path == "-" ? "standard input" : r.path);
    return out;
}

std::vector<layout_summary> layout_summaries(const read_request& r)
{
    input_source in(r.path, r.max_bytes, r.progress);
    if (r.format != input_format::vpr && (r.format != input_format::automatic || !looks_like_vpr(in.head())))
        throw input_error(in.name() + ": --list-layouts reads the layouts of a VPR architecture, and this is not one");
    return vpr_layout_summaries(in.name(), in.whole());
}

std::vector<std::string> list_layouts(const read_request& r)
{
    std::vector<std::string> out;
    for (layout_summary& s : layout_summaries(r))
        out.push_back(std::move(s.line));
    return out;
}

} // namespace vorkel::inspector::import
