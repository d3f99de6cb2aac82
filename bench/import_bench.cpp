// The importers on real files: each iCE40 chip database Debian ships and a
// VPR layout at growing sizes, read from the file to our records. The
// baseline of a chip database is one plain read of the file into memory
// (x_read_once); the counters give the arrays of each site type, the figures
// the "few arrays" cover is judged by. The Lattice parts (the test fixtures,
// unpacked with xz into a temporary folder) are paired with one bare pass of
// the streaming JSON parser over their tilegrid.json, as the tool's own JSON
// reader runs it (x_bare_parse). --smoke reads only the smallest device.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "read/json_source.h"
#include "read/read_architecture.h"

namespace {

using namespace vorkel::inspector;
using namespace vorkel::inspector::import;

const std::string chipdb = "/usr/share/fpga-icestorm/chipdb/";

// One read of the whole file into memory sized for it, the least an
// importer of the file must do.
double read_once_seconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    std::unique_ptr<char[]> all(new char[static_cast<std::size_t>(st.st_size) + 1]);
    std::size_t held = 0;
    for (ssize_t n; (n = ::read(fd, all.get() + held, static_cast<std::size_t>(st.st_size) + 1 - held)) > 0;)
        held += static_cast<std::size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(all.get());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void arrays_as_counters(benchmark::State& state, const imported_arch& a)
{
    std::int64_t total = 0;
    for (const site_description& s : a.arch.sites) {
        state.counters["arrays_" + s.name] = static_cast<double>(s.locs.size());
        total += static_cast<std::int64_t>(s.locs.size());
    }
    state.counters["arrays"] = static_cast<double>(total);
}

void icebox_import(benchmark::State& state, const std::string& device)
{
    const std::string path = chipdb + "chipdb-" + device + ".txt";
    if (::access(path.c_str(), R_OK) != 0) {
        state.SkipWithError((path + " missing: install fpga-icestorm-chipdb").c_str());
        return;
    }
    read_request r;
    r.path = path;
    r.icebox.extra_cells = true;
    imported_arch a;
    double import_seconds = 0, read_seconds = 0;
    for (auto _ : state) {
        // Alternating with the baseline, so both see the same machine.
        const auto start = std::chrono::steady_clock::now();
        a = read_architecture(r);
        import_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        read_seconds += read_once_seconds(path);
        state.ResumeTiming();
    }
    arrays_as_counters(state, a);
    state.counters["x_read_once"] = import_seconds / read_seconds;
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0)
        state.counters["MB"] = static_cast<double>(st.st_size) / 1e6;
}

// The parser's events, each taken and dropped.
struct no_events {
    using json = nlohmann::json;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(std::int64_t) { return true; }
    bool number_unsigned(std::uint64_t) { return true; }
    bool number_float(double, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool key(std::string&) { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

// One pass of the streaming parser over the file, read in chunks as our
// JSON reader reads it, handing every event to a handler that keeps nothing.
double bare_parse_seconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const input_fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    json_source source(path, fd.get(), default_max_input_bytes, nullptr);
    std::istream in(&source);
    no_events events;
    nlohmann::json::sax_parse(in, &events);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fixtures of the Lattice tests, unpacked once.
std::string lattice_parts()
{
    static const std::string dir = [] {
        const char* source = std::getenv("VORKEL_SOURCE_DIR");
        const std::string from =
            std::string(source ? source : VORKEL_SOURCE_DIR) + "/tests/inspector/read/fixtures/lattice";
        const char* tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorkel-import-bench-XXXXXX";
        if (::mkdtemp(d.data()) == nullptr)
            return std::string();
        const std::string command = "cd '" + from + "' && for f in $(find . -name '*.xz'); do mkdir -p \"" + d +
                                    "/$(dirname $f)\" && xz -dc $f > \"" + d + "/${f%.xz}\" || exit 1; done";
        return std::system(command.c_str()) == 0 ? d : std::string();
    }();
    // Removed again when the run ends.
    static const bool removed_at_exit = [] {
        std::atexit([] {
            if (!dir.empty()) [[maybe_unused]]
                const int rc = std::system(("rm -rf '" + dir + "'").c_str());
        });
        return true;
    }();
    (void)removed_at_exit;
    return dir;
}

void lattice_import(benchmark::State& state, const std::string& part)
{
    const std::string dir = lattice_parts();
    if (dir.empty()) {
        state.SkipWithError("could not unpack the Lattice fixtures (is xz-utils installed?)");
        return;
    }
    read_request r;
    r.path = dir + "/" + part;
    imported_arch a;
    double import_seconds = 0, parse_seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        a = read_architecture(r);
        import_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        parse_seconds += bare_parse_seconds(r.path + "/tilegrid.json");
        state.ResumeTiming();
    }
    arrays_as_counters(state, a);
    state.counters["x_bare_parse"] = import_seconds / parse_seconds;
    struct stat st { };
    if (::stat((r.path + "/tilegrid.json").c_str(), &st) == 0)
        state.counters["MB"] = static_cast<double>(st.st_size) / 1e6;
}

void vpr_import(benchmark::State& state, std::int32_t width)
{
    const char* source = std::getenv("VORKEL_SOURCE_DIR");
    read_request r;
    r.path = std::string(source ? source : VORKEL_SOURCE_DIR) + "/tests/inspector/read/fixtures/small.xml";
    r.vpr.width = width;
    r.site_map = "io=RegularIO,clb=core,memory=memoryDmux";
    imported_arch a;
    for (auto _ : state)
        a = read_architecture(r);
    arrays_as_counters(state, a);
}

} // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else
            args.push_back(argv[i]);
    }
    for (const char* device : {"384", "1k", "lm4k", "u4k", "5k", "8k"}) {
        benchmark::RegisterBenchmark(("import/icebox/" + std::string(device)).c_str(), [device](benchmark::State& s) {
            icebox_import(s, device);
        })->Unit(benchmark::kMillisecond);
        if (smoke)
            break;
    }
    for (const char* part : {"trellis/MachXO2/LCMXO2-256", "trellis/ECP5/LFE5U-25F", "trellis/MachXO2/LCMXO2-7000",
                             "oxide/LIFCL/LIFCL-40"}) {
        const std::string name = part;
        benchmark::RegisterBenchmark(("import/lattice/" + name.substr(name.rfind('/') + 1)).c_str(),
                                     [name](benchmark::State& s) { lattice_import(s, name); })
            ->Unit(benchmark::kMillisecond);
        if (smoke)
            break;
    }
    for (const std::int32_t width : {100, 1000, 4000}) {
        benchmark::RegisterBenchmark(("import/vpr/small.xml/" + std::to_string(width)).c_str(),
                                     [width](benchmark::State& s) { vpr_import(s, width); })
            ->Unit(benchmark::kMillisecond);
        if (smoke)
            break;
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
