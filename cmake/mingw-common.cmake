# The part of the MinGW-w64 toolchain files that both targets share. The
# including file sets VORKEL_MINGW_TRIPLET and VORKEL_WINE_ARCH first.
set(CMAKE_SYSTEM_NAME Windows)

# Debian installs each compiler in two thread models. The posix one has
# std::mutex, which GoogleTest needs; its programs need libwinpthread-1.dll.
find_program(VORKEL_MINGW_CXX NAMES ${VORKEL_MINGW_TRIPLET}-g++-posix ${VORKEL_MINGW_TRIPLET}-g++ REQUIRED)
find_program(VORKEL_MINGW_CC NAMES ${VORKEL_MINGW_TRIPLET}-gcc-posix ${VORKEL_MINGW_TRIPLET}-gcc)
find_program(VORKEL_MINGW_RC NAMES ${VORKEL_MINGW_TRIPLET}-windres)
set(CMAKE_CXX_COMPILER ${VORKEL_MINGW_CXX})
if(VORKEL_MINGW_CC)
  set(CMAKE_C_COMPILER ${VORKEL_MINGW_CC})
endif()
if(VORKEL_MINGW_RC)
  set(CMAKE_RC_COMPILER ${VORKEL_MINGW_RC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${VORKEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc and libstdc++ shared: the i686 target unwinds with DWARF-2 tables,
# and with a static libgcc a throw from a DLL is not caught in its host. Shared
# on both targets, so that every module also uses the one std::cout.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-shared-libgcc")

# Test programs run under Wine, in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_CURRENT_LIST_DIR}/wine-run ${VORKEL_WINE_ARCH} ${CMAKE_BINARY_DIR}/wineprefix)
