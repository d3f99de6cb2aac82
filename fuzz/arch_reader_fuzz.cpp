// The inspector's reader, the build behind it and the page's data written
// from it: any bytes as an architecture description. Bad input must end as
// the tool's input or limit error, never as a crash, a hang, a leak or an
// exception of another kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorkel::inspector;
    if (size == 0)
        return 0;
    // The first byte chooses the build's flags; the rest is the file.
    const build_flags flags{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    arch_description arch;
    try {
        arch = read_arch_text("input.json", text);
    } catch (const input_error&) {
        return 0;
    } catch (const limit_error&) {
        return 0;
    }
    vorkel::fuzz::build_check_and_page(std::move(arch), flags);
    return 0;
}
