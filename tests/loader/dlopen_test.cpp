// Loading and unloading the shared library with dlopen and dlclose: the load
// registers the stamp and answers the load base as the module handle, the
// module functions are found under their plain names, and dlclose unloads it
// so that the next load starts afresh. The program links only the base
// library, whose log outlives the loads.
#include <vorkel/module.h>
#include <zept_base.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "module_script.h"

namespace vorkel::test {
namespace {

class DlopenedModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        mark_ = ZeptStampCallCount();
        library_ = dlopen(VORKEL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (library_ != nullptr)
            dlclose(library_);
    }

    template <typename F>
    F find(const char* name)
    {
        void* symbol = dlsym(library_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F>(symbol);
    }

    module_functions functions()
    {
        return {find<decltype(module_functions::init)>("VorkelInit"),
                find<decltype(module_functions::exit)>("VorkelExit"),
                find<decltype(module_functions::init_libraries)>("VorkelInitLibraries"),
                find<decltype(module_functions::version)>("VorkelGetVersionInfo"),
                find<decltype(module_functions::handle)>("VorkelGetModuleHandle")};
    }

    int mark_ = 0;
    void* library_ = nullptr;
};

TEST_F(DlopenedModule, RegistersTheStampAndAnswersItsLoadBase)
{
    EXPECT_EQ(stamp_calls_since(mark_), stamps(1));
    const module_functions m = functions();
    ASSERT_NE(m.handle, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(m.handle), &info), 0);
    EXPECT_EQ(m.handle(), static_cast<HINSTANCE>(info.dli_fbase));
    EXPECT_TRUE(started_exactly_once(m));
}

TEST_F(DlopenedModule, StartCountHasNoFloorOrCeiling)
{
    const module_functions m = functions();
    ASSERT_NE(m.handle, nullptr);
    run_start_script(m, m.handle());
}

TEST_F(DlopenedModule, DlcloseUnloadsAndTheNextLoadStartsAfresh)
{
    const module_functions m = functions();
    ASSERT_NE(m.init, nullptr);
    m.init(m.handle()); // a start of the host's own, beside the load's
    ASSERT_EQ(dlclose(library_), 0);
    library_ = nullptr;
    EXPECT_EQ(dlopen(VORKEL_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";

    const int mark = ZeptStampCallCount();
    library_ = dlopen(VORKEL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    EXPECT_EQ(stamp_calls_since(mark), stamps(1));
    EXPECT_TRUE(started_exactly_once(functions()));
}

} // namespace
} // namespace vorkel::test
