// The VPR reader on any bytes, and the round trip and build behind it
// (import_round_trip.h); the same file read with its unread parts blanked
// (the reader's way) and whole must give the same site types and warnings,
// or the same message. Of a file that is not well-formed XML only the line
// must agree: the parser words a fault at the end of the input by the text
// nodes before it, which blanking joins. The first byte chooses the grid: its low four bits
// a width for the auto layout (0: none), the next two the die, the next one
// the fixed layout named "f"; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import_round_trip.h"
#include "read/vpr_reader.h"

namespace {

std::string outcome(std::string_view text, const vorkel::inspector::import::vpr_choice& choice)
{
    using namespace vorkel::inspector;
    try {
        const import::imported_arch a = import::read_vpr("input.xml", text, choice);
        std::string s;
        for (const site_description& site : a.arch.sites) {
            s += site.name + "/" + std::to_string(site.block.width) + "x" + std::to_string(site.block.height);
            for (const siteLoc& l : site.locs)
                for (const std::int32_t v : {l.xStart, l.yStart, l.xStep, l.yStep, l.xCount, l.yCount})
                    s += " " + std::to_string(v);
            s += "\n";
        }
        for (const std::string& w : a.warnings)
            s += w + "\n";
        return s;
    } catch (const input_error& e) {
        const std::string m = e.what();
        const std::size_t xml = m.find(": not well-formed XML: ");
        return "input error: " + (xml == std::string::npos ? m : m.substr(0, xml + 23));
    } catch (const limit_error& e) {
        return std::string("limit error: ") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorkel::inspector;
    if (size == 0)
        return 0;
    import::vpr_choice choice;
    if ((data[0] & 0x0f) != 0)
        choice.width = data[0] & 0x0f;
    choice.die = (data[0] >> 4) & 3;
    if ((data[0] & 0x40) != 0)
        choice.layout = "f";
    // Grids of up to 256 x 256 cells: enough for every rule, small enough
    // for many runs a second.
    choice.max_cells = 1 << 16;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const build_flags flags{(data[0] & 0x80) != 0, false, false};
    vorkel::fuzz::import_and_build([&] { return import::read_vpr("input.xml", text, choice); }, flags);
    import::vpr_choice whole = choice;
    whole.whole_document = true;
    if (outcome(text, choice) != outcome(text, whole))
        std::abort();
    try {
        import::list_vpr_layouts("input.xml", text);
    } catch (const input_error&) {
    }
    return 0;
}
