// The VPR reader: the XML is parsed whole by pugixml, then the tile types,
// the layouts and the tags of the chosen die are taken from it with their
// lines, so that every message names the file, line, element and attribute.
#include "read/vpr_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "read/site_name.h"
#include "read/vpr_layout.h"
#include "read/xml_prune.h"

namespace vorkel::inspector::import {
namespace {

// The node is a handle into the parsed document, so a die_info can be followed only until
// document::release() is called; read_vpr_in_place reads the tags of the chosen die before that.
struct die_info {
    std::int32_t die;
    pugi::xml_node node; // the element holding its tags
};

// Filled by read_layouts. An auto layout leaves name empty and width and height 0, since its size
// comes from the caller's choice; a fixed one leaves aspect at 1. dies has one or more entries
// once read: one per <layer>, or the single die 0 whose node is the layout element itself.
struct layout_info {
    bool is_auto = false;
    std::string name;
    double aspect = 1.0;
    std::int32_t width = 0, height = 0;
    bool layered = false;
    std::vector<die_info> dies;
    pugi::xml_node node; // the <auto_layout> or <fixed_layout>
};

// Cuts are missing here on purpose: read_tags hands <interposer_cut> to read_cut before it looks a
// name up, so a name not found in this map is an error.
const std::map<std::string, tag_kind> tag_names = {{"fill", tag_kind::fill},       {"perimeter", tag_kind::perimeter},
                                                   {"corners", tag_kind::corners}, {"single", tag_kind::single},
                                                   {"col", tag_kind::col},         {"row", tag_kind::row},
                                                   {"region", tag_kind::region}};

// The line of a byte, from a bit per byte that marks the newlines and a
// count of the newlines before every 512 bytes: an eighth of the input
// and a little more, whatever the length of its lines.
class line_index {
public:
    // Reads the text once and keeps no pointer to it, so lines can still be asked for after the
    // parser has rewritten the buffer. The extra elements in both arrays keep the last partial
    // word and block in range and make an empty text valid.
    line_index(const char* text, std::size_t size) : size_(size), bits_(size / 64 + 1), before_(size / 512 + 2)
    {
        // memchr jumps from newline to newline; the step past each hit keeps the search from
        // finding it again, and a newline as the last byte leaves a search of length 0, which ends
        // the loop.
        for (const char* c = text; (c = static_cast<const char*>(std::memchr(c, '\n', text + size - c))) != nullptr;
             ++c) {
            const auto at = static_cast<std::size_t>(c - text);
            bits_[at / 64] |= std::uint64_t{1} << (at % 64);
        }
        // Eight words of 64 bits make a block of 512 bytes. Each block's count goes one place
        // further on, so that after the running sum below before_[b] holds the newlines of blocks
        // 0 to b - 1 and before_[0] stays 0.
        for (std::size_t w = 0; w < bits_.size(); ++w)
            before_[w / 8 + 1] += static_cast<std::uint64_t>(__builtin_popcountll(bits_[w]));
        for (std::size_t b = 1; b < before_.size(); ++b)
            before_[b] += before_[b - 1];
    }

