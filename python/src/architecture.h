// The package's architecture: the site types it owns, the library's
// VorkelPl_arch that points into them, the generations of the grid that numpy
// views keep alive, and the guard that refuses use from two threads at once.
#pragma once

#include <vorkel/pl_arch.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/built_grid.h"

namespace vorkel::python {

struct site_input {
    std::string name;
    std::vector<siteLoc> locs;
    inspector::block_size block;
};

// The tables and the matrix of one build. While the architecture holds its
// grid they stay in the architecture's own object and `keeper` is empty; when
// the grid is released or replaced they move into `keeper`, whose destructor
// releases them through the library once the last view of them has gone.
struct grid_generation {
    VorkelPl_arch keeper;
};

// An integer the library threw (0 or -1), or std::bad_alloc (code 1 here),
// with everything the call wrote to standard output. A 0 with the matrix held
// is an overlap (the range check runs before any table is requested); where
// it stopped is found while the object is still held.
class library_failure : public std::runtime_error {
public:
    library_failure(int thrown, std::string written, bool matrix)
        : std::runtime_error("library failure"), code(thrown), output(std::move(written)), matrix_held(matrix)
    {
    }
    int code;
    std::string output;
    bool matrix_held;
    std::optional<inspector::overlap> overlap;
};

// A second thread came while one used the object in a way that excludes it.
class busy_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class architecture {
public:
    architecture(std::string label, std::vector<site_input> sites);
    ~architecture();
    architecture(const architecture&) = delete;
    architecture& operator=(const architecture&) = delete;

    // Holds the object for one call: readers (lookups, views, attributes)
    // share it, a writer (build, release, cuts, clearing) has it alone, and a
    // call that cannot have it at once raises busy_error instead of waiting.
    class use {
    public:
        enum kind { reader, writer };
        use(const architecture& a, kind k);
        ~use();
        use(const use&) = delete;
        use& operator=(const use&) = delete;

    private:
        const architecture& a_;
        kind k_;
    };

    // Each of these returns what the library wrote to standard output, or
    // throws library_failure with it. Call them without the GIL.
    std::string build(const inspector::build_flags& flags);
    void release();
    void clear_placements();
    std::string remove_site(std::size_t site_index, std::int32_t x, std::int32_t y);
    // The library's answer; site_index absent passes null.
    bool cut_io(std::optional<std::size_t> site_index, std::string& output);

    VorkelPl_arch& arch() { return arch_; }
    const VorkelPl_arch& arch() const { return arch_; }
    // The grid now held (possibly partly obtained, after a failed build), or
    // null when none is.
    const std::shared_ptr<grid_generation>& generation() const { return current_; }
    const std::string& label() const { return label_; }
    const inspector::build_flags& last_flags() const { return flags_; }

    std::size_t site_count() const { return sites_.size(); }
    // The cells each site type's blocks cover (1 x 1 unless given); the
    // library never reads them, the inspector's outputs show them.
    const std::vector<inspector::block_size>& blocks() const { return blocks_; }
    const site& site_at(std::size_t i) const { return sites_[i]; }
    // Position in the site list of a cell's site type, or -1 for none.
    std::int32_t index_of(const site* s) const
    {
        return s == nullptr ? -1 : static_cast<std::int32_t>(s - sites_.data());
    }
    // The description of the grid held: the site lists as they stood before
    // its build, so that the outputs describe that build as the inspector
    // describes the same file.
    const inspector::arch_description& description() const { return before_build_; }
    // The grid held, as every output reads it, or none before a build, after
    // release() and after a build that ended with no matrix for another
    // reason than an overlap. A cut made since the build does not change it.
    std::optional<inspector::built_grid> built() const;
    // Where an overlap stopped the last build.
    const std::optional<inspector::overlap>& overlap_found() const { return overlap_; }
    // The site lists as they stand.
    inspector::arch_description current() const;

private:
    void retire_grid();

    std::string label_;
    std::vector<std::string> names_;
    std::vector<site> sites_;
    std::vector<inspector::block_size> blocks_;
    VorkelPl_arch arch_;
    std::shared_ptr<grid_generation> current_;
    inspector::build_flags flags_;
    // What the last build started from and left: the lists before it and
    // after its cut, the overlap it stopped at, what the library wrote.
    inspector::arch_description before_build_;
    std::vector<site> as_built_;
    std::optional<inspector::overlap> overlap_;
    std::string diagnostics_;
    bool built_ = false;
    mutable std::atomic<int> users_{0}; // readers, or -1 for the writer
};

} // namespace vorkel::python
