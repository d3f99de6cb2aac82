// The module frame as a linked host sees it: the stamp registered while the
// library was loaded, its own handle, the start count and the version record.
#include <vorkel/module.h>
#include <zept_base.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "module_script.h"

#if !defined(_WIN32)
#  include <dlfcn.h>
#endif

namespace vorkel::test {
namespace {

const module_functions linked{&VorkelInit, &VorkelExit, &VorkelInitLibraries, &VorkelGetVersionInfo,
                              &VorkelGetModuleHandle};

// The library's instance handle as the platform reports it.
HINSTANCE own_instance()
{
#if defined(_WIN32)
    return GetModuleHandleA("vorkel.dll");
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&VorkelGetVersionInfo), &info) == 0 || info.dli_fname == nullptr ||
        std::strstr(info.dli_fname, "libvorkel") == nullptr) {
        ADD_FAILURE() << "VorkelGetVersionInfo is not found inside libvorkel";
        return nullptr;
    }
    return static_cast<HINSTANCE>(info.dli_fbase);
#endif
}

TEST(ModuleFrame, StartedWhileLoadingWithItsOwnHandle)
{
    // The log is append-only, so its first ten entries are the load's.
    ASSERT_GE(ZeptStampCallCount(), 10);
    std::vector<std::string> first;
    for (int i = 0; i < 10; ++i)
        first.emplace_back(ZeptStampCall(i));
    EXPECT_EQ(first, stamps(1));
    EXPECT_EQ(ZeptStampCall(-1), nullptr);
    EXPECT_EQ(ZeptStampCall(ZeptStampCallCount()), nullptr);
    EXPECT_NE(own_instance(), nullptr);
    EXPECT_EQ(VorkelGetModuleHandle(), own_instance());
    EXPECT_TRUE(started_exactly_once(linked));
}

TEST(ModuleFrame, StartCountHasNoFloorOrCeiling) { run_start_script(linked, own_instance()); }

TEST(ModuleFrame, VersionRecordIsConstantAndReadsInBothWidths) { expect_constant_version(VorkelGetVersionInfo()); }

#if !defined(_WIN32)
// On Windows the loader owns DllMain; here the library's constructor and
// destructor call it, and so can the test.
TEST(ModuleFrame, HandlerStartsOnAttachStopsOnDetachAndIgnoresTheRest)
{
    const HINSTANCE own = own_instance();
    const auto stranger = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x30000));
    for (const std::uint32_t code : {std::uint32_t{DLL_THREAD_ATTACH}, std::uint32_t{DLL_THREAD_DETACH}, 7u}) {
        SCOPED_TRACE(code);
        const int mark = ZeptStampCallCount();
        EXPECT_EQ(DllMain(stranger, code, nullptr), 1);
        EXPECT_EQ(ZeptStampCallCount(), mark);
        EXPECT_EQ(VorkelGetModuleHandle(), own);
        EXPECT_TRUE(started_exactly_once(linked));
    }
    // Detach takes back the start made at load, so the next attach registers.
    const int mark = ZeptStampCallCount();
    EXPECT_EQ(DllMain(stranger, DLL_PROCESS_DETACH, nullptr), 1);
    EXPECT_EQ(VorkelGetModuleHandle(), own);
    EXPECT_EQ(DllMain(own, DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(stamp_calls_since(mark), stamps(1));
    EXPECT_TRUE(started_exactly_once(linked));
}
#endif

} // namespace
} // namespace vorkel::test
