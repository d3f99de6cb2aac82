// The module frame of the library: the load and unload handler, the five
// exported functions that start and stop the module and report its version
// record and module handle, and the types they use.
#pragma once

#include <cstdint>

#include <vorkel/export.h>

#if defined(_WIN32)
#  include <windows.h>
#else
// An instance handle is the address at which the library was loaded. Outside
// Windows it is an opaque pointer of the same name, so that callers read alike.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

// The notification codes of the load and unload handler.
#  define DLL_PROCESS_DETACH 0
#  define DLL_PROCESS_ATTACH 1
#  define DLL_THREAD_ATTACH 2
#  define DLL_THREAD_DETACH 3
#endif

// The version record. It is constant: the module name "vorkel", an empty text,
// the text "0" and five zero words, whatever the module's start count. The
// second and third texts read the same as 8-bit and as 16-bit texts ("0" is
// stored as '0', 0, 0, 0 and the empty text as two zero bytes), so a caller
// may read them with either width. The texts belong to the library and stay
// valid while it is loaded.
struct VorkelVersionInfo {
    const char* moduleName;
    const char* description;
    const char* revision;
    std::int32_t reserved1;
    std::int32_t reserved2;
    std::int32_t reserved3;
    std::int32_t reserved4;
    std::int32_t reserved5;
};

extern "C" {

// Starts the module and stores `instance` as its handle (on every call). Only
// a call that finds the start count at exactly 0 initialises the dependent
// libraries and registers the build stamp with the base library; the count has
// no floor or ceiling. Answers 0 when started or already started, 1 when the
// dependent libraries failed to initialise.
VORKEL_API std::int32_t VorkelInit(HINSTANCE instance);
// Stops the module: the start count goes down by 1, also below 0. The handle
// and the registered stamp stay.
VORKEL_API void VorkelExit();
// Initialises the libraries the module depends on: 0 on success, 1 on
// failure. Touches neither the start count nor the handle; callable any time.
VORKEL_API std::int32_t VorkelInitLibraries();
// The constant version record.
VORKEL_API VorkelVersionInfo VorkelGetVersionInfo();
// The handle given to the latest VorkelInit; null before the first.
VORKEL_API HINSTANCE VorkelGetModuleHandle();
}

// The load and unload handler: the Windows loader calls it, and on other
// systems the library's own load-time constructor and unload-time destructor
// do, with the load base address as the instance handle. vorkel.dll does not
// export it. libvorkel.so does, as a plain C symbol, so that the test suite can
// drive the handler with every code; a Linux host never needs to call it, and
// a call with DLL_PROCESS_ATTACH or DLL_PROCESS_DETACH starts or stops the
// module like VorkelInit or VorkelExit. Process attach starts
// the module (and refuses the load with 0 if the start failed), process detach
// stops it, every other code does nothing; the answer is otherwise 1.
#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
extern "C" VORKEL_API int DllMain(HINSTANCE instance, std::uint32_t reason, void* reserved);
#endif
