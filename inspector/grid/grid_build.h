// One build of an architecture's grid through the library, owning the site
// types handed to it and the VorkelPl_arch built from them; its view() is the
// built grid every writer reads.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "grid/built_grid.h"
// Callers that check the limits before a build find them here too.
#include "grid/size_limits.h"

namespace vorkel::inspector {

// A caller's control around the library's build: `set(granted)` just before
// it and `set(-1)` after it, whatever the build's end. The command line's test
// build passes the memory manager's fail-after control here; the core itself
// knows no memory manager.
struct build_hook {
    void (*set)(long);
    long granted;
};

// Owns the site types handed to the library and the VorkelPl_arch built from
// them. Not copyable: the library's object points into the site list.
class grid_build {
public:
    // Builds at once. The library's diagnostics go to `diagnostics_to` as it
    // writes them and are kept in diagnostics(). An overlap is a result
    // (overlap_found()); an array the library cannot hold, memory not
    // obtained, or any other failure of the build throws input_error (the
    // architecture) or limit_error (memory).
    grid_build(arch_description description, build_flags flags, std::streambuf* diagnostics_to,
               std::optional<build_hook> around_build = std::nullopt);
    grid_build(const grid_build&) = delete;
    grid_build& operator=(const grid_build&) = delete;

    const arch_description& description() const { return description_; }
    const VorkelPl_arch& arch() const { return arch_; }
    const std::optional<overlap>& overlap_found() const { return overlap_; }
    const std::string& diagnostics() const { return diagnostics_; }

    // The grid as built, valid while this lives.
    built_grid view() const
    {
        return built_grid(description_, flags_, arch_, sites_.data(), sites_.data(), sites_.size(), overlap_,
                          diagnostics_);
    }

private:
    std::string refused_array() const;

    arch_description description_;
    build_flags flags_;
    std::vector<site> sites_;
    VorkelPl_arch arch_;
    std::optional<overlap> overlap_;
    std::string diagnostics_;
};

} // namespace vorkel::inspector
