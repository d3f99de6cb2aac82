// Runs a fuzz target over files or folders of files given on the command
// line, so that every target builds and replays its corpus without libFuzzer
// (and with MinGW). Outside the sanitizers the process gets the address-space
// cap a fuzz run has, so that an input asking for huge tables is refused as
// it is there, instead of taking the machine's memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#if !defined(_WIN32)
#  include <sys/resource.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

#if defined(__SANITIZE_ADDRESS__)
#  define VORKEL_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#    define VORKEL_REPLAY_SANITIZED 1
#  endif
#endif

// The fuzz runs' cap (-malloc_limit_mb=4096). AddressSanitizer reserves far
// more address space for itself and caps requests on its own
// (allocator_may_return_null), so it keeps its settings.
void cap_memory()
{
#if !defined(_WIN32) && !defined(VORKEL_REPLAY_SANITIZED)
    constexpr rlim_t cap = rlim_t{4096} << 20;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > cap)) {
        limit.rlim_cur = cap;
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
}

bool replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    cap_memory();
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given(argv[i]);
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(given)) {
            for (const auto& entry : std::filesystem::directory_iterator(given))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(given);
        }
        for (const auto& file : files) {
            if (!replay(file))
                return 2;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
