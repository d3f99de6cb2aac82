// The module frame: the start count and module handle, the build stamp given
// to the base library at the first start, the constant version record, and
// the load and unload handler. Outside Windows the library's own ELF
// constructor and destructor stand in for the loader's notifications.
#include <vorkel/module.h>

#include <zept_base.h>

#include <cstdint>

#include "build_stamp.h"

#if !defined(_WIN32)
#  include <dlfcn.h>
#endif

namespace vorkel::detail {
namespace {

// The two process-wide values of the module. Plain variables: the loader
// serialises its notifications, and a host that starts and stops the module
// itself must not do so concurrently with them.
std::int32_t init_count = 0;
HINSTANCE module_handle = nullptr;

// The count has neither floor nor ceiling; past the ends of 32 bits it wraps
// as two's complement rather than overflow.
std::int32_t stepped(std::int32_t count, std::uint32_t step)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + step);
}

// The library depends on no library that needs initialising; the argument is
// always 0 and the answer is the status, 0 for success.
std::int32_t initDependentLibraries(std::int32_t /*flags*/) { return 0; }

void register_build_stamp()
{
    // The setters' answers are not examined: a failed registration must not
    // stop the module from loading.
    ZeptSetBuildProgram("vorkel");
    ZeptSetBuildView(build_view);
    ZeptSetBuildYear(build_year);
    ZeptSetMajorNumber(version_major);
    ZeptSetMinorNumber(version_minor);
    ZeptSetPatchNumber(version_patch);
    ZeptSetCaptureNumber(0);
    ZeptSetBuildNumber(0);
    ZeptSetExternalReleaseName(release_name);
    ZeptSetExternalReleaseNameAndNumber(release_name);
}

// The version record's second and third texts, padded with zero bytes so that
// they are also complete 16-bit texts, and aligned for that reading.
alignas(4) constexpr char empty_text[2] = {0, 0};
alignas(4) constexpr char zero_text[4] = {'0', 0, 0, 0};

} // namespace
} // namespace vorkel::detail

extern "C" {

std::int32_t VorkelInit(HINSTANCE instance)
{
    using namespace vorkel::detail;
    module_handle = instance;
    const std::int32_t previous = init_count;
    init_count = stepped(init_count, 1u);
    if (previous != 0)
        return 0;
    if (initDependentLibraries(0) != 0)
        return 1;
    register_build_stamp();
    return 0;
}

void VorkelExit()
{
    using namespace vorkel::detail;
    init_count = stepped(init_count, ~0u);
}

std::int32_t VorkelInitLibraries() { return vorkel::detail::initDependentLibraries(0) != 0 ? 1 : 0; }

VorkelVersionInfo VorkelGetVersionInfo()
{
    using namespace vorkel::detail;
    return VorkelVersionInfo{"vorkel", empty_text, zero_text, 0, 0, 0, 0, 0};
}

HINSTANCE VorkelGetModuleHandle() { return vorkel::detail::module_handle; }

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
#else
int DllMain(HINSTANCE instance, std::uint32_t reason, void* /*reserved*/)
#endif
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return VorkelInit(instance) != 0 ? 0 : 1;
    case DLL_PROCESS_DETACH:
        VorkelExit();
        return 1;
    default:
        return 1;
    }
}
}

#if !defined(_WIN32)
namespace vorkel::detail {
namespace {

// The instance handle of an ELF library is its load base address, the same
// thing an HINSTANCE is on Windows.
HINSTANCE own_instance()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&own_instance), &info) == 0)
        return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

// The ELF loader cannot be refused the way the Windows loader can, so the
// handler's answer at load has nowhere to go; with no dependent libraries to
// initialise it is always 1.
__attribute__((constructor)) void on_load() { DllMain(own_instance(), DLL_PROCESS_ATTACH, nullptr); }
__attribute__((destructor)) void on_unload() { DllMain(own_instance(), DLL_PROCESS_DETACH, nullptr); }

} // namespace
} // namespace vorkel::detail
#endif