    // 1 + the newlines at or before `offset`.
    std::size_t line_at(std::size_t offset) const
    {
        if (size_ == 0)
            return 1;
        // An offset at or past the end, as a parse error at the end of the input may give, is
        // taken as the last byte.
        offset = std::min(offset, size_ - 1);
        const std::size_t word = offset / 64, bit = offset % 64;
        // The count is put together from three parts: the blocks before, the whole words before
        // within the block, and the bits of the last word. Offset 700 lies in word 10 at bit 60:
        // before_[1] covers bytes 0 to 511, the loop adds words 8 and 9, and the mask takes bits 0
        // to 60 of word 10. So at most eight words are counted per call.
        std::uint64_t n = before_[word / 8];
        for (std::size_t w = word / 8 * 8; w < word; ++w)
            n += static_cast<std::uint64_t>(__builtin_popcountll(bits_[w]));
        // Ones from bit 0 up to and including `bit`: for bit 3, (2 << 3) - 1 = 15, the four lowest
        // bits. A newline is therefore counted at its own offset and already gives the number of
        // the line after it.
        const std::uint64_t through = bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1;
        return static_cast<std::size_t>(n + static_cast<std::uint64_t>(__builtin_popcountll(bits_[word] & through))) +
               1;
    }

private:
    std::size_t size_;
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint64_t> before_;
};

// Owns the parsed tree and the line index, but not the text. The index is built from the text as
// it came, before blanking and parsing change the buffer, which is why lines_ is initialised ahead
// of everything in the constructor's body. The pugixml nodes it hands out are light handles that
// hold nothing alive.
class document {
public:
    // Parses `text` in place: the document's names and values are pieces
    // of it, so it must outlive the document.
    document(const std::string& path, char* text, std::size_t size, bool whole = false)
        : path_(path), lines_(text, size)
    {
        // Both checks run on the untouched text, before any part is blanked, and need lines_ to
        // name a line.
        refuse_other_encodings({text, size});
        refuse_nul({text, size});
        if (!whole)
            blank_unread_parts(text, size);
        // On the heap rather than a plain member, so that release() can free the tree while path_
        // and lines_ live on.
        doc_ = std::make_unique<pugi::xml_document>();
        // No CDATA sections or comments kept: no reader looks at them.
        const pugi::xml_parse_result r = doc_->load_buffer_inplace(
            text, size, pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol, pugi::encoding_utf8);
        if (!r)
            throw input_error(path_ + ":" + std::to_string(line_at(static_cast<std::size_t>(r.offset))) +
                              ": not well-formed XML: " + r.description());
        root_ = doc_->document_element();
        // An empty handle has the name "", so strcmp is given a valid string whatever the document
        // element is.
        if (std::strcmp(root_.name(), "architecture") != 0)
            throw input_error(at(root_) + ": the root element is <" + root_.name() +
                              ">, not <architecture>: not a VPR architecture");
    }

    // The document's memory goes back once the tags are read, before the
    // grid takes its own; no node may be used after.
    void release()
    {
        // The handle is cleared first so that root() gives an empty node afterwards instead of a
        // dangling one. Nodes held elsewhere, as in layout_info and die_info, are not cleared and
        // must not be touched.
        root_ = {};
        doc_.reset();
    }

    pugi::xml_node root() const { return root_; }

    std::size_t line_at(std::size_t offset) const { return lines_.line_at(offset); }

    // "arch.xml:12: <col>", with the type when the element has one.
    std::string at(pugi::xml_node n) const
    {
        // offset_debug gives a negative value when pugixml has no offset for the node; the message
        // then goes without a line number.
        const std::ptrdiff_t offset = n.offset_debug();
        std::string s = path_ + (offset >= 0 ? ":" + std::to_string(line_at(static_cast<std::size_t>(offset))) : "") +
                        ": <" + n.name();
        for (const char* key : {"name", "type", "die"})
            if (const pugi::xml_attribute a = n.attribute(key))
                s += std::string(" ") + key + "=\"" + a.value() + "\"";
        return s + ">";
    }

    // Being [[noreturn]], it lets callers write a check as a plain if and carry on below it as
    // though the check had passed.
    [[noreturn]] void fail(pugi::xml_node n, const std::string& what) const { throw input_error(at(n) + ": " + what); }

