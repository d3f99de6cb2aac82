// Distinct architectures on distinct threads: each thread builds, looks up,
// clears, cuts and contracts its own objects under every flag setting while
// the others do the same and churn the memory manager, and must get exactly
// what one thread alone gets; and the messages of builds on several threads at
// once come out whole, on a synchronised and on an unsynchronised std::cout.
#include <shw32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#  include <io.h>
#  define VORKEL_DUP _dup
#  define VORKEL_DUP2 _dup2
#  define VORKEL_CLOSE _close
#  define VORKEL_FILENO _fileno
#else
#  include <unistd.h>
#  define VORKEL_DUP dup
#  define VORKEL_DUP2 dup2
#  define VORKEL_CLOSE close
#  define VORKEL_FILENO fileno
#endif

#include "arch_fixture.h"
#include "build_flags.h"

namespace vorkel::test {
namespace {

// A fabric of its own for each thread, w core columns by h rows. Rows lie 43
// apart and nothing stands at x = 1, so that banding rows and merging the
// first columns make no overlap:
//
//   RegularIO ring (even x at the bottom and top, x = 0 and w + 5 at the sides)
//   core at x 2 .. w + 1 | memoryDmux at x = w + 3 | GlobalMUX above the ring
//   GlobalIO on the ring's left side and bottom, cut out of it
struct fabric {
    fabric(int w, int h)
        : arch{{"core", {{2, 43, 1, 43, w, h}}},
               {"memoryDmux", {{w + 3, 43, 1, 86, 1, h / 2}}},
               {"RegularIO",
                {{0, 0, 2, 1, w / 2 + 3, 1}, {0, 43 * (h + 1), 2, 1, w / 2 + 3, 1}, {0, 43, w + 5, 43, 2, h}}},
               {"GlobalIO", {{0, 43, 1, 86, 1, h / 2}, {4, 0, 6, 1, w / 6, 1}}},
               {"GlobalMUX", {{2, 43 * (h + 2), 3, 1, w / 3, 1}}}}
    {
    }
    test_arch arch;
};

// What one build gives: bounds, top rows and the tile of every location.
struct build_result {
    std::int32_t max_tile_x, max_tile_y, core_top, memory_top;
    std::vector<coord_t> tiles;
    std::vector<int> holders; // index of the site type on the tile, -1 for none
    std::size_t cut_size;

    bool operator==(const build_result& o) const
    {
        return max_tile_x == o.max_tile_x && max_tile_y == o.max_tile_y && core_top == o.core_top &&
               memory_top == o.memory_top && tiles == o.tiles && holders == o.holders && cut_size == o.cut_size;
    }
};

build_result run(int w, int flag_bits)
{
    fabric f(w, w / 2);
    VorkelPl_arch& arch = f.arch.arch;
    build(arch, flags_from_bits(flag_bits));
    build_result o{arch.maxTileX, arch.maxTileY, arch.maxCoreTileY, arch.maxMemoryDmuxTileY, {}, {}, 0};
    for (const site* s : arch.sites)
        for (const siteLoc& a : s->locs)
            for (std::int32_t i = 0; i < a.xCount; ++i)
                for (std::int32_t j = 0; j < a.yCount; ++j) {
                    const coord_t tile = arch.getXY2TileXY({a.xStart + i * a.xStep, a.yStart + j * a.yStep});
                    o.tiles.push_back(tile);
                    const site* holder = arch.plmtMatrix[arch.plmtCellIndex(tile.x, tile.y)].siteType;
                    const auto at = std::find(arch.sites.begin(), arch.sites.end(), holder);
                    o.holders.push_back(at == arch.sites.end() ? -1 : static_cast<int>(at - arch.sites.begin()));
                }
    arch.clrPlmtMatrix();
    arch.contractSiteLocs();
    loc_list list{{0, 0, 1, 1, w, w}};
    for (int k = 0; k < w; k += 3)
        arch.removeSite(list, k, (k * 7) % w);
    o.cut_size = list.size();
    return o;
}

TEST(Threads, DistinctObjectsDoNotInterfere)
{
    constexpr int threads = 8;
    constexpr int rounds = 6;
    auto width = [](int t) { return 20 + 9 * t; };
    std::vector<std::vector<build_result>> alone(threads);
    for (int t = 0; t < threads; ++t)
        for (int bits = 0; bits < 8; ++bits)
            alone[t].push_back(run(width(t), bits));

    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    const long baseline = Shw32LiveBlocks();
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::vector<void*> churn;
            for (int r = 0; r < rounds; ++r)
                for (int bits = 0; bits < 8; ++bits) {
                    mismatches[t] += !(run(width(t), bits) == alone[t][bits]);
                    churn.push_back(Shw32Allocate(static_cast<std::size_t>(16 * (r + bits))));
                    if (churn.size() > 5) {
                        Shw32Release(churn.front());
                        churn.erase(churn.begin());
                    }
                }
            for (void* block : churn)
                Shw32Release(block);
        });
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    EXPECT_EQ(Shw32LiveBlocks(), baseline);
}

