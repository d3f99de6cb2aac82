// The Lattice readers, their --write-arch round trip and the build and page
// behind them: any bytes as a tilegrid of either database, read alone (no
// part files beside it). Bad input must end
// as the tool's input or limit error, never as a crash, a hang, a leak or an
// exception of another kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "import_round_trip.h"
#include "read/oxide_reader.h"
#include "read/trellis_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vorkel::inspector;
    using namespace vorkel::inspector::import;
    if (size == 0)
        return 0;
    // The first byte chooses the database and the extra sites; the rest is the file.
    const bool oxide = (data[0] & 1) != 0;
    const lattice_options options{(data[0] & 2) != 0};
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const lattice_input in{"tilegrid.json", text, false};
    vorkel::fuzz::import_and_build([&] { return oxide ? read_oxide(in, options) : read_trellis(in, options); }, {});
    return 0;
}
