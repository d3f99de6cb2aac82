// The iCE40 chip database reader on any bytes, and the round trip and build
// behind it (import_round_trip.h). The first byte chooses the extra cells
// (bit 0) and the build's flags (bits 1 to 3); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "import_round_trip.h"
#include "read/icebox_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorkel::inspector;
    if (size == 0)
        return 0;
    import::icebox_options options;
    options.extra_cells = (data[0] & 1) != 0;
    const build_flags flags{(data[0] & 2) != 0, (data[0] & 4) != 0, (data[0] & 8) != 0};
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    vorkel::fuzz::import_and_build([&] { return import::read_icebox("input.txt", text, options); }, flags);
    return 0;
}