    // A missing attribute gives the fallback unless it is required; one that is present but empty
    // or malformed is always an error and never falls back.
    std::int32_t integer(pugi::xml_node n, const char* attribute, std::int32_t fallback, bool required = false) const
    {
        const pugi::xml_attribute a = n.attribute(attribute);
        if (!a) {
            if (required)
                fail(n, std::string("attribute ") + attribute + " is required");
            return fallback;
        }
        // from_chars skips no white space, so spaces around the number are trimmed here; raw tabs
        // and newlines in the value have already become spaces in the parse.
        std::string_view v = a.value();
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ')
            v.remove_suffix(1);
        std::int32_t out = 0;
        const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), out);
        // The whole value must be used up: "12px" stops at the p, "+4" does not start as a number
        // for from_chars, and "3000000000" is out of the 32-bit range; all three are refused.
        if (error != std::errc() || end != v.data() + v.size() || v.empty())
            fail(n, std::string("attribute ") + attribute + "=\"" + a.value() + "\": expected a 32-bit integer");
        return out;
    }

    const std::string& path() const { return path_; }

    // An attribute given twice is refused (XML forbids it; the parser keeps
    // both), and so is one the element does not take.
    void check_attributes(pugi::xml_node n, const std::vector<std::string>& allowed) const
    {
        // Pointers to the names inside the document, not copies; they are used only within this
        // call, while the tree is unchanged.
        std::vector<const char*> names;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (std::find(allowed.begin(), allowed.end(), a.name()) == allowed.end())
                fail(n, std::string("attribute ") + a.name() + " is not one of <" + n.name() + ">'s");
            names.push_back(a.name());
        }
        // Sorted, so that an element of many attributes costs no quadratic walk.
        std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        // After the sort equal names stand side by side, so comparing neighbours finds a repeat.
        const auto twice = std::adjacent_find(names.begin(), names.end(),
                                              [](const char* a, const char* b) { return std::strcmp(a, b) == 0; });
        if (twice != names.end())
            fail(n, std::string("attribute ") + *twice + " given twice");
    }

private:
    // The text is read as UTF-8. A file declared in another encoding is read
    // only when it is plain ASCII, which every such encoding of these files
    // shares; other bytes would be taken for what they are not.
    void refuse_other_encodings(std::string_view text) const
    {
        // A byte order mark is stepped over. Without an XML declaration right after it no encoding
        // is declared, and the text goes on as UTF-8.
        std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        if (text.compare(at, 5, "<?xml") != 0)
            return;
        const std::size_t end = text.find("?>", at);
        const std::string_view declaration = text.substr(at, end == std::string_view::npos ? text.size() : end - at);
        const std::size_t key = declaration.find("encoding");
        if (key == std::string_view::npos)
            return;
        std::size_t q = declaration.find_first_of("\"'", key);
        if (q == std::string_view::npos)
            return;
        // The closing quote must be of the same kind as the opening one. If there is none the name
        // is left empty, which matches no accepted encoding, so the text then passes only if it is
        // plain ASCII.
        const std::size_t q_end = declaration.find(declaration[q], q + 1);
        std::string name(declaration.substr(q + 1, q_end == std::string_view::npos ? 0 : q_end - q - 1));
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii")
            return;
        // A byte with its top bit set is not ASCII. A file declared as ISO-8859-1 passes if it has
        // none; otherwise the first one gives the line in the message.
        const auto wide = std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
        if (wide == text.end())
            return;
        throw input_error(path_ + ":" + std::to_string(line_at(static_cast<std::size_t>(wide - text.begin()))) +
                          ": the file declares the encoding " + name +
                          " and holds bytes beyond ASCII; the reader takes UTF-8: convert the file (iconv -f " + name +
                          " -t UTF-8)");
    }

    // XML text cannot hold the character 0, raw or as a reference; the
    // parser would hand it on, and a C text ends there ("d&#0;e" would
    // name a tile "d").
    void refuse_nul(std::string_view text) const
    {
        auto refuse = [&](std::size_t at, const std::string& what) {
            throw input_error(path_ + ":" + std::to_string(line_at(at)) + ": not well-formed XML: " + what +
                              ", the character 0, which XML text cannot hold");
        };
        if (const std::size_t at = text.find('\0'); at != std::string_view::npos)
            refuse(at, "a NUL byte");
        // Each reference is judged by its leading zeros: only when one or more zeros run right up
        // to the semicolon is it the character 0. "&#0;" and "&#x00;" are refused, while "&#10;"
        // has no leading zero and "&#010;" has a 1 after it, so both go on.
        for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
            std::size_t i = at + 2;
            const bool hex = i < text.size() && text[i] == 'x';
            i += hex;
            const std::size_t digits = i;
            while (i < text.size() && text[i] == '0')
                ++i;
            if (i > digits && i < text.size() && text[i] == ';')
                refuse(at, "the reference " + std::string(text.substr(at, i + 1 - at)));
        }
    }

    std::string path_;
    line_index lines_;
    std::unique_ptr<pugi::xml_document> doc_;
    pugi::xml_node root_;
};

