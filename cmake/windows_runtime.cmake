# Windows builds: every program and DLL of the build goes to one bin folder,
# and the compiler's runtime DLLs (libgcc and libstdc++, linked shared so that
# a throw crosses module boundaries and all modules share one std::cout) are
# copied there and installed beside the library, with libwinpthread, which
# the posix thread model of the compiler needs.
if(PROJECT_IS_TOP_LEVEL AND NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()

set(VORKEL_RUNTIME_DLLS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The compiler answers the bare name for a file it does not have.
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
      get_filename_component(path "${path}" REALPATH)
      list(APPEND VORKEL_RUNTIME_DLLS "${path}")
    endif()
  endforeach()
endif()

if(VORKEL_RUNTIME_DLLS AND CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  file(COPY ${VORKEL_RUNTIME_DLLS} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endif()
if(VORKEL_RUNTIME_DLLS AND VORKEL_INSTALL)
  install(FILES ${VORKEL_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
