// The renaming and joining of site types.
#include "read/site_map.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "read/site_name.h"

namespace vorkel::inspector::import {

// Cuts the text at each comma and each piece at its first equals sign, so "a=b=c" maps a to "b=c".
// Spaces are kept as part of the names.
site_map parse_site_map(const std::string& text)
{
    site_map map;
    std::size_t at = 0;
    // The bound includes the end of the text, so an empty text or a trailing comma still yields
    // one empty pair and is refused: "a=b," comes back with at = 4 = size.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string pair = text.substr(at, comma - at);
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size())
            throw input_error("--site-map " + text + ": expected FROM=TO pairs separated by commas, not \"" + pair +
                              "\"");
        if (!map.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second)
            throw input_error("--site-map " + text + ": " + pair.substr(0, eq) + " is mapped twice");
        at = comma + 1;
    }
    return map;
}

void apply_site_map(imported_arch& arch, const site_map& map, const spelling& words)
{
    std::unordered_set<std::string> present;
    std::vector<std::string> names;
    for (const site_description& s : arch.arch.sites)
        if (present.insert(s.name).second)
            names.push_back(s.name);
    // Every pair is checked before any site changes, so an input_error thrown here leaves arch as
    // it was.
    for (const auto& [from, to] : map) {
        if (present.count(from) == 0)
            throw input_error(arch.arch.path + ": " + message::no_site_type_named(words, from, to, names));
        if (const std::string fault = name_fault(to); !fault.empty())
            throw input_error(arch.arch.path + ": " + message::bad_target(words, from, to, fault));
        if (const std::string near = message::recognised_near(to); !near.empty())
            throw input_error(arch.arch.path + ": " + message::near_recognised(words, from, to, near));
    }

    // The joined site types by name, so that a file of many site types is
    // renamed in one pass.
    decltype(arch.arch.sites) sites;
    std::unordered_map<std::string, std::size_t> at;
    for (site_description& s : arch.arch.sites) {
        // Each site is looked up once, by its name in the file, so renamings do not chain:
        // "a=b,b=a" swaps the two.
        if (const auto it = map.find(s.name); it != map.end())
            s.name = it->second;
        // The index is the place the site takes if its name is new; a name already present keeps
        // its first index. Sites that share a name without any mapping are joined too.
        const auto [same, added] = at.emplace(s.name, sites.size());
        if (added) {
            sites.push_back(std::move(s));
            continue;
        }
        site_description& first = sites[same->second];
        // Differing block sizes only warn; the arrays are joined all the same.
        if (!(s.block == first.block))
            arch.warnings.push_back(std::string(words.site_map) + ": " + s.name +
                                    " joins blocks of different sizes; it keeps " + std::to_string(first.block.width) +
                                    " x " + std::to_string(first.block.height));
        first.locs.insert(first.locs.end(), s.locs.begin(), s.locs.end());
    }
    arch.arch.sites = std::move(sites);
}

} // namespace vorkel::inspector::import