// Older files place blocks through <gridlocations> inside a top-level
// <pb_type>; current VPR refuses them, and so do we, with the way out.
void refuse_grid_locations(const document& d)
{
    // In pugixml a lookup on an empty node gives an empty node or range, so a file without
    // <complexblocklist> simply passes. The first <gridlocations> found ends the read.
    for (const pugi::xml_node pb : d.root().child("complexblocklist").children("pb_type"))
        if (const pugi::xml_node g = pb.child("gridlocations"))
            d.fail(g, "<pb_type name=\"" + std::string(pb.attribute("name").value()) +
                          "\"> places its blocks through <gridlocations>, a form of older architecture files "
                          "that current VPR refuses too: describe the grid in a <layout> section with "
                          "<auto_layout> or <fixed_layout>");
}

// The position in the returned list is the type's number from here on: read_tags stores it in
// layout_tag::type, and the grid's arrays are matched to the types by it. EMPTY therefore has to
// stay first, with the declared types after it in file order.
std::vector<tile_type> read_tile_types(const document& d)
{
    std::vector<tile_type> types{{"EMPTY", {}}};
    const pugi::xml_node tiles = d.root().child("tiles");
    // Files without a <tiles> section take their sizes from the top-level
    // <pb_type>s, as files did before tiles and blocks were told apart.
    const pugi::xml_node from = tiles ? tiles : d.root().child("complexblocklist");
    const char* element = tiles ? "tile" : "pb_type";
    // Views of the names inside the document, which outlives this function. They must not be views
    // of the local `name`, which is gone after each pass of the loop.
    std::unordered_set<std::string_view> declared;
    for (const pugi::xml_node t : from.children(element)) {
        const std::string name = t.attribute("name").value();
        if (name.empty())
            d.fail(t, "attribute name is required");
        if (name == "EMPTY")
            d.fail(t, "EMPTY is the built-in empty type and cannot be declared");
        // The tile type's name becomes a site type's: the JSON reader's rule.
        if (const std::string fault = name_fault(name); !fault.empty())
            d.fail(t, "attribute name: " + fault);
        if (!declared.insert(t.attribute("name").value()).second)
            d.fail(t, "tile type " + name + " declared twice");
        const block_size s{d.integer(t, "width", 1), d.integer(t, "height", 1)};
        // A size left out is 1 and cannot fail here, so the attribute quoted in the message is one
        // the file really gives.
        for (const auto& [attribute, value] : {std::pair{"width", s.width}, std::pair{"height", s.height}})
            if (value < 1)
                d.fail(t, std::string("attribute ") + attribute + "=\"" + t.attribute(attribute).value() +
                              "\": a tile is 1 or more cells " + (attribute[0] == 'w' ? "wide" : "high"));
        types.push_back({name, s});
    }
    return types;
}

