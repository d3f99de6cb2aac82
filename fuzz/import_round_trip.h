// What the readers' fuzz targets share: an import that succeeded is written
// as --write-arch writes it, read back by the JSON reader and compared; then
// every read architecture is built, checked and written as the page. Bad input must end as the tool's
// input or limit error; a file that does not read back, or reads back as
// other site types, is a finding.
#pragma once

#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <utility>
#include <vector>

#include "draw/html_page.h"
#include "grid/grid_build.h"
#include "grid/size_limits.h"
#include "read/imported_arch.h"
#include "read/json_reader.h"
#include "read/json_writer.h"

namespace vorkel::fuzz {

// Swallows the library's diagnostics.
class null_buffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};

inline bool same_locs(const std::vector<siteLoc>& a, const std::vector<siteLoc>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].xStart != b[i].xStart || a[i].yStart != b[i].yStart || a[i].xStep != b[i].xStep ||
            a[i].yStep != b[i].yStep || a[i].xCount != b[i].xCount || a[i].yCount != b[i].yCount)
            return false;
    return true;
}

// Written and read back: the same site types, or abort.
inline void round_trip(const inspector::arch_description& arch)
{
    std::ostringstream written;
    inspector::import::write_arch_json(written, arch);
    const inspector::arch_description back = inspector::read_arch_text("written.json", written.str());
    if (back.sites.size() != arch.sites.size())
        std::abort();
    for (std::size_t i = 0; i < arch.sites.size(); ++i)
        if (back.sites[i].name != arch.sites[i].name || !same_locs(back.sites[i].locs, arch.sites[i].locs) ||
            !(back.sites[i].block == arch.sites[i].block))
            std::abort();
}

// Built, checked and written as the page, as the tool does; the tool's input
// and limit errors end the input's run.
inline void build_check_and_page(inspector::arch_description arch, const inspector::build_flags& flags)
{
    using namespace vorkel::inspector;
    null_buffer quiet;
    try {
        check_size_limits(arch, flags);
        const grid_build built(std::move(arch), flags, &quiet);
        const built_grid run = built.view();
        run.check();
        const std::vector<lookup_answer> none;
        std::ostream nowhere(&quiet);
        write_html(nowhere, run, page_options{none});
    } catch (const input_error&) {
    } catch (const limit_error&) {
    }
}

// Import (any input or limit error ends the input's run), round trip, build.
template <typename Import>
void import_and_build(Import&& import, const inspector::build_flags& flags)
{
    inspector::import::imported_arch imported;
    try {
        imported = import();
    } catch (const inspector::input_error&) {
        return;
    } catch (const inspector::limit_error&) {
        return;
    }
    round_trip(imported.arch);
    build_check_and_page(std::move(imported.arch), flags);
}

} // namespace vorkel::fuzz
