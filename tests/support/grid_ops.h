// The six grid operations driven on a twin, each on the library and on the
// literal reference with standard output collected, and one verdict on
// whether the two sides still agree. The randomized differential test feeds it
// from a random generator, the grid_ops fuzz target from the fuzzer's bytes;
// what to run and with what arguments stays theirs. Free of any test framework.
#pragma once

#include <vorkel/pl_arch.h>

#include <vorkel/detail/domain_rules.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "outcome.h"
#include "reference.h"
#include "stdout_capture.h"
#include "twin.h"

namespace vorkel::test {

// The site-type names both draw from: the five the library recognises, two
// it does not, and one that differs from a recognised one only in case.
inline const char* const site_name_pool[] = {detail::global_io, detail::regular_io, detail::global_mux,
                                             detail::core,      detail::memory_dmux, "P",
                                             "Q",               "globalIO"};
enum pool_name { pool_global_io, pool_regular_io, pool_global_mux, pool_core, pool_memory_dmux };
constexpr int pool_size = 8;

// The memory one operation runs with. The library's requests past `grant`
// are refused (-1: none is); the reference refuses the build's request
// `refused` and, with `lists_cannot_grow`, any growth of a location list.
struct memory_plan {
    long grant = -1;
    reference::refuse refused = reference::refuse::none;
    bool lists_cannot_grow = false;
};

class grid_ops_driver {
public:
    // With `library_only` the reference is left alone: out of the domain the
    // library need only survive, and nothing is compared.
    explicit grid_ops_driver(const std::vector<reference::ref_site>& sites, bool library_only = false);
    grid_ops_driver(const grid_ops_driver&) = delete;
    grid_ops_driver& operator=(const grid_ops_driver&) = delete;

    reference::twin& pair() { return twin_; }
    std::size_t site_count() const { return twin_.ref.sites.size(); }

    void build(bool band, bool keep, bool merge, const memory_plan& memory = {});
    void remove_site(std::size_t site, std::int32_t x, std::int32_t y, const memory_plan& memory = {});
    // io: the index of the source site type, -1 for none.
    void remove_overlap_from_io_sites(int io, const memory_plan& memory = {});
    // Empty when both sides give (x, y) the same tile and the same row, else
    // what differs. Lookups change nothing and leave no outcome.
    std::string lookup(coord_t c);
    // Placement words written on every cell first (where both hold a matrix),
    // so that clearing them is seen.
    void clear_placements();
    void contract();

    // After any operation: empty when both sides ended the same way, wrote
    // the same text and hold the same state; otherwise every difference.
    std::string disagreement() const;
    outcome library_outcome() const { return lib_end_; }

private:
    void start_step();

    reference::twin twin_;
    bool library_only_;
    text_sink lib_out_, ref_sink_;
    std::ostream ref_out_;
    outcome lib_end_ = outcome::none, ref_end_ = outcome::none;
    bool lib_said_ = false, ref_said_ = false;
};

} // namespace vorkel::test
