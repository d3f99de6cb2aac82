# Cross-builds the Windows x86_64 DLLs with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORKEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(VORKEL_WINE_ARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
