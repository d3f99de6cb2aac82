// The names the importers give site types follow the JSON reader's rule: a
// VPR tile's name (escapes decoded, a reference to the character 0 refused
// rather than cut at it) and an iCE40 extra cell's name are refused with
// their place where the JSON reader would refuse them, and every name that
// passes writes a JSON file that reads back to the same site types.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "read/icebox_reader.h"
#include "read/json_writer.h"
#include "read/vpr_reader.h"

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::import;

std::string vpr(const std::string& name)
{
    return "<architecture>\n<tiles><tile name=\"io\"/>\n<tile name=\"" + name +
           "\"/></tiles>\n<layout><fixed_layout name=\"f\" width=\"2\" height=\"2\"><fill type=\"io\" "
           "priority=\"1\"/></fixed_layout></layout>\n</architecture>\n";
}

std::string vpr_without_tiles(const std::string& name)
{
    return "<architecture>\n<layout><fixed_layout name=\"f\" width=\"2\" height=\"2\"/></layout>\n"
           "<complexblocklist><pb_type name=\"" +
           name + "\"/></complexblocklist>\n</architecture>\n";
}

std::string chip(const std::string& name)
{
    return ".device tiny 4 4 10\n.logic_tile 1 1\n.extra_cell 1 1 " + name + "\n";
}

// The importer's message, or its site types written as --write-arch writes
// them and read back by the JSON reader, compared.
template <typename Import>
std::string outcome(Import&& import)
{
    try {
        const imported_arch a = import();
        std::ostringstream written;
        write_arch_json(written, a.arch);
        const arch_description back = read_arch_text("back.json", written.str());
        if (back.sites.size() != a.arch.sites.size())
            return "(read back with another count of site types)";
        for (std::size_t i = 0; i < back.sites.size(); ++i)
            if (back.sites[i].name != a.arch.sites[i].name)
                return "(read back as another name: " + back.sites[i].name + ")";
        return "(accepted: " + a.arch.sites.back().name + ")";
    } catch (const input_error& e) {
        return e.what();
    }
}

TEST(ImportedNames, FollowTheJsonReadersRule)
{
    icebox_options extra;
    extra.extra_cells = true;
    const auto from_vpr = [](const std::string& text) { return outcome([&] { return read_vpr("a.xml", text, {}); }); };
    const auto from_chip = [&](const std::string& text, const icebox_options& o) {
        return outcome([&] { return read_icebox("c.txt", text, o); });
    };
    // clang-format off
    struct { const char* what; std::string got; std::string expected; } cases[] = {
        {"an escaped name", from_vpr(vpr("a&amp;b &#xe9;&lt;")), "(accepted: a&b \xc3\xa9<)"},
        {"a reference to 0 cuts nothing", from_vpr(vpr("d&#0;e")),
         "a.xml:3: not well-formed XML: the reference &#0;, the character 0, which XML text cannot hold"},
        {"in hexadecimal, with leading zeros", from_vpr(vpr("d&#x000;e")), "a.xml:3: not well-formed XML: the reference &#x000;"},
        {"a NUL byte", from_vpr(vpr(std::string("d\0e", 3))), "a.xml:3: not well-formed XML: a NUL byte"},
        {"an escape sequence for the terminal", from_vpr(vpr("red&#27;[31m")),
         "a.xml:3: <tile name=\"red\x1b[31m\">: attribute name: the name contains the control character \\u001b"},
        {"a C1 control", from_vpr(vpr("a&#x85;")), "attribute name: the name contains the control character \\u0085"},
        {"a noncharacter", from_vpr(vpr("a&#xFFFE;")), "attribute name: the name contains the noncharacter U+FFFE"},
        {"bytes that are no UTF-8", from_vpr(vpr("a\xff")), "attribute name: the name is not valid UTF-8 (byte 2)"},
        {"a top-level pb_type's name", from_vpr(vpr_without_tiles("x&#9;y")),
         "a.xml:3: <pb_type name=\"x\ty\">: attribute name: the name contains the control character \\u0009"},
        {"a good extra cell", from_chip(chip("PLL"), extra), "(accepted: PLL)"},
        {"an extra cell's escape sequence", from_chip(chip("PLL\x1b[2J"), extra),
         "c.txt:3: .extra_cell 1 1: the name contains the control character \\u001b"},
        {"an extra cell of overlong UTF-8", from_chip(chip("\xc0\xaf"), extra),
         "c.txt:3: .extra_cell 1 1: the name is not valid UTF-8 (byte 1)"},
        {"an extra cell not asked for", from_chip(chip("PLL\x1b"), {}), "(accepted: ipcon)"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NE(c.got.find(c.expected), std::string::npos) << c.what << ": " << c.got;
}

} // namespace
