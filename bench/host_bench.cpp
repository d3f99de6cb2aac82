// The memory manager as a host process sees it: the same host program, built
// plain and built linked with the library (alloc_host.cpp), run in turns on
// each workload. Counters: x_time and x_peak, the bound build's median time
// and peak resident memory over the plain build's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"

// Starts a workload program as a child process, reads its result line through a pipe and condenses
// the runs into medians and ratios. The registration at the end queues the workloads with their
// thread counts, and an iteration of host_workload calls run_host once for the bound and once for
// the plain build. A failed run throws, which host_workload catches to mark the benchmark as
// skipped. The children get this process's environment through environ.
extern char** environ;

namespace vorkel::bench {
namespace {

struct host_run {
    double seconds;
    double peak_kb;
};

// Runs one host program and reads the line it prints.
host_run run_host(const char* program, const std::string& workload, int threads, double scale)
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string t = std::to_string(threads), s = std::to_string(scale);
    std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>(workload.c_str()),
                            const_cast<char*>(t.c_str()), const_cast<char*>(s.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end before reading: while a writer is open, read waits
    // for more instead of reporting the end, and the loop below would hang.
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    // The output was drained first, so the child cannot be stuck on a full pipe while it is waited
    // for. After a failed spawn pid names no child, and the short circuit skips waitpid.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(program) + " " + workload + " failed");
    host_run r{};
    if (std::sscanf(text.c_str(), "seconds=%lf peak_kb=%lf", &r.seconds, &r.peak_kb) != 2)
        throw std::runtime_error(std::string(program) + " printed: " + text);
    return r;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; an even
// count averages the middle two, so 1, 2, 4, 9 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void host_workload(benchmark::State& state, std::string workload, int threads, double scale)
{
    // Scale 1.0 becomes 0.01, so mixed does 60000 replacements per thread instead of 6 million.
    if (smoke)
        scale /= 100;
    std::vector<double> bound_s, plain_s, bound_kb, plain_kb;
    try {
        for (auto _ : state) {
            // In turns, so that neither build always runs first.
            host_run bound{}, plain{};
            if (state.iterations() % 2 == 0) {
                bound = run_host(VORKEL_ALLOC_HOST_BOUND_PATH, workload, threads, scale);
                plain = run_host(VORKEL_ALLOC_HOST_PLAIN_PATH, workload, threads, scale);
            } else {
                plain = run_host(VORKEL_ALLOC_HOST_PLAIN_PATH, workload, threads, scale);
                bound = run_host(VORKEL_ALLOC_HOST_BOUND_PATH, workload, threads, scale);
            }
            // The workload's own time, without starting and ending the process.
            state.SetIterationTime(bound.seconds);
            bound_s.push_back(bound.seconds);
            plain_s.push_back(plain.seconds);
            bound_kb.push_back(bound.peak_kb);
            plain_kb.push_back(plain.peak_kb);
        }
    } catch (const std::exception& e) {
        // Leaves before the medians, which need at least one finished pair.
        state.SkipWithError(e.what());
        return;
    }
    state.counters["plain_ms"] = median(plain_s) * 1e3;
    state.counters["peak_MB"] = median(bound_kb) * 1024 / 1e6;
    state.counters["plain_peak_MB"] = median(plain_kb) * 1024 / 1e6;
    state.counters["x_time"] = median(bound_s) / median(plain_s);
    state.counters["x_peak"] = median(bound_kb) / median(plain_kb);
}

} // namespace

void register_host_benchmarks()
{
    // hardware_concurrency may answer 0, which the clamp raises to 1. With 16 hardware threads
    // counts becomes 1, 4, 8; with 2 it becomes 1, 4, 2.
    const int most = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<int> counts{1, 4};
    if (most != 1 && most != 4)
        counts.push_back(most);
    auto add = [](const std::string& name, std::string workload, int threads, double scale) {
        benchmark::RegisterBenchmark(name.c_str(), host_workload, workload, threads, scale)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(smoke ? 1 : 7);
    };
    for (int t : counts)
        add("host/mixed/threads:" + std::to_string(t), "mixed", t, 1.0);
    // One thread is left out because cross starts a single pair for 1 just as it does for 2.
    for (int t : counts)
        if (t > 1)
            add("host/cross/threads:" + std::to_string(t), "cross", t, 1.0);
    add("host/live_32B/blocks:10000000", "live", 1, 1.0);
#if defined(VORKEL_ALLOC_HOST_JSON)
    add("host/json_parse", "json", 1, 1.0);
#endif
}

} // namespace vorkel::bench