// Checks each layout in the file, not only the one that will be chosen, but not the grid location
// tags inside: those are left to read_tags. The nodes in the result are valid until the document
// is released.
std::vector<layout_info> read_layouts(const document& d)
{
    const pugi::xml_node layout = d.root().child("layout");
    if (!layout)
        d.fail(d.root(), "no <layout> section");
    if (layout.attribute("auto") || layout.attribute("width") || layout.attribute("height"))
        d.fail(layout, "attributes auto, width and height on <layout> belong to older files: give an "
                       "<auto_layout> or a <fixed_layout> inside <layout>");
    std::vector<layout_info> out;
    std::set<std::string> names;
    bool has_auto = false;
    for (const pugi::xml_node l : layout.children()) {
        if (l.type() != pugi::node_element)
            continue;
        layout_info info;
        const std::string kind = l.name();
        if (kind == "auto_layout") {
            d.check_attributes(l, {"aspect_ratio"});
            info.is_auto = true;
            if (const pugi::xml_attribute a = l.attribute("aspect_ratio")) {
                char* end = nullptr;
                info.aspect = std::strtod(a.value(), &end);
                // Refuses a value with no number at its start, one with text after it ("1.5x"),
                // and infinity. Writing !(aspect > 0) rather than aspect <= 0 also catches NaN,
                // for which each comparison is false. Later the width is divided by this value.
                if (end == a.value() || *end != '\0' || !(info.aspect > 0) || !std::isfinite(info.aspect))
                    d.fail(l, std::string("attribute aspect_ratio=\"") + a.value() + "\": expected a positive number");
            }
            // With one auto layout at most, choose() can return the first it meets.
            if (has_auto)
                d.fail(l, "a second <auto_layout>");
            has_auto = true;
        } else if (kind == "fixed_layout") {
            d.check_attributes(l, {"name", "width", "height"});
            info.name = l.attribute("name").value();
            if (info.name.empty())
                d.fail(l, "attribute name is required");
            if (!names.insert(info.name).second)
                d.fail(l, "a second layout named " + info.name);
            info.width = d.integer(l, "width", 0, true);
            info.height = d.integer(l, "height", 0, true);
            if (info.width < 1 || info.height < 1)
                d.fail(l, "width and height must be 1 or more");
        } else {
            d.fail(l, "expected <auto_layout> or <fixed_layout> inside <layout>");
        }
        info.node = l;
        bool first = true;
        std::unordered_set<std::int32_t> dies;
        for (const pugi::xml_node c : l.children()) {
            // A cut may stand beside the layers of a layered layout, as beside tags.
            if (c.type() != pugi::node_element || std::strcmp(c.name(), "interposer_cut") == 0)
                continue;
            const bool layer = std::strcmp(c.name(), "layer") == 0;
            // The first element that is not a cut settles whether the layout is layered, and each
            // later one must agree. So a <col> after a <layer> is refused, and so is a <layer>
            // after a <col>.
            if (!first && layer != info.layered)
                d.fail(c, "a layout holds either <layer>s or grid location tags, not both");
            first = false;
            info.layered = layer;
            if (layer) {
                d.check_attributes(c, {"die"});
                // A <layer> without the attribute is die 0, so two of them count as the same die
                // given twice.
                const std::int32_t die = d.integer(c, "die", 0);
                if (die < 0)
                    d.fail(c, "attribute die must be 0 or more");
                if (!dies.insert(die).second)
                    d.fail(c, "die " + std::to_string(die) + " given twice");
                info.dies.push_back({die, c});
            }
        }
        // Covers tags placed directly in the layout, and also a layout that is empty or holds only
        // cuts. The layout element serves as the holder that read_tags walks.
        if (!info.layered)
            info.dies.push_back({0, l});
        out.push_back(std::move(info));
    }
    if (out.empty())
        d.fail(layout, "no <auto_layout> or <fixed_layout>");
    return out;
}

