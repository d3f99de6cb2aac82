# Cross-builds the Windows i686 DLLs with Debian's MinGW-w64 (g++-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VORKEL_MINGW_TRIPLET i686-w64-mingw32)
set(VORKEL_WINE_ARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
