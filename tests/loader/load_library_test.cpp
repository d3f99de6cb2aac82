// vorkel.dll as the Windows loader handles it: LoadLibraryA registers the
// stamp during the load and hands the module its own HMODULE, the module
// functions are found under their plain names, thread notifications change
// nothing, and FreeLibrary unloads it so that the next load starts afresh.
// The program links only the base library, whose log outlives the loads.
#include <windows.h>

#include <vorkel/module.h>
#include <zept_base.h>

#include <gtest/gtest.h>

#include "module_script.h"

namespace vorkel::test {
namespace {

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        mark_ = ZeptStampCallCount();
        module_ = LoadLibraryA("vorkel.dll");
        ASSERT_NE(module_, nullptr) << "LoadLibraryA failed: " << GetLastError();
        m_ = {find<decltype(module_functions::init)>("VorkelInit"),
              find<decltype(module_functions::exit)>("VorkelExit"),
              find<decltype(module_functions::init_libraries)>("VorkelInitLibraries"),
              find<decltype(module_functions::version)>("VorkelGetVersionInfo"),
              find<decltype(module_functions::handle)>("VorkelGetModuleHandle")};
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
    }

    template <typename F>
    F find(const char* name)
    {
        FARPROC symbol = GetProcAddress(module_, name);
        EXPECT_NE(symbol, nullptr) << name << " is not exported under its plain name";
        // Through a generic function pointer, as GetProcAddress results are meant to be converted.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(symbol));
    }

    int mark_ = 0;
    HMODULE module_ = nullptr;
    module_functions m_{};
};

TEST_F(LoadedModule, RegistersTheStampWhileLoadingAndKnowsItsHandle)
{
    EXPECT_EQ(stamp_calls_since(mark_), stamps(1));
    EXPECT_EQ(m_.handle(), static_cast<HINSTANCE>(module_));
    EXPECT_TRUE(started_exactly_once(m_));
    expect_constant_version(m_.version());
    // The load handler stays the loader's business.
    EXPECT_EQ(GetProcAddress(module_, "DllMain"), nullptr);
}

TEST_F(LoadedModule, StartCountHasNoFloorOrCeiling) { run_start_script(m_, module_); }

DWORD WINAPI idle_thread(LPVOID) { return 0; }

TEST_F(LoadedModule, ThreadNotificationsChangeNothing)
{
    const int mark = ZeptStampCallCount();
    for (int i = 0; i < 3; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, &idle_thread, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_EQ(ZeptStampCallCount(), mark);
    EXPECT_EQ(m_.handle(), static_cast<HINSTANCE>(module_));
    EXPECT_TRUE(started_exactly_once(m_));
}

TEST_F(LoadedModule, FreeLibraryUnloadsAndTheNextLoadStartsAfresh)
{
    m_.init(reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x10000))); // a start of the host's own
    ASSERT_TRUE(FreeLibrary(module_));
    module_ = nullptr;
    EXPECT_EQ(GetModuleHandleA("vorkel.dll"), nullptr) << "still loaded";

    const int mark = ZeptStampCallCount();
    module_ = LoadLibraryA("vorkel.dll");
    ASSERT_NE(module_, nullptr);
    EXPECT_EQ(stamp_calls_since(mark), stamps(1));
    auto handle = find<decltype(module_functions::handle)>("VorkelGetModuleHandle");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle(), static_cast<HINSTANCE>(module_));
}

} // namespace
} // namespace vorkel::test
