// An architecture as the placement tool holds it: site types that outlive the
// object's pointers to them, in the order they were added. Free of any test
// framework, so that the tests, the benchmarks and the fuzz targets share it.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vorkel::test {

class owned_arch {
public:
    owned_arch() = default;
    owned_arch(std::initializer_list<site> types)
    {
        for (const site& s : types)
            add(s.name, s.locs);
    }
    owned_arch(const owned_arch&) = delete;
    owned_arch& operator=(const owned_arch&) = delete;

    site& add(const char* name, std::vector<siteLoc> locs = {})
    {
        site& s = storage_.emplace_back(site{name, std::move(locs)});
        arch.sites.push_back(&s);
        return s;
    }
    site& operator[](std::size_t i) { return *arch.sites.at(i); }

    VorkelPl_arch arch;

private:
    std::deque<site> storage_;
};

// The tests' name for it.
using test_arch = owned_arch;

} // namespace vorkel::test
