// The renaming and joining of site types.
#include "read/site_map.h"

#include <algorithm>
#include <set>
#include <vector>

namespace vorkel::inspector::import {

site_map parse_site_map(const std::string& text)
{
    site_map map;
    std::size_t at = 0;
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

void apply_site_map(imported_arch& arch, const site_map& map)
{
    std::set<std::string> present;
    for (const site_description& s : arch.arch.sites)
        present.insert(s.name);
    for (const auto& [from, to] : map)
        if (present.count(from) == 0)
            throw input_error(arch.arch.path + ": --site-map " + from + "=" + to + ": no site type named " + from);

    decltype(arch.arch.sites) sites;
    for (site_description& s : arch.arch.sites) {
        if (const auto it = map.find(s.name); it != map.end())
            s.name = it->second;
        const auto same =
            std::find_if(sites.begin(), sites.end(), [&](const site_description& o) { return o.name == s.name; });
        if (same == sites.end()) {
            sites.push_back(std::move(s));
            continue;
        }
        if (!(s.block == same->block))
            arch.warnings.push_back("--site-map: " + s.name + " joins blocks of different sizes; it keeps " +
                                    std::to_string(same->block.width) + " x " + std::to_string(same->block.height));
        same->locs.insert(same->locs.end(), s.locs.begin(), s.locs.end());
    }
    arch.arch.sites = std::move(sites);
}

} // namespace vorkel::inspector::import
