// The benchmark program: every measurement is paired with its baseline inside
// one benchmark, and the ratios appear as counters (x_...). --smoke shrinks
// every size so that CI can check the suite still runs; --side=N sets the
// tiles per side of the build benchmarks (2048 by default); --sweep adds the
// build and the lookups over a range of grid sizes, for bench/plot. The
// output's context names the commit, the processor, the compiler and the
// build type, so that the figures can say what they measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_commit.h"

namespace vorkel::bench {
bool smoke = false;
int build_side = 2048;
bool sweep = false;
void register_build_benchmarks();
void register_lookup_and_cut_benchmarks();
void register_cut_layout_benchmarks();
void register_host_benchmarks();
} // namespace vorkel::bench

namespace {

std::string processor()
{
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);)
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            vorkel::bench::smoke = true;
        else if (std::strcmp(argv[i], "--sweep") == 0)
            vorkel::bench::sweep = true;
        else if (std::strncmp(argv[i], "--side=", 7) == 0)
            vorkel::bench::build_side = std::atoi(argv[i] + 7);
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::AddCustomContext("vorkel_commit", VORKEL_BENCH_COMMIT);
    benchmark::AddCustomContext("vorkel_processor", processor());
#if defined(__clang__) || !defined(__GNUC__)
    benchmark::AddCustomContext("vorkel_compiler", __VERSION__);
#else
    benchmark::AddCustomContext("vorkel_compiler", "GCC " __VERSION__);
#endif
    benchmark::AddCustomContext("vorkel_build_type", VORKEL_BENCH_BUILD_TYPE);
    benchmark::AddCustomContext("vorkel_options", std::string(vorkel::bench::sweep ? "--sweep " : "") +
                                                      "--side=" + std::to_string(vorkel::bench::build_side));
    vorkel::bench::register_build_benchmarks();
    vorkel::bench::register_lookup_and_cut_benchmarks();
    vorkel::bench::register_cut_layout_benchmarks();
    vorkel::bench::register_host_benchmarks();
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