// One line for a person to read, used in listings and in the errors of choose(): for example
// `auto, aspect ratio 1.5`, or `fixed "small" 10 x 8, dies 0 1` for a layered layout.
std::string describe(const layout_info& l)
{
    std::string s;
    if (l.is_auto) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%g", l.aspect);
        s = std::string("auto, aspect ratio ") + ratio;
    } else {
        s = "fixed \"" + l.name + "\" " + std::to_string(l.width) + " x " + std::to_string(l.height);
    }
    if (l.layered) {
        s += ", dies";
        for (const die_info& d : l.dies)
            s += " " + std::to_string(d.die);
    }
    return s;
}

const layout_info& choose(const document& d, const std::vector<layout_info>& layouts, const vpr_choice& c)
{
    const spelling& words = c.words != nullptr ? *c.words : command_line;
    // Always throws, with the layouts on offer listed after the reason. The return type is there
    // only so that a call can stand in a return statement.
    const auto none = [&](const std::string& what) -> const layout_info& {
        std::vector<std::string> described;
        for (const layout_info& l : layouts)
            described.push_back(describe(l));
        throw input_error(d.path() + ": " + what + message::layouts_follow(described));
    };
    if (!c.layout.empty() && c.width)
        none(message::layout_and_size(words));
    if (!c.layout.empty()) {
        std::vector<std::string> fixed;
        for (const layout_info& l : layouts)
            if (!l.is_auto) {
                if (l.name == c.layout)
                    return l;
                fixed.push_back(l.name);
            }
        return none(message::no_layout_named(words, c.layout, fixed));
    }
    if (c.width) {
        for (const layout_info& l : layouts)
            if (l.is_auto)
                return l;
        return none(message::size_without_auto(words));
    }
    // A lone auto layout is not taken by default, because nothing would give its size.
    if (layouts.size() == 1 && !layouts[0].is_auto)
        return layouts[0];
    return none(message::choose_layout(words));
}

// <interposer_cut x="W/2"> (or y="..."): where the device is cut into dies,
// with the wires that cross the cut as <interdie_wire> elements. It places
// nothing; its position is a formula and is checked like a tag's.
layout_tag read_cut(const document& d, pugi::xml_node n)
{
    d.check_attributes(n, {"x", "y"});
    const bool x = static_cast<bool>(n.attribute("x")), y = static_cast<bool>(n.attribute("y"));
    // Equal means both or neither was given, and x then tells which of the two messages fits.
    if (x == y)
        d.fail(n, x ? "give x or y, not both: a cut runs along one axis"
                    : "attribute x or y is required: where the cut lies");
    // The wires are checked for their names and attributes, then dropped: the returned tag carries
    // only the position of the cut.
    for (const pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (std::strcmp(c.name(), "interdie_wire") != 0)
            d.fail(c, "expected <interdie_wire> inside <interposer_cut>");
        d.check_attributes(c, {"sg_name", "sg_link", "offset_start", "offset_end", "offset_increment", "num"});
        for (const char* required : {"sg_name", "sg_link"})
            if (!c.attribute(required))
                d.fail(c, std::string("attribute ") + required + " is required");
    }
    const char* axis = x ? "x" : "y";
    return {tag_kind::cut, 0, 0, {{axis, n.attribute(axis).value()}}, d.at(n)};
}

