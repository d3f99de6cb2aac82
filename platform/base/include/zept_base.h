// Our stand-in for the toolchain's base library base.dll: the ten setters that
// receive a module's build stamp, and a read-back of the calls for tests.
#pragma once

#include <cstdint>

#include <zept_base_export.h>

extern "C" {

// Each setter appends one entry to the call log and answers 0. Texts are
// copied, so the caller's text need not outlive the call.
ZEPT_BASE_API int ZeptSetBuildProgram(const char* program);
ZEPT_BASE_API int ZeptSetBuildView(const char* view);
ZEPT_BASE_API int ZeptSetBuildYear(const char* year);
ZEPT_BASE_API int ZeptSetMajorNumber(std::int32_t major);
ZEPT_BASE_API int ZeptSetMinorNumber(std::int32_t minor);
ZEPT_BASE_API int ZeptSetPatchNumber(std::int32_t patch);
ZEPT_BASE_API int ZeptSetCaptureNumber(std::int32_t capture);
ZEPT_BASE_API int ZeptSetBuildNumber(std::int32_t build);
ZEPT_BASE_API int ZeptSetExternalReleaseName(const char* name);
ZEPT_BASE_API int ZeptSetExternalReleaseNameAndNumber(const char* nameAndNumber);

// Test read-back: the number of setter calls so far, process-wide, and the
// i-th of them (from 0) as "SetterName=value", the value as given or in
// decimal; null for an i outside 0..count-1. The texts stay valid while the
// library is loaded.
ZEPT_BASE_API int ZeptStampCallCount();
ZEPT_BASE_API const char* ZeptStampCall(int i);
}
