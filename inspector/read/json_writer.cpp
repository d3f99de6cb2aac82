// The JSON writer of --write-arch. Names go through the JSON library's own
// escaping; the arrays are written as plain integers.
#include "read/json_writer.h"

#include <nlohmann/json.hpp>

namespace vorkel::inspector::import {

// Streams the architecture to `out` one site type at a time, in list order, building in memory
// just the quoted name of the current one. A name that cannot be encoded throws when its turn
// comes, so by then the earlier site types are already in `out`.
void write_arch_json(std::ostream& out, const arch_description& arch)
{
    out << "{\"sites\": [";
    for (std::size_t i = 0; i < arch.sites.size(); ++i) {
        const site_description& s = arch.sites[i];
        std::string name;
        try {
            name = nlohmann::json(s.name).dump();
        } catch (const nlohmann::json::exception&) {
            throw input_error(arch.path + ": site type name " + std::to_string(i) + " is not valid UTF-8");
        }
        out << (i ? ",\n  " : "\n  ") << "{\"name\": " << name << ", \"locs\": [";
        for (std::size_t k = 0; k < s.locs.size(); ++k) {
            const siteLoc& a = s.locs[k];
            out << (k ? ", " : "") << '[' << a.xStart << ", " << a.yStart << ", " << a.xStep << ", " << a.yStep << ", "
                << a.xCount << ", " << a.yCount << ']';
        }
        out << "]";
        // A 1 x 1 block is what a site type has by default, so leaving it out loses nothing.
        if (!s.block.single())
            out << ", \"block\": [" << s.block.width << ", " << s.block.height << ']';
        out << "}";
    }
    out << (arch.sites.empty() ? "]}\n" : "\n]}\n");
}

} // namespace vorkel::inspector::import
