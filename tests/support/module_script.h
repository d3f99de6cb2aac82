// Test support for the module frame: the build stamp the module registers at
// its start, the constant version record, and a scripted walk through the
// start count. The linked tests and the Windows loader test run the same walk,
// each against its own view of the five module functions.
#pragma once

#include <vorkel/module.h>
#include <zept_base.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "build_stamp.h"

namespace vorkel::test {

// The module functions as a host reaches them: linked, or found by name.
struct module_functions {
    std::int32_t (*init)(HINSTANCE);
    void (*exit)();
    std::int32_t (*init_libraries)();
    VorkelVersionInfo (*version)();
    HINSTANCE (*handle)();
};

// The ten setter calls of one registration, in order.
inline std::vector<std::string> one_stamp()
{
    using namespace vorkel::detail;
    return {"ZeptSetBuildProgram=vorkel",
            std::string("ZeptSetBuildView=") + build_view,
            std::string("ZeptSetBuildYear=") + build_year,
            "ZeptSetMajorNumber=" + std::to_string(version_major),
            "ZeptSetMinorNumber=" + std::to_string(version_minor),
            "ZeptSetPatchNumber=" + std::to_string(version_patch),
            "ZeptSetCaptureNumber=0",
            "ZeptSetBuildNumber=0",
            std::string("ZeptSetExternalReleaseName=") + release_name,
            std::string("ZeptSetExternalReleaseNameAndNumber=") + release_name};
}

// The base library's log from entry `first` on.
inline std::vector<std::string> stamp_calls_since(int first)
{
    std::vector<std::string> calls;
    for (int i = first; i < ZeptStampCallCount(); ++i)
        calls.emplace_back(ZeptStampCall(i));
    return calls;
}

inline std::vector<std::string> stamps(int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i)
        for (std::string& call : one_stamp())
            all.push_back(std::move(call));
    return all;
}

// The start count is exactly 1 when one stop and one start register the stamp
// again. The probe leaves the count and the handle as it found them.
inline bool started_exactly_once(const module_functions& m)
{
    const int mark = ZeptStampCallCount();
    m.exit();
    m.init(m.handle());
    return stamp_calls_since(mark) == stamps(1);
}

// The record's content, read through a structured binding as a caller would.
inline void expect_constant_version(const VorkelVersionInfo& info)
{
    const auto [name, description, revision, w1, w2, w3, w4, w5] = info;
    EXPECT_STREQ(name, "vorkel");
    EXPECT_STREQ(description, "");
    EXPECT_STREQ(revision, "0");
    // The same two texts read as 16-bit texts.
    char16_t wide[2];
    std::memcpy(wide, description, sizeof(char16_t));
    EXPECT_EQ(wide[0], u'\0');
    std::memcpy(wide, revision, 2 * sizeof(char16_t));
    EXPECT_EQ(wide[0], u'0');
    EXPECT_EQ(wide[1], u'\0');
    for (const std::int32_t word : {w1, w2, w3, w4, w5})
        EXPECT_EQ(word, 0);
}

inline bool same_record(const VorkelVersionInfo& a, const VorkelVersionInfo& b)
{
    return a.moduleName == b.moduleName && a.description == b.description && a.revision == b.revision &&
           a.reserved1 == b.reserved1 && a.reserved2 == b.reserved2 && a.reserved3 == b.reserved3 &&
           a.reserved4 == b.reserved4 && a.reserved5 == b.reserved5;
}

enum class handle_choice { own, first_other, second_other };

struct start_step {
    const char* what;
    bool start;          // VorkelInit with `give`, else VorkelExit
    handle_choice give;  // for a start
    bool registers;      // the step registers the stamp again
    handle_choice after; // VorkelGetModuleHandle after the step
};

// From the start made at load (count 1) through a second start, stops down to
// -1 and back, to two fresh registrations; it ends where it began.
constexpr start_step start_script[] = {
    {"a start while started takes the new handle only", true, handle_choice::first_other, false,
     handle_choice::first_other},
    {"a stop back to the start made at load", false, handle_choice::own, false, handle_choice::first_other},
    {"a stop to 0 keeps the handle", false, handle_choice::own, false, handle_choice::first_other},
    {"a stop below 0", false, handle_choice::own, false, handle_choice::first_other},
    {"a start from -1 reaches 0 and registers nothing", true, handle_choice::second_other, false,
     handle_choice::second_other},
    {"a start from 0 registers the stamp again", true, handle_choice::own, true, handle_choice::own},
    {"a start while started", true, handle_choice::own, false, handle_choice::own},
    {"a stop", false, handle_choice::own, false, handle_choice::own},
    {"a stop to 0", false, handle_choice::own, false, handle_choice::own},
    {"the next start from 0 registers it once more", true, handle_choice::own, true, handle_choice::own},
};

// Walks the script on a module started once, whose handle is `own`. After
// every step the dependent libraries initialise and the version record is the
// one seen before the walk.
inline void run_start_script(const module_functions& m, HINSTANCE own)
{
    ASSERT_TRUE(started_exactly_once(m)) << "the walk starts from the start made at load";
    const VorkelVersionInfo record = m.version();
    expect_constant_version(record);
    auto handle_of = [own](handle_choice c) {
        switch (c) {
        case handle_choice::first_other:
            return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x10000));
        case handle_choice::second_other:
            return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x20000));
        default:
            return own;
        }
    };
    for (const start_step& step : start_script) {
        SCOPED_TRACE(step.what);
        const int mark = ZeptStampCallCount();
        if (step.start)
            EXPECT_EQ(m.init(handle_of(step.give)), 0);
        else
            m.exit();
        EXPECT_EQ(stamp_calls_since(mark), stamps(step.registers ? 1 : 0));
        EXPECT_EQ(m.handle(), handle_of(step.after));
        EXPECT_EQ(m.init_libraries(), 0);
        EXPECT_TRUE(same_record(m.version(), record));
    }
    EXPECT_TRUE(started_exactly_once(m)) << "the walk ends where it began";
}

} // namespace vorkel::test
