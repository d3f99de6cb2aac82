# The build stamp's header: the project's version and VORKEL_BUILD_YEAR, and
# the build-view text, which is the cache variable VORKEL_BUILD_VIEW when set,
# else the source revision (re-read at every configure), else "unknown".
# Writes the header build_stamp.h into the given folder.
set(VORKEL_BUILD_VIEW "" CACHE STRING "Build-view text registered with the build stamp; empty: the source revision")

function(vorkel_write_build_stamp template folder)
  set(view "${VORKEL_BUILD_VIEW}")
  if(view STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --short=12 HEAD
        RESULT_VARIABLE rc OUTPUT_VARIABLE view OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT rc EQUAL 0)
        set(view "")
      endif()
    endif()
    if(view STREQUAL "")
      set(view "unknown")
    endif()
  endif()
  # The text lands in a C++ string literal.
  string(REPLACE "\\" "\\\\" view "${view}")
  string(REPLACE "\"" "\\\"" view "${view}")
  set(VORKEL_BUILD_VIEW_TEXT "${view}")
  configure_file(${template} ${folder}/build_stamp.h @ONLY)
endfunction()
