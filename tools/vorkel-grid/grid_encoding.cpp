// Series of a coordinate table, folded as the table is read: runs of
// coordinates on one line are formed, and each finished run either continues
// the open series (it is the next run of the next copy) or joins a short list
// of pending runs, where the latest runs are checked for a group that was
// just laid down twice. Runs that belong to no repetition become series of
// one copy.
#include "grid_encoding.h"

#include <deque>

namespace vorkel::inspector {
namespace {

bool moved_equal(const line_run& later, const line_run& earlier, std::int64_t step, std::int64_t lines)
{
    return later.count == earlier.count && later.first == earlier.first + step && later.line == earlier.line + lines;
}

class folder {
public:
    void add(const line_run& r)
    {
        if (open_.repeat > 1) {
            const line_run& g = open_.group[matched_];
            const std::int64_t q = open_.repeat;
            if (moved_equal(r, g, q * open_.step, q * open_.lines)) {
                if (++matched_ == open_.group.size()) {
                    ++open_.repeat;
                    matched_ = 0;
                }
                return;
            }
            close_open();
        }
        pending_.push_back(r);
        if (!find_repetition() && pending_.size() > 2 * longest_group) {
            literal(pending_.front());
            pending_.pop_front();
        }
    }

    std::vector<run_series> finish()
    {
        if (open_.repeat > 1)
            close_open();
        for (const line_run& r : pending_)
            literal(r);
        pending_.clear();
        return std::move(done_);
    }

private:
    // The runs of the open series' unfinished copy are pending again.
    void close_open()
    {
        const std::int64_t q = open_.repeat;
        std::deque<line_run> partial;
        for (std::size_t i = 0; i < matched_; ++i) {
            const line_run& g = open_.group[i];
            partial.push_back({static_cast<std::int32_t>(g.first + q * open_.step),
                               static_cast<std::int32_t>(g.line + q * open_.lines), g.count});
        }
        done_.push_back(std::move(open_));
        open_ = run_series{};
        matched_ = 0;
        pending_ = std::move(partial);
    }

    // The last k pending runs as a copy of the k before them, for the
    // smallest k that fits; the runs before those become literal.
    bool find_repetition()
    {
        const std::size_t n = pending_.size();
        for (std::size_t k = 1; k <= longest_group && 2 * k <= n; ++k) {
            const line_run& a = pending_[n - 2 * k];
            const line_run& b = pending_[n - k];
            const std::int64_t step = std::int64_t{b.first} - a.first;
            const std::int64_t lines = std::int64_t{b.line} - a.line;
            // Copies keep to lines of their own, so a line's coordinates lie in one copy.
            if (b.line <= pending_[n - k - 1].line)
                continue;
            bool same = true;
            for (std::size_t i = 0; same && i < k; ++i)
                same = moved_equal(pending_[n - k + i], pending_[n - 2 * k + i], step, lines);
            if (!same)
                continue;
            for (std::size_t i = 0; i + 2 * k < n; ++i)
                literal(pending_[i]);
            open_.group.assign(pending_.begin() + static_cast<std::ptrdiff_t>(n - 2 * k),
                               pending_.begin() + static_cast<std::ptrdiff_t>(n - k));
            open_.repeat = 2;
            open_.step = step;
            open_.lines = lines;
            matched_ = 0;
            pending_.clear();
            return true;
        }
        return false;
    }

    // Runs of no repetition gather into one series of one copy.
    void literal(const line_run& r)
    {
        if (done_.empty() || done_.back().repeat != 1)
            done_.push_back(run_series{});
        done_.back().group.push_back(r);
    }

    std::vector<run_series> done_;
    run_series open_;
    std::size_t matched_ = 0;
    std::deque<line_run> pending_;
};

} // namespace

std::vector<run_series> table_series(const std::int32_t* table, std::int32_t highest)
{
    folder f;
    if (table == nullptr)
        return f.finish();
    line_run run{0, -1, 0};
    for (std::int32_t c = 0; c <= highest; ++c) {
        const std::int32_t line = table[c];
        if (line < 0)
            continue;
        if (run.count > 0 && run.line == line && run.first + run.count == c) {
            ++run.count;
            continue;
        }
        if (run.count > 0)
            f.add(run);
        run = {c, line, 1};
    }
    if (run.count > 0)
        f.add(run);
    return f.finish();
}

} // namespace vorkel::inspector