// Gives the tags in file order, which matters because the grid applies them in that order.
// Everything in them is copied out of the document, so they remain usable after it is released.
std::vector<layout_tag> read_tags(const document& d, pugi::xml_node holder, const std::vector<tile_type>& types)
{
    std::vector<layout_tag> tags;
    std::unordered_map<std::string_view, std::size_t> index;
    for (const pugi::xml_node n : holder.children()) {
        if (n.type() != pugi::node_element)
            continue;
        if (std::strcmp(n.name(), "interposer_cut") == 0) {
            tags.push_back(read_cut(d, n));
            continue;
        }
        const auto kind = tag_names.find(n.name());
        if (kind == tag_names.end())
            d.fail(n, "not a grid location tag (fill, perimeter, corners, single, col, row, region) or "
                      "<interposer_cut>");
        std::vector<std::string> allowed = tag_attributes(kind->second);
        allowed.insert(allowed.end(), {"type", "priority"});
        // Comes before the formulas are collected: whatever remains beside type and priority is
        // then a known formula of this tag, and a repeated attribute cannot silently overwrite the
        // first in the map.
        d.check_attributes(n, allowed);
        layout_tag tag{kind->second, 0, 0, {}, d.at(n)};
        const std::string type = n.attribute("type").value();
        // A missing attribute also reads as "", so its presence is asked for separately; type=""
        // goes on and is reported as an unknown tile type.
        if (!n.attribute("type"))
            d.fail(n, "attribute type is required");
        // Filled once, at the first tag that needs it. The keys are views into the names held by
        // `types`, which must not change during the loop. EMPTY is among them at 0, so a tag may
        // name it.
        if (index.empty()) {
            index.reserve(types.size());
            for (std::size_t k = 0; k < types.size(); ++k)
                index.emplace(types[k].name, k);
        }
        const auto t = index.find(type);
        if (t == index.end())
            d.fail(n, "attribute type=\"" + type + "\": no such tile type");
        tag.type = t->second;
        tag.priority = d.integer(n, "priority", 0, true);
        for (const pugi::xml_attribute a : n.attributes()) {
            const std::string name = a.name();
            if (name != "type" && name != "priority")
                tag.formulas[name] = a.value();
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace

// Reads neither the tile types nor the tags, so a mistake there does not stop the layouts from
// being listed. For an auto layout the width and height are 0.
std::vector<layout_summary> vpr_layout_summaries(const std::string& path, std::string_view text)
{
    // The parser writes into its buffer, so it gets a copy. Declared before the document, the copy
    // is also destroyed after it.
    std::string copy(text);
    const document d(path, copy.data(), copy.size());
    refuse_grid_locations(d);
    std::vector<layout_summary> out;
    for (const layout_info& l : read_layouts(d)) {
        layout_summary s{l.is_auto, l.is_auto ? std::string() : l.name, l.aspect, l.width, l.height, {}, describe(l)};
        for (const die_info& die : l.dies)
            s.dies.push_back(die.die);
        if (s.dies.empty())
            s.dies.push_back(0);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<std::string> list_vpr_layouts(const std::string& path, std::string_view text)
{
    std::vector<std::string> out;
    for (layout_summary& s : vpr_layout_summaries(path, text))
        out.push_back(std::move(s.line));
    return out;
}

imported_arch read_vpr(const std::string& path, std::string_view text, const vpr_choice& choice)
{
    std::string copy(text);
    return read_vpr_in_place(path, copy.data(), copy.size(), choice);
}

// Overwrites `text`, which must stay in place for the whole call. Choices are checked from cheap
// to costly: layout, size, cell limit and die come first, then the tags are read, the tree is
// freed, and the grid is built last.
imported_arch read_vpr_in_place(const std::string& path, char* text, std::size_t size, const vpr_choice& choice)
{
    document d(path, text, size, choice.whole_document);
    refuse_grid_locations(d);
    const std::vector<tile_type> types = read_tile_types(d);
    const std::vector<layout_info> layouts = read_layouts(d);
    const layout_info& layout = choose(d, layouts, choice);

    std::int64_t width = layout.width, height = layout.height;
    if (layout.is_auto) {
        // choose() returns an auto layout only if a width was given, so there is a value to take
        // here.
        width = *choice.width;
        // A width alone takes its height from the aspect ratio (width /
        // height), rounded to the nearest integer.
        if (choice.height) {
            height = *choice.height;
        } else {
            // Rounded in floating point and checked before it is an integer:
            // a tiny ratio gives a height beyond any integer.
            const double h = std::round(static_cast<double>(width) / layout.aspect);
            // A tiny ratio may even make the quotient infinite, which this test catches too;
            // converting such a value to an integer would be undefined.
            if (!(h <= std::numeric_limits<std::int32_t>::max())) {
                char ratio[32];
                std::snprintf(ratio, sizeof ratio, "%g", layout.aspect);
                throw input_error(path + ": --size " + std::to_string(width) + " with the aspect ratio " + ratio +
                                  " gives a height beyond 32 bits: give the height too (--size WxH)");
            }
            height = static_cast<std::int64_t>(h);
        }
        if (width < 1 || height < 1)
            throw input_error(path + ": --size " + std::to_string(width) + "x" + std::to_string(height) +
                              ": the grid needs a width and a height of 1 or more");
    }
    // The sides are held in 64 bits for this product: 100000 x 100000 is 10000000000 cells, too
    // many for 32 bits. The test stands before any memory is taken for the grid.
    if (width * height > choice.max_cells)
        throw limit_error(path + ": the layout's " + std::to_string(width) + " x " + std::to_string(height) +
                          " grid has more cells than --max-cells allows (" + std::to_string(choice.max_cells) + ")");
    // A layout without layers has only die 0, so choosing another die there is an error as well.
    const auto die =
        std::find_if(layout.dies.begin(), layout.dies.end(), [&](const die_info& i) { return i.die == choice.die; });
    if (die == layout.dies.end()) {
        std::string dies;
        for (const die_info& i : layout.dies)
            dies += (dies.empty() ? "" : " ") + std::to_string(i.die);
        throw input_error(path + ": --die " + std::to_string(choice.die) + ": there is no die " +
                          std::to_string(choice.die) + "; the layout's dies: " + dies);
    }

    std::vector<layout_tag> tags;
    // In a layered layout the cuts stand beside the <layer>s, out of reach of read_tags, which
    // sees only the children of the chosen die. Without layers the holder is the layout itself and
    // read_tags meets its cuts, so reading them here as well would take them twice.
    if (layout.layered)
        for (const pugi::xml_node c : layout.node.children("interposer_cut"))
            tags.push_back(read_cut(d, c));
    for (layout_tag& t : read_tags(d, die->node, types))
        tags.push_back(std::move(t));
    // From here on only copies are used: the types, the tags and the sizes. The nodes in `layouts`
    // and `die` now dangle.
    d.release();
    layout_options options;
    options.keep_repeated_blocks = choice.keep_repeated_blocks;
    options.max_work = choice.max_layout_work;
    options.poll = choice.poll;
    layout_grid grid =
        build_layout_grid(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), types, tags, options);

    imported_arch out;
    out.arch.path = path;
    out.warnings = std::move(grid.warnings);
    // Starts at 1 to leave out EMPTY, so site type t - 1 of the result is tile type t. Types that
    // were placed nowhere are listed too.
    for (std::size_t t = 1; t < types.size(); ++t)
        out.arch.sites.push_back({types[t].name, std::move(grid.arrays[t]), types[t].size});
    return out;
}

// Looks only at the first element's name and parses nothing, so a true result does not promise
// that read_vpr will accept the text.
bool looks_like_vpr(std::string_view text)
{
    // Past the declaration, comments and a doctype, the first element.
    std::size_t at = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at = 3;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string::npos)
            return false;
        if (text.compare(at, 4, "<!--") == 0) {
            // A comment is skipped as a whole, so that a tag written inside it is not taken for
            // the first element.
            at = text.find("-->", at);
            if (at == std::string::npos)
                return false;
        } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            // One step past the `<` is enough: the search goes on to the next one, and
            // declarations inside a doctype, such as <!ELEMENT ...>, begin with "<!" and are
            // passed in the same way.
            ++at;
        } else {
            const std::string name = "<architecture";
            return text.compare(at, name.size(), name) == 0 &&
                   (at + name.size() == text.size() || std::strchr(" \t\r\n>/", text[at + name.size()]) != nullptr);
        }
    }
}

} // namespace vorkel::inspector::import
