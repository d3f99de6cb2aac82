// The C++ side of the Python package's build benchmark: reads an architecture
// description once, then builds its grid through libvorkel.so N times,
// printing the seconds of each expandSiteLocs (the release between builds is
// not timed). bench/python_bench.py runs it in turns with the same build from
// Python.
#include <vorkel/pl_arch.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "read/json_reader.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ARCH.json BUILDS\n", argv[0]);
        return 2;
    }
    const vorkel::inspector::arch_description d = vorkel::inspector::read_arch_file(argv[1]);
    std::vector<site> sites;
    sites.reserve(d.sites.size());
    const int builds = std::atoi(argv[2]);
    for (int i = 0; i < builds; ++i) {
        sites.clear();
        for (const auto& s : d.sites)
            sites.push_back(site{s.name.c_str(), s.locs});
        VorkelPl_arch arch;
        for (site& s : sites)
            arch.sites.push_back(&s);
        const auto start = std::chrono::steady_clock::now();
        arch.expandSiteLocs(false, false, false);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.6f\n", took.count());
    }
    return 0;
}
