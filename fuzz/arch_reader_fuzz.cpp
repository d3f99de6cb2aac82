// The inspector's reader, the build behind it and the page's data written
// from it: any bytes as an architecture description. Bad input must end as
// the tool's input or limit error, never as a crash, a hang, a leak or an
// exception of another kind.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "draw/html_page.h"
#include "grid/grid_build.h"
#include "read/json_reader.h"

namespace {

// Swallows the library's diagnostics.
class null_buffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorkel::inspector;
    if (size == 0)
        return 0;
    // The first byte chooses the build's flags; the rest is the file.
    const build_flags flags{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    null_buffer quiet;
    try {
        arch_description arch = read_arch_text("input.json", text);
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
    return 0;
}
