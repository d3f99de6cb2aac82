// The library's object and the literal reference side by side over equal site
// lists, with one comparison of everything observable. Free of any test
// framework, so that the fuzz targets use it too.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <string>
#include <vector>

#include "owned_arch.h"
#include "reference.h"

namespace vorkel::reference {

struct twin {
    explicit twin(const std::vector<ref_site>& types)
    {
        ref.sites = types;
        for (const ref_site& s : types)
            owned.add(s.name, s.locs);
    }
    twin(const twin&) = delete;
    twin& operator=(const twin&) = delete;

    site& lib_site(std::size_t i) { return owned[i]; }

    vorkel::test::owned_arch owned;
    VorkelPl_arch& lib = owned.arch;
    ref_arch ref;
};

// Empty when both sides agree on the lists, bounds, maxima, tables and
// matrix; otherwise what differs first.
std::string difference(const twin& t);

} // namespace vorkel::reference
