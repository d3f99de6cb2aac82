// A host program's allocation workloads, built twice: once plain, on the
// platform's allocator, and once linked with the library, whose bound global
// operators send every allocation of the process to the memory manager.
// `vorkel_bench` runs the two in turns (host/...); each run prints
//   seconds=<workload time> peak_kb=<peak resident memory>
//
// Usage: vorkel_alloc_host_{plain,bound} mixed|cross|live|json THREADS SCALE
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#if defined(VORKEL_ALLOC_HOST_JSON)
#  include <nlohmann/json.hpp>
#endif
#if defined(VORKEL_ALLOC_HOST_BOUND)
#  include <shw32.h>
#endif

namespace {

struct xorshift {
    std::uint64_t s;
    std::uint64_t operator()()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// 8 B to 4 KiB, log-uniform: as many blocks of 8 to 16 bytes as of 2 to 4 KiB.
std::size_t mixed_size(xorshift& rng)
{
    const std::uint64_t r = rng();
    const std::size_t base = std::size_t{8} << (r % 9);
    return base + static_cast<std::size_t>((r >> 8) % base);
}

// What a container does: plain new, sized delete.
void* take(std::size_t bytes)
{
    auto* p = static_cast<unsigned char*>(::operator new(bytes));
    p[0] = 1; // touched, as a real object would be
    return p;
}
void give(void* p, std::size_t bytes) { ::operator delete(p, bytes); }

// Each thread replaces random blocks of a working set of its own, 65536
// blocks of about 700 bytes on average (45 MB).
void mixed(int threads, double scale)
{
    const auto ops = static_cast<std::size_t>(6e6 * scale);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([ops, t] {
            constexpr std::size_t slots = 65536;
            std::vector<void*> block(slots, nullptr);
            std::vector<std::size_t> size(slots, 0);
            xorshift rng{0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(t + 1)};
            for (std::size_t i = 0; i < ops; ++i) {
                const std::size_t k = rng() % slots;
                if (block[k] != nullptr)
                    give(block[k], size[k]);
                size[k] = mixed_size(rng);
                block[k] = take(size[k]);
            }
            for (std::size_t k = 0; k < slots; ++k)
                if (block[k] != nullptr)
                    give(block[k], size[k]);
        });
    for (std::thread& w : workers)
        w.join();
}

// A queue of blocks from one thread to another.
struct ring {
    static constexpr std::size_t slots = 4096;
    std::atomic<void*> slot[slots] = {};
    std::size_t size[slots] = {};
};

// Pairs of threads: one allocates, the other releases, through a ring.
void cross(int threads, double scale)
{
    const auto ops = static_cast<std::size_t>(4e6 * scale);
    const int pairs = threads < 2 ? 1 : threads / 2;
    std::vector<ring> rings(static_cast<std::size_t>(pairs));
    std::vector<std::thread> workers;
    for (int p = 0; p < pairs; ++p) {
        ring& r = rings[static_cast<std::size_t>(p)];
        workers.emplace_back([&r, ops, p] {
            xorshift rng{0xD1B54A32D192ED03ull * static_cast<std::uint64_t>(p + 1)};
            for (std::size_t i = 0; i < ops; ++i) {
                std::atomic<void*>& s = r.slot[i % ring::slots];
                while (s.load(std::memory_order_acquire) != nullptr)
                    std::this_thread::yield();
                r.size[i % ring::slots] = mixed_size(rng);
                s.store(take(r.size[i % ring::slots]), std::memory_order_release);
            }
        });
        workers.emplace_back([&r, ops] {
            for (std::size_t i = 0; i < ops; ++i) {
                std::atomic<void*>& s = r.slot[i % ring::slots];
                void* block;
                while ((block = s.load(std::memory_order_acquire)) == nullptr)
                    std::this_thread::yield();
                give(block, r.size[i % ring::slots]);
                s.store(nullptr, std::memory_order_release);
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
}

// Ten million small blocks alive at once, then released.
void live(int, double scale)
{
    std::vector<void*> blocks(static_cast<std::size_t>(1e7 * scale));
    for (void*& b : blocks)
        b = take(32);
    for (void* b : blocks)
        give(b, 32);
}

#if defined(VORKEL_ALLOC_HOST_JSON)
// Parsing a JSON document: many small strings, objects and arrays.
std::string document(double scale)
{
    std::string text = "[";
    const auto records = static_cast<std::size_t>(4e5 * scale);
    for (std::size_t i = 0; i < records; ++i) {
        text += i == 0 ? "" : ",";
        text += "{\"name\":\"site" + std::to_string(i) + "\",\"locs\":[[" + std::to_string(i % 977) + "," +
                std::to_string(i % 331) +
                ",1,1,4,4]],\"tags\":[\"core\",\"io\"],\"weight\":" + std::to_string(static_cast<double>(i) / 7) + "}";
    }
    return text + "]";
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s mixed|cross|live|json THREADS SCALE\n", argv[0]);
        return 2;
    }
    const std::string workload = argv[1];
    const int threads = std::atoi(argv[2]);
    const double scale = std::atof(argv[3]);
#if defined(VORKEL_ALLOC_HOST_BOUND)
    // The bound build must really be bound: a new must reach the manager.
    const long before = Shw32LiveBlocks();
    int* volatile probe = new int(1);
    const bool bound = Shw32LiveBlocks() == before + 1;
    delete probe;
    if (!bound) {
        std::fprintf(stderr, "%s: global new does not reach the memory manager\n", argv[0]);
        return 3;
    }
#endif

    std::string text;
#if defined(VORKEL_ALLOC_HOST_JSON)
    if (workload == "json")
        text = document(scale);
#endif
    const auto start = std::chrono::steady_clock::now();
    if (workload == "mixed")
        mixed(threads, scale);
    else if (workload == "cross")
        cross(threads, scale);
    else if (workload == "live")
        live(threads, scale);
#if defined(VORKEL_ALLOC_HOST_JSON)
    else if (workload == "json") {
        const auto parsed = nlohmann::json::parse(text);
        if (!parsed.is_array())
            return 1;
    }
#endif
    else {
        std::fprintf(stderr, "%s: unknown workload %s\n", argv[0], workload.c_str());
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds=%.6f peak_kb=%ld\n", seconds, usage.ru_maxrss);
    return 0;
}