// The process's standard output (file descriptor 1, under the C library's
// stdout and std::cout alike) goes to a temporary file while this lives.
class stdout_to_file {
public:
    stdout_to_file() : file_(std::tmpfile())
    {
        std::cout.flush();
        std::fflush(stdout);
        if (file_ != nullptr) {
            saved_ = VORKEL_DUP(1);
            VORKEL_DUP2(VORKEL_FILENO(file_), 1);
        }
    }
    ~stdout_to_file() { finish(); }
    stdout_to_file(const stdout_to_file&) = delete;
    stdout_to_file& operator=(const stdout_to_file&) = delete;

    bool open() const { return file_ != nullptr; }
    // Puts standard output back and answers what reached the file.
    std::string finish()
    {
        std::string text;
        if (file_ == nullptr)
            return text;
        std::cout.flush();
        std::fflush(stdout);
        VORKEL_DUP2(saved_, 1);
        VORKEL_CLOSE(saved_);
        std::rewind(file_);
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;)
            text.append(chunk, n);
        std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

// A build that fails with a message of its own for each thread: an overlap of
// two site types named after the thread on even threads, a location array
// that starts left of x 0 on odd ones.
struct failing_build {
    explicit failing_build(int thread)
        : first("first" + std::to_string(thread)), second("second" + std::to_string(thread)), t(thread)
    {
    }
    // Builds and answers whether it threw the architecture-file error.
    bool run() const
    {
        test_arch a;
        if (t % 2 == 0) {
            a.add(first.c_str(), {{100 * t + 7, 3 * t + 1, 1, 1, 1, 1}});
            a.add(second.c_str(), {{100 * t + 7, 3 * t + 1, 1, 1, 1, 1}});
        } else {
            a.add(first.c_str(), {{-t, 40 + t, 1, 1, 2, 2}});
        }
        try {
            a.arch.expandSiteLocs();
        } catch (int code) {
            return code == 0;
        }
        return false;
    }
    std::string first, second;
    int t;
};

// Runs every thread's failing build `rounds` times, all threads at once,
// under the capture, and checks that what came out is each thread's message
// (as one build alone writes it) `rounds` times, whole, in some order.
void expect_whole_messages(const char* what)
{
    constexpr int threads = 8;
    constexpr int rounds = 300;
    std::vector<failing_build> builds;
    std::vector<std::string> alone;
    for (int t = 0; t < threads; ++t) {
        builds.emplace_back(t);
        stdout_capture out;
        builds.back().run();
        alone.push_back(out.text());
        ASSERT_FALSE(alone.back().empty()) << what;
    }

    std::vector<int> failed(threads, 0);
    stdout_to_file file;
    ASSERT_TRUE(file.open()) << what << ": no temporary file";
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int r = 0; r < rounds; ++r)
                    failed[t] += !builds[t].run();
            });
        for (std::thread& w : workers)
            w.join();
    }
    const std::string text = file.finish();

    std::vector<int> seen(threads, 0);
    std::size_t at = 0;
    while (at < text.size()) {
        int t = 0;
        while (t < threads && text.compare(at, alone[t].size(), alone[t]) != 0)
            ++t;
        if (t == threads) {
            ADD_FAILURE() << what << ": a message broken at byte " << at << ":\n"
                          << text.substr(at > 80 ? at - 80 : 0, 240);
            return;
        }
        ++seen[t];
        at += alone[t].size();
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failed[t], 0) << what << ", thread " << t;
        EXPECT_EQ(seen[t], rounds) << what << ", thread " << t;
    }
}

TEST(Threads, MessagesComeOutWholeOnSynchronisedStreams) { expect_whole_messages("std::cout synchronised with stdio"); }

// Last in this file: the standard streams cannot be synchronised again, and a
// Windows test program runs all its tests in one process.
TEST(Threads, MessagesComeOutWholeAndRaceFreeAfterSyncWithStdioFalse)
{
    std::ios::sync_with_stdio(false);
    expect_whole_messages("after std::ios::sync_with_stdio(false)");
}

} // namespace
} // namespace vorkel::test
