// Series of a coordinate table, folded as the table is read: runs of
// coordinates on one line are formed, and each finished run either continues
// the open series (it is the next run of the next copy) or joins a short list
// of pending runs, where the latest runs are checked for a group that keeps
// repeating. Runs that belong to no repetition become series of one copy.
// Each run costs a few comparisons while a series is open, and
// `longest_group` short ones otherwise.
#include "report/grid_encoding.h"

#include <algorithm>
#include <array>
#include <deque>

namespace vorkel::inspector {
namespace {

bool moved_equal(const line_run& later, const line_run& earlier, std::int64_t step, std::int64_t lines)
{
    return later.count == earlier.count && later.first == earlier.first + step && later.line == earlier.line + lines;
}

// Runs that repeat with a group of k runs: for each k, how many of the
// latest pending runs lie as far from the run k before them as the run
// before did (a streak). A streak that spans a copy of the group and at
// least `least_streak` runs opens a series; shorter likenesses of a few
// neighbours (two adjacent columns within a longer pattern, the holes of a
// band, three multiples of 5 between those of 7) open none, so that they
// cannot hide the pattern's true group.
class series_folder {
    static constexpr std::size_t least_streak = 8;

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
        if (find_repetition())
            return;
        // The front of the pending runs can start no series any more.
        while (pending_.size() > 2 * longest_group + least_streak + 2) {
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
        streak_.fill(0);
    }

    // Updates the streaks for the newest pending run and opens a series
    // for the smallest group that has proven itself.
    bool find_repetition()
    {
        const std::size_t n = pending_.size() - 1; // the newest run
        for (std::size_t k = 1; k <= longest_group; ++k) {
            std::size_t& streak = streak_[k - 1];
            if (n < k + 1) {
                streak = 0;
                continue;
            }
            const line_run &now = pending_[n], &back = pending_[n - k];
            const line_run &before = pending_[n - 1], &before_back = pending_[n - 1 - k];
            const bool same = now.count == back.count &&
                              std::int64_t{now.first} - back.first == std::int64_t{before.first} - before_back.first &&
                              std::int64_t{now.line} - back.line == std::int64_t{before.line} - before_back.line;
            streak = same ? streak + 1 : 0;
            // The runs from n - streak - k on repeat with k runs.
            if (streak + 1 < std::max(k, least_streak) || streak + k > n)
                continue;
            const std::size_t from = n - streak - k;
            const line_run &first = pending_[from], &next = pending_[from + k];
            // Copies keep to lines of their own, so that a line's coordinates lie in one copy.
            if (next.line <= pending_[from + k - 1].line)
                continue;
            for (std::size_t i = 0; i < from; ++i)
                literal(pending_[i]);
            open_.group.assign(pending_.begin() + static_cast<std::ptrdiff_t>(from),
                               pending_.begin() + static_cast<std::ptrdiff_t>(from + k));
            open_.step = std::int64_t{next.first} - first.first;
            open_.lines = std::int64_t{next.line} - first.line;
            const std::size_t covered = n + 1 - from;
            open_.repeat = static_cast<std::int64_t>(covered / k);
            matched_ = covered % k;
            pending_.clear();
            streak_.fill(0);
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
    std::array<std::size_t, longest_group> streak_{};
};

} // namespace

std::vector<run_series> table_series(const std::int32_t* table, std::int32_t highest)
{
    series_folder f;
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
