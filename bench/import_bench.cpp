// The importers on real files: each iCE40 chip database Debian ships and a
// VPR layout at growing sizes, read from the file to our records. The
// baseline of a chip database is one plain read of the file into memory
// (x_read_once); the counters give the arrays of each site type, the figures
// the "few arrays" cover is judged by. The Lattice parts (the test fixtures,
// unpacked with xz into a temporary folder) are paired with one bare pass of
// the streaming JSON parser over their tilegrid.json, as the tool's own JSON
// reader runs it (x_bare_parse). --smoke reads only the smallest device.
// A VPR layout against our JSON: three layout shapes at 100 to 5000 columns,
// each run by the tool from the VPR file and from the JSON its --write-arch
// wrote, in turns; x_time and x_peak are the VPR run's median time and peak
// resident memory over the JSON run's.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "read/json_source.h"
#include "read/read_architecture.h"

extern char** environ;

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
    input_source file(path, default_max_input_bytes);
    json_source source(file);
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

// Layout shapes of real files, as the tool's benchmarks build them.
std::string vpr_file(const std::string& shape)
{
    std::string tags;
    if (shape == "fill") {
        tags = R"(<fill type="clb" priority="1"/>)";
    } else if (shape == "columns") {
        // In the shape of k6_frac_N10: a ring of I/O, EMPTY corners, logic,
        // and columns of 1 x 6 memories and 1 x 4 multipliers.
        tags = R"(<perimeter type="io" priority="100"/><corners type="EMPTY" priority="101"/>
<fill type="clb" priority="10"/>
<col type="memory" startx="2" starty="1" repeatx="8" priority="20"/>
<col type="mult_36" startx="6" starty="1" repeatx="8" priority="20"/>)";
    } else {
        // Many small regions: 16 x 16 squares of 2 x 2 blocks over the logic.
        tags = R"(<perimeter type="io" priority="100"/><fill type="clb" priority="10"/>)";
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                tags += "<region type=\"dsp\" startx=\"W * " + std::to_string(i) + " / 16 + 1\" endx=\"W * " +
                        std::to_string(i) + " / 16 + 4\" starty=\"H * " + std::to_string(j) +
                        " / 16 + 1\" endy=\"H * " + std::to_string(j) + " / 16 + 4\" priority=\"20\"/>\n";
    }
    return "<architecture><tiles><tile name=\"io\"/><tile name=\"clb\"/><tile name=\"memory\" height=\"6\"/>"
           "<tile name=\"mult_36\" height=\"4\"/><tile name=\"dsp\" width=\"2\" height=\"2\"/></tiles>"
           "<layout><auto_layout>" +
           tags + "</auto_layout></layout></architecture>\n";
}

struct tool_run {
    double seconds, peak_kb;
};

tool_run run_tool(const std::vector<std::string>& args)
{
    std::vector<char*> argv{const_cast<char*>(VORKEL_GRID_EXE)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VORKEL_GRID_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage { };
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("vorkel-grid " + args.front() + " failed");
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss)};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void vpr_against_json(benchmark::State& state, const std::string& shape, std::int32_t width)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vorkel-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string xml = (dir / (shape + ".xml")).string(), json = (dir / (shape + ".json")).string();
    std::ofstream(xml) << vpr_file(shape);
    // The JSON is the tool's own --write-arch, written by a run of its own:
    // a child's peak counts from the parent's memory at its start, so the
    // bench itself stays small.
    run_tool({xml, "--size", std::to_string(width), "-q", "--write-arch", json});
    read_request r;
    r.path = json;
    const imported_arch a = read_architecture(r);
    const std::vector<std::string> from_vpr{xml, "--size", std::to_string(width), "-q"}, from_json{json, "-q"};
    std::vector<double> vpr_s, json_s, vpr_kb, json_kb;
    try {
        for (auto _ : state) {
            tool_run v{}, j{};
            if (state.iterations() % 2 == 0) {
                v = run_tool(from_vpr);
                j = run_tool(from_json);
            } else {
                j = run_tool(from_json);
                v = run_tool(from_vpr);
            }
            state.SetIterationTime(v.seconds);
            vpr_s.push_back(v.seconds);
            json_s.push_back(j.seconds);
            vpr_kb.push_back(v.peak_kb);
            json_kb.push_back(j.peak_kb);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    fs::remove_all(dir);
    if (vpr_s.empty())
        return;
    arrays_as_counters(state, a);
    state.counters["json_ms"] = median(json_s) * 1e3;
    state.counters["peak_MB"] = median(vpr_kb) * 1024 / 1e6;
    state.counters["json_peak_MB"] = median(json_kb) * 1024 / 1e6;
    state.counters["x_time"] = median(vpr_s) / median(json_s);
    state.counters["x_peak"] = median(vpr_kb) / median(json_kb);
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
    for (const char* shape : {"fill", "columns", "regions"})
        for (const std::int32_t width : {100, 1000, 5000}) {
            benchmark::RegisterBenchmark(
                ("import/vpr_vs_json/" + std::string(shape) + "/" + std::to_string(width)).c_str(),
                [shape, width](benchmark::State& s) { vpr_against_json(s, shape, width); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(smoke ? 1 : 7);
            if (smoke)
                break;
        }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
