// Building the grid through the library's public members, with the library's
// text shown as written and kept (library_text.h);
// an overlap is read off what the build left (built_grid.cpp).
#include "grid/grid_build.h"

#include <vorkel/detail/domain_rules.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "grid/library_text.h"
#include "io/errors.h"

namespace vorkel::inspector {
namespace {

// Holds a caller's control set for as long as it lives.
class hook_scope {
public:
    explicit hook_scope(const std::optional<build_hook>& hook) : hook_(hook)
    {
        if (hook_)
            hook_->set(hook_->granted);
    }
    ~hook_scope()
    {
        if (hook_)
            hook_->set(-1);
    }
    hook_scope(const hook_scope&) = delete;
    hook_scope& operator=(const hook_scope&) = delete;

private:
    std::optional<build_hook> hook_;
};

} // namespace

grid_build::grid_build(arch_description description, build_flags flags, std::streambuf* diagnostics_to,
                       std::optional<build_hook> around_build)
    : description_(std::move(description)), flags_(flags)
{
    // The site list is complete before the library sees a pointer into it.
    sites_.reserve(description_.sites.size());
    for (const site_description& d : description_.sites)
        sites_.push_back(site{d.name.c_str(), d.locs});
    arch_.sites.reserve(sites_.size());
    for (site& s : sites_)
        arch_.sites.push_back(&s);

    const std::string& path = description_.path;
    // The library's text is shown as it is written and kept; the capture
    // outlives the build so that the overlap message's start is still known.
    library_text_capture capture(diagnostics_, diagnostics_to);
    try {
        const hook_scope hook(around_build);
        arch_.expandSiteLocs(flags.band_rows, flags.keep_empty_lines, flags.merge_first_columns);
    } catch (int code) {
        if (code == -1)
            throw limit_error(path + ": out of memory for the grid tables or the placement matrix");
        // The library checks the arrays before it requests any table, and
        // records locations only once the matrix is there: a 0 thrown without
        // a matrix is its range check, with one it is an overlap.
        if (code == 0 && arch_.plmtMatrix == nullptr)
            throw input_error(path + ": " + refused_array() +
                              ": the library cannot hold this location array "
                              "(location array out of range)");
        if (code != 0)
            throw limit_error(path + ": the library failed with code " + std::to_string(code));
        // The overlap message is the last the library wrote before its throw.
        overlap_ =
            find_overlap(arch_, sites_.data(), sites_.data(), sites_.size(), diagnostics_, capture.last_message_at());
        if (!overlap_)
            throw input_error(path + ": the library reported an overlap that the recorded tiles do not show");
    } catch (const std::bad_alloc&) {
        throw limit_error(path + ": out of memory while the library cut the I/O locations");
    }
}

// The array the library's range check refused: the first, in list order after
// the cut, that the shared rule puts outside what the build can hold. The
// first array of the file with that site type and those values is the one
// named; a piece the cut made from a "RegularIO" array is named by its values.
std::string grid_build::refused_array() const
{
    for (const site* s : arch_.sites) {
        const bool top_row_noted = detail::has_noted_top_row(s->name);
        for (const siteLoc& a : s->locs) {
            if (!detail::outside_build_domain(a, top_row_noted))
                continue;
            const std::string values = std::to_string(a.xStart) + ", " + std::to_string(a.yStart) + ", " +
                                       std::to_string(a.xStep) + ", " + std::to_string(a.yStep) + ", " +
                                       std::to_string(a.xCount) + ", " + std::to_string(a.yCount);
            for (std::size_t i = 0; i < description_.sites.size(); ++i) {
                if (description_.sites[i].name != s->name)
                    continue;
                for (std::size_t j = 0; j < description_.sites[i].locs.size(); ++j)
                    if (detail::same_array(description_.sites[i].locs[j], a))
                        return array_place(description_, i, j) + " (" + values + ")";
            }
            return std::string("a location array of \"") + s->name + "\" (" + values + ")";
        }
    }
    return "a location array";
}

} // namespace vorkel::inspector
