// The inspector's reader against the plain JSON parser on the same bytes, and
// the inspector's peak memory on inputs at its input limit. Counters: x_plain,
// the reader's time over the parser's (building its whole document); peak_MB
// and x_input, the tool's peak resident memory and the ratio to the input of
// what it takes beyond base_MB, its peak when the file does not even open;
// x_by_name, the peak of a JSON file read through a pipe over the same file
// read by name.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench_support.h"
#include "read/json_reader.h"

namespace vorkel::bench {
namespace {

std::string site_types(std::int64_t n)
{
    std::string t = "{\"sites\": [";
    for (std::int64_t i = 0; i < n; ++i)
        t += (i == 0 ? "{\"name\": \"s" : ", {\"name\": \"s") + std::to_string(i) + "\", \"locs\": []}";
    return t + "]}";
}

std::string small_arrays(std::int64_t n)
{
    std::string t = "{\"sites\": [{\"name\": \"core\", \"locs\": [";
    for (std::int64_t i = 0; i < n; ++i)
        t += (i == 0 ? "[" : ", [") + std::to_string(i % 1000) + ", " + std::to_string(i / 1000) + ", 1, 1, 1, 1]";
    return t + "]}]}";
}

void reader_vs_plain(benchmark::State& state, std::string (*make)(std::int64_t), std::int64_t n)
{
    const std::string text = make(smoke ? 1000 : n);
    double measured = 0, plain = 0;
    for (auto _ : state) {
        const auto [t, p] = paired_round(
            state, [&] { benchmark::DoNotOptimize(inspector::read_arch_text("bench.json", text).sites.size()); },
            [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text).size()); });
        measured += t;
        plain += p;
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["x_plain"] = measured / plain;
}

// One run of the tool, its peak resident memory in bytes; with `piped`,
// the file reaches it through a pipe as standard input, written by a third
// process so that neither waits on the other.
double tool_peak(const std::string& arch, bool piped = false)
{
    int ends[2] = {-1, -1};
    if (piped && ::pipe(ends) != 0)
        return 0;
    pid_t writer = -1;
    if (piped && (writer = ::fork()) == 0) {
        ::close(ends[0]);
        const int in = ::open(arch.c_str(), O_RDONLY);
        char chunk[1 << 16];
        for (ssize_t n; in >= 0 && (n = ::read(in, chunk, sizeof chunk)) > 0;)
            if (::write(ends[1], chunk, static_cast<std::size_t>(n)) != n)
                break;
        ::_exit(0);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string tool = VORKEL_GRID_EXE;
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (piped) {
            ::dup2(ends[0], STDIN_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
        }
        ::execl(tool.c_str(), tool.c_str(), piped ? "-" : arch.c_str(), "-q", "-o", "/dev/null",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (piped) {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    int status = 0;
    struct rusage usage { };
    ::wait4(pid, &status, 0, &usage);
    if (writer > 0)
        ::waitpid(writer, &status, 0);
    return static_cast<double>(usage.ru_maxrss) * 1024;
}

// The same JSON file read by name and through a pipe, in turns: x_by_name
// is the pipe's peak over the name's.
void pipe_against_name(benchmark::State& state)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorkel-reader-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string path = dir + "/arch.json";
    {
        std::ofstream out(path, std::ios::binary);
        const std::int64_t arrays = smoke ? 10000 : 700000;
        out << "{\"sites\": [{\"name\": \"core\", \"locs\": [";
        for (std::int64_t i = 0; i < arrays; ++i)
            out << (i == 0 ? "[" : ", [") << i % 1000 << ", " << i / 1000 << ", 1, 1, 1, 1]";
        out << "]}]}";
    }
    double by_name = 0, by_pipe = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        by_name = std::max(by_name, tool_peak(path));
        by_pipe = std::max(by_pipe, tool_peak(path, true));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    state.counters["MB"] = static_cast<double>(in.tellg()) / 1e6;
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
    state.counters["name_MB"] = by_name / 1e6;
    state.counters["pipe_MB"] = by_pipe / 1e6;
    state.counters["x_by_name"] = by_pipe / by_name;
}

// The input is written in pieces, so that this process stays small: the
// tool's peak counts what it inherits at the fork.
void peak_at_the_limit(benchmark::State& state, std::string head, std::string unit, std::string tail)
{
    const std::int64_t size = smoke ? std::int64_t{1} << 20 : std::int64_t{64} << 20;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vorkel-reader-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string path = dir + "/arch.json";
    {
        std::ofstream out(path, std::ios::binary);
        out << head;
        const auto units = static_cast<std::size_t>(size) / unit.size() - (head.size() + tail.size()) / unit.size() - 1;
        std::string piece;
        for (std::size_t i = 0; i < units; ++i) {
            piece += unit;
            if (piece.size() >= (std::size_t{1} << 20) && i + 1 < units) {
                out << piece;
                piece.clear();
            }
        }
        if (!tail.empty() && !piece.empty() && piece.back() == ',')
            piece.pop_back();
        out << piece << tail;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto bytes = static_cast<double>(in.tellg());
    double peak = 0;
    const double base = tool_peak("/nonexistent/arch.json");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        peak = std::max(peak, tool_peak(path));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["base_MB"] = base / 1e6;
    state.counters["x_input"] = (peak - base) / bytes;
}

const bool registered = [] {
    // The peaks first, while this process is small: a child's peak counts
    // what it inherits at the fork.
    const std::string head = R"({"sites":[{"name":"core","locs":[)";
    const std::string vpr_head =
        R"(<architecture><tiles><tile name="io"/></tiles><layout><fixed_layout name="f" width="2" height="2">)";
    const std::string vpr_layout = vpr_head + R"(<fill type="io" priority="1"/></fixed_layout></layout>)";
    for (const auto& [name, h, unit, tail] :
         {std::tuple{"reader/peak_memory/open_brackets", std::string(), std::string("["), std::string()},
          std::tuple{"reader/peak_memory/keys", std::string(), std::string("{\"a\":"), std::string()},
          std::tuple{"reader/peak_memory/small_arrays", head, std::string("[0,0,1,1,0,0],"), std::string("]}]}")},
          std::tuple{"reader/peak_memory/site_types", std::string(R"({"sites":[)"),
                     std::string(R"({"name":"","locs":[]},)"), std::string("]}")},
          // VPR files: what no reader looks at, a realistic block list, and
          // the tags of the layout built.
          std::tuple{"reader/peak_memory/vpr_models", std::string("<architecture><models>"), std::string("<a/>"),
                     "</models>" + vpr_layout + "</architecture>"},
          std::tuple{"reader/peak_memory/vpr_blocks",
                     "<architecture>" + vpr_layout + "<complexblocklist><pb_type name=\"clb\">",
                     std::string("<pb_type name=\"ble\" num_pb=\"10\"><input name=\"in\" num_pins=\"6\"/>"
                                 "<output name=\"out\" num_pins=\"1\"/></pb_type>\n"),
                     std::string("</pb_type></complexblocklist></architecture>")},
          std::tuple{"reader/peak_memory/vpr_tags", vpr_head,
                     std::string("<single type=\"io\" x=\"1\" y=\"1\" priority=\"1\"/>\n"),
                     std::string("</fixed_layout></layout></architecture>")}})
        benchmark::RegisterBenchmark(name, peak_at_the_limit, h, unit, tail)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("reader/peak_memory/pipe_against_name", pipe_against_name)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("reader/site_types/1000000", reader_vs_plain, site_types, 1000000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    benchmark::RegisterBenchmark("reader/small_arrays/2000000", reader_vs_plain, small_arrays, 2000000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(4);
    return true;
}();

} // namespace
} // namespace vorkel::bench
