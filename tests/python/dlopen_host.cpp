// A C++ host that loads libvorkel.so as a plugin loader does, with
// dlopen(RTLD_NOW | RTLD_LOCAL) after its C++ runtime is up, and builds, cuts
// and releases a grid through the members it looks up by name.
//
// What it shows: the library's exported new and delete do not serve such a
// host, nor the library itself. The host's C++ runtime stands in the global
// scope, which the dynamic linker searches before the plugin's own, so every
// new and delete of the library binds to the runtime's, as the host's do. The
// memory manager hands out no block (its live count stays 0 throughout), and
// a list the host filled and the library regrows and frees stays on one
// allocator. Exit 0 when all of that holds.
#include <vorkel/pl_arch.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

int failures = 0;

void expect(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

template <typename F>
F symbol(void* lib, const char* name)
{
    void* p = dlsym(lib, name);
    if (p == nullptr) {
        std::printf("missing symbol %s: %s\n", name, dlerror());
        std::exit(2);
    }
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: %s LIBVORKEL LIBSHW32\n", argv[0]);
        return 2;
    }
    // The host's own blocks, from before the plugin arrives.
    std::vector<siteLoc> io{{0, 0, 1, 1, 4, 4}};
    std::vector<siteLoc> pads{{1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1}};

    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::printf("dlopen %s: %s\n", argv[1], dlerror());
        return 2;
    }
    void* manager = dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD);
    expect(manager != nullptr, "the memory manager came in with the library");
    if (manager == nullptr)
        return 1;
    auto live_blocks = symbol<long (*)()>(manager, "Shw32LiveBlocks");
    auto expand = symbol<void (*)(VorkelPl_arch*, bool, bool, bool)>(lib, "_ZN13VorkelPl_arch14expandSiteLocsEbbb");
    auto contract = symbol<void (*)(VorkelPl_arch*)>(lib, "_ZN13VorkelPl_arch16contractSiteLocsEv");
    auto remove_site = symbol<void (*)(VorkelPl_arch*, std::vector<siteLoc>&, int, int)>(
        lib, "_ZN13VorkelPl_arch10removeSiteERSt6vectorI7siteLocSaIS1_EEii");

    const long before = live_blocks();
    {
        site regular{"RegularIO", io};
        site global{"GlobalIO", pads};
        // The destructor lives in the library; the host releases through
        // contractSiteLocs and destroys only its own member.
        alignas(VorkelPl_arch) unsigned char storage[sizeof(VorkelPl_arch)];
        auto* arch = new (storage) VorkelPl_arch;
        arch->sites = {&regular, &global};
        expand(arch, false, false, false);
        expect(arch->plmtMatrix != nullptr && arch->maxTileX == 3 && arch->maxTileY == 3, "the grid is built");
        expect(regular.locs.size() > 1, "the cut regrew the host's list");
        expect(live_blocks() == before, "no block came from the memory manager while the grid is held");
        remove_site(arch, regular.locs, 3, 3);
        contract(arch);
        expect(arch->plmtMatrix == nullptr, "the grid is released");
        arch->sites.~vector();
    }
    expect(live_blocks() == before, "no block of the memory manager is live at the end");
    std::printf(
        "%s: the library's new and delete bound to the host's C++ runtime; the memory manager gave %ld blocks\n",
        failures == 0 ? "ok" : "FAILED", live_blocks() - before);
    return failures == 0 ? 0 : 1;
}
