// The memory manager's live-block count, compiled into this test from its
// source so that only the test's own counts reach it: per-thread tallies
// summed while their threads run, a thread's net count kept when it ends,
// tallies of ended threads taken up by new ones.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "live_count.h"

namespace vorkel::test {
namespace {

namespace count = shw32::detail;

void allocate(int n)
{
    for (int i = 0; i < n; ++i)
        count::count_allocated();
}
void release(int n)
{
    for (int i = 0; i < n; ++i)
        count::count_released();
}

// Threads that count, then wait until told to end.
class held_threads {
public:
    void start(int allocated, int released)
    {
        threads_.emplace_back([this, allocated, released] {
            allocate(allocated);
            release(released);
            std::unique_lock<std::mutex> lock(guard_);
            ++counted_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return end_; });
        });
    }
    void wait_until_counted()
    {
        std::unique_lock<std::mutex> lock(guard_);
        changed_.wait(lock, [this] { return counted_ == threads_.size(); });
    }
    void end()
    {
        {
            std::lock_guard<std::mutex> lock(guard_);
            end_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        counted_ = 0;
        end_ = false;
    }

private:
    std::vector<std::thread> threads_;
    std::mutex guard_;
    std::condition_variable changed_;
    std::size_t counted_ = 0;
    bool end_ = false;
};

// The tests run one after the other and leave the count where they found it;
// each one reads from the count as it finds it all the same.
TEST(LiveCount, TalliesOfRunningThreadsAreSummed)
{
    const long baseline = count::live_blocks();
    held_threads running;
    // Nets of +5, -3 (a thread releasing what others allocated) and 0.
    running.start(5, 0);
    running.start(0, 3);
    running.start(7, 7);
    running.wait_until_counted();
    EXPECT_EQ(count::live_blocks(), baseline + 2);
    allocate(4);
    EXPECT_EQ(count::live_blocks(), baseline + 6);
    running.end();
    EXPECT_EQ(count::live_blocks(), baseline + 6) << "the ended threads' nets are kept";
    release(6);
    EXPECT_EQ(count::live_blocks(), baseline);
}

TEST(LiveCount, AThreadsCountOutlivesItAndItsTallyIsTakenUp)
{
    const long baseline = count::live_blocks();
    for (int round = 1; round <= 20; ++round) {
        // Each round ends threads whose tallies the next round's threads take
        // up: a reused tally must start from nothing.
        held_threads round_threads;
        for (int t = 0; t < 4; ++t)
            round_threads.start(round + t, t);
        round_threads.wait_until_counted();
        const long during = count::live_blocks();
        round_threads.end();
        EXPECT_EQ(count::live_blocks(), during) << "round " << round;
    }
    // Rounds 1 to 20, four threads each: nets of round + t - t.
    const long expected = 4 * (20 * 21 / 2);
    EXPECT_EQ(count::live_blocks(), baseline + expected);
    std::thread([expected] { release(static_cast<int>(expected)); }).join();
    EXPECT_EQ(count::live_blocks(), baseline);
}

} // namespace
} // namespace vorkel::test
