// The VPR reader's document: the parts no reader looks at are blanked
// before the XML parser sees them, and that changes no outcome. Each file
// below is read both ways (blanked and whole); the site types, or the
// message (for XML that is not well-formed, its line), must be the same,
// and a fault in a blanked part is still refused.
#include <gtest/gtest.h>

#include <string>

#include "read/vpr_reader.h"

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::import;

std::string outcome(const std::string& text, bool whole)
{
    vpr_choice c;
    c.whole_document = whole;
    try {
        const imported_arch a = read_vpr("a.xml", text, c);
        std::string s;
        for (const site_description& site : a.arch.sites) {
            s += site.name + " " + std::to_string(site.block.width) + "x" + std::to_string(site.block.height) + ":";
            for (const siteLoc& l : site.locs)
                s += " " + std::to_string(l.xStart) + "," + std::to_string(l.yStart) + "," + std::to_string(l.xCount) +
                     "," + std::to_string(l.yCount);
            s += "\n";
        }
        return s;
    } catch (const input_error& e) {
        // Of XML that is not well-formed, the line; the parser's words for a
        // fault at the end depend on the text nodes before it.
        const std::string m = e.what();
        const std::size_t xml = m.find(": not well-formed XML: ");
        return xml == std::string::npos ? m : m.substr(0, xml + 23);
    }
}

const std::string layout = R"(<layout><fixed_layout name="f" width="4" height="3">
  <perimeter type="io" priority="2"/><fill type="clb" priority="1"/>
</fixed_layout></layout>)";

std::string arch(const std::string& before, const std::string& tiles = R"(<tile name="io"/><tile name="clb"/>)",
                 const std::string& after = "")
{
    return "<?xml version=\"1.0\"?>\n<!-- a > comment -->\n<architecture>\n" + before + "\n<tiles>" + tiles +
           "</tiles>\n" + layout + "\n" + after + "\n</architecture>\n";
}

TEST(VprDocument, BlankingTheUnreadPartsChangesNoOutcome)
{
    // clang-format off
    struct { const char* what; std::string text; const char* part; } cases[] = {
        {"models and switches", arch("<models>\n<model name=\"m\"><input_ports><port name=\"a\"/></input_ports></model>\n</models>\n"
                                     "<switchlist><switch type='mux' name=\"s\" R = \"551\"/></switchlist>"), "clb 1x1:"},
        {"a tile's insides", arch("", "<tile name=\"io\"><sub_tile name=\"x\" capacity=\"8\"><![CDATA[ </tile> ]]>"
                                      "<!-- </tile> --></sub_tile></tile><tile name=\"clb\" height=\"1\"/>"), "io 1x1:"},
        {"a top-level block's insides", "<architecture>\n<complexblocklist><pb_type name=\"io\"><pb_type name=\"in\">"
                                        "<interconnect/></pb_type></pb_type>\n<pb_type name=\"clb\" height=\"1\"/></complexblocklist>\n" +
                                        layout + "</architecture>", "io 1x1:"},
        {"gridlocations are kept", arch("", "", "<complexblocklist><pb_type name=\"io\">\n<gridlocations/></pb_type>"
                                         "</complexblocklist>"), "a.xml:10: <gridlocations>: <pb_type name=\"io\"> places"},
        {"a mismatched end tag where nothing is read", arch("<models>\n<model>\n</modle>\n</models>"), "a.xml:6: not well-formed XML"},
        {"an unclosed comment where nothing is read", arch("<device><!-- </device>"), "not well-formed XML"},
        {"an attribute without a value", arch("<device>\n<sizing R_minW_nmos/></device>"), "a.xml:5: not well-formed XML"},
        // The parser takes it; the blanking leaves it, and the rest, to the parser.
        {"a '<' in a value", arch("<device><x a=\"<\"/></device>"), "clb 1x1:"},
        {"attributes not apart", arch("<device><x a=\"1\"b=\"2\"/></device>"), "not well-formed XML"},
        {"a processing instruction inside", arch("<device><?pi x?></device>"), "clb 1x1:"},
        {"a fault in the layout after a blanked part", "<architecture>\n<models>\n\n\n</models>\n<tiles><tile name=\"io\"/></tiles>\n"
                                              "<layout><fixed_layout name=\"f\" width=\"2\" height=\"2\">\n<fill type=\"io\" priority=\"1\">\n"
                                              "</fixed_layout></layout></architecture>\n", "a.xml:9: not well-formed XML"},
        {"a root of another name", "<device><models/></device>", "not <architecture>"},
        {"an end tag with blanks", arch("<models></models >\n<device/ >"), "not well-formed XML"},
        // Found by the fuzz target: the parser's words differ, the line does not.
        {"a file cut in an end tag", "<architecture> text\n<models>\n<a/>\n</models>\n</", "a.xml:5: not well-formed XML"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string blanked = outcome(c.text, false), whole = outcome(c.text, true);
        EXPECT_EQ(blanked, whole) << c.what;
        EXPECT_NE(blanked.find(c.part), std::string::npos) << c.what << ": " << blanked;
    }
}

} // namespace
