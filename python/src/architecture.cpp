// The package's architecture object: owning the site types, running the
// library's members with their output captured, handing tables to views.
#include "architecture.h"

#include <new>
#include <utility>

#include "grid/library_text.h"

namespace vorkel::python {

architecture::architecture(std::string label, std::vector<site_input> sites) : label_(std::move(label))
{
    // The names and the site list are complete before the library sees a
    // pointer into either, and neither grows afterwards.
    names_.reserve(sites.size());
    for (site_input& s : sites) {
        names_.push_back(std::move(s.name));
        blocks_.push_back(s.block);
    }
    sites_.reserve(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i)
        sites_.push_back(site{names_[i].c_str(), std::move(sites[i].locs)});
    for (site& s : sites_)
        arch_.sites.push_back(&s);
}

architecture::~architecture() { retire_grid(); }

architecture::use::use(const architecture& a, kind k) : a_(a), k_(k)
{
    int seen = a_.users_.load(std::memory_order_relaxed);
    for (;;) {
        const bool free = k_ == writer ? seen == 0 : seen >= 0;
        if (!free)
            throw busy_error("this Architecture is in use by another thread; use one object from one thread at a "
                             "time, or one object per thread");
        const int next = k_ == writer ? -1 : seen + 1;
        if (a_.users_.compare_exchange_weak(seen, next, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
}

architecture::use::~use()
{
    if (k_ == writer)
        a_.users_.store(0, std::memory_order_release);
    else
        a_.users_.fetch_sub(1, std::memory_order_release);
}

// Moves the tables and the matrix into the generation's keeper, so that views
// of them stay valid, and leaves the object without a grid as
// contractSiteLocs does.
void architecture::retire_grid()
{
    built_ = false;
    overlap_.reset();
    if (current_) {
        VorkelPl_arch& k = current_->keeper;
        std::swap(k.xToTileX, arch_.xToTileX);
        std::swap(k.yToTileY, arch_.yToTileY);
        std::swap(k.plmtMatrix, arch_.plmtMatrix);
        current_.reset();
    }
    arch_.contractSiteLocs();
}

std::string architecture::build(const inspector::build_flags& flags)
{
    retire_grid();
    flags_ = flags;
    before_build_ = current();
    diagnostics_.clear();
    std::string output;
    int code = 0;
    bool failed = false;
    std::size_t message_at = 0;
    {
        inspector::library_text_capture capture(output);
        try {
            arch_.expandSiteLocs(flags.band_rows, flags.keep_empty_lines, flags.merge_first_columns);
        } catch (int thrown) {
            failed = true;
            code = thrown;
        } catch (const std::bad_alloc&) {
            failed = true;
            code = 1;
        }
        message_at = capture.last_message_at();
    }
    // What a failed build obtained stays held, as the library leaves it.
    if (arch_.xToTileX != nullptr || arch_.yToTileY != nullptr || arch_.plmtMatrix != nullptr)
        current_ = std::make_shared<grid_generation>();
    // An overlap leaves a grid to show, read off the matrix and the message
    // (the last the library wrote); any other failure none.
    const bool overlap_stop = failed && code == 0 && arch_.plmtMatrix != nullptr;
    if (!failed || overlap_stop) {
        as_built_ = sites_;
        diagnostics_ = output;
        built_ = true;
    }
    if (overlap_stop) {
        overlap_ =
            inspector::find_overlap(arch_, sites_.data(), as_built_.data(), sites_.size(), diagnostics_, message_at);
        library_failure f(code, std::move(output), true);
        f.overlap = overlap_;
        throw f;
    }
    if (failed)
        throw library_failure(code, std::move(output), arch_.plmtMatrix != nullptr);
    return output;
}

void architecture::release() { retire_grid(); }

void architecture::clear_placements() { arch_.clrPlmtMatrix(); }

std::string architecture::remove_site(std::size_t site_index, std::int32_t x, std::int32_t y)
{
    std::string output;
    try {
        inspector::library_text_capture capture(output);
        arch_.removeSite(sites_[site_index].locs, x, y);
    } catch (const std::bad_alloc&) {
        throw library_failure(1, std::move(output), arch_.plmtMatrix != nullptr);
    }
    return output;
}

bool architecture::cut_io(std::optional<std::size_t> site_index, std::string& output)
{
    try {
        inspector::library_text_capture capture(output);
        return arch_.removeOverlapFromIOSites(site_index ? &sites_[*site_index] : nullptr);
    } catch (const std::bad_alloc&) {
        throw library_failure(1, std::move(output), arch_.plmtMatrix != nullptr);
    }
}

std::optional<inspector::built_grid> architecture::built() const
{
    if (!built_)
        return std::nullopt;
    return inspector::built_grid(before_build_, flags_, arch_, sites_.data(), as_built_.data(), sites_.size(), overlap_,
                                 diagnostics_);
}

inspector::arch_description architecture::current() const
{
    inspector::arch_description d;
    d.path = label_;
    for (std::size_t i = 0; i < sites_.size(); ++i)
        d.sites.push_back({sites_[i].name, sites_[i].locs, blocks_[i]});
    return d;
}

} // namespace vorkel::python
