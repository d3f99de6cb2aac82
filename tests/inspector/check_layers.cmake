# The inspector's folders are stages: a file includes headers of its own
# folder and of the stages before it only, and nothing outside the command
# line includes the command line's headers. Run as
#   cmake -DSOURCE=<source dir> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(stages io read grid report draw compare)
set(faults "")
foreach(stage IN LISTS stages)
  file(GLOB_RECURSE files ${SOURCE}/inspector/${stage}/*.h ${SOURCE}/inspector/${stage}/*.cpp)
  list(FIND stages ${stage} rank)
  foreach(f IN LISTS files)
    file(STRINGS ${f} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      list(FIND stages ${target} target_rank)
      if(target_rank EQUAL -1 OR target_rank GREATER rank)
        string(APPEND faults "  ${f}: ${line} (${stage} may use only the stages before it)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# The command line's own headers.
file(GLOB tool_headers RELATIVE ${SOURCE}/tools/vorkel-grid ${SOURCE}/tools/vorkel-grid/*.h)
file(GLOB_RECURSE users ${SOURCE}/inspector/*.h ${SOURCE}/inspector/*.cpp ${SOURCE}/python/*.h ${SOURCE}/python/*.cpp
  ${SOURCE}/fuzz/*.h ${SOURCE}/fuzz/*.cpp ${SOURCE}/bench/*.h ${SOURCE}/bench/*.cpp)
foreach(f IN LISTS users)
  file(STRINGS ${f} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    foreach(h IN LISTS tool_headers)
      if(line MATCHES "^#include \"${h}\"")
        string(APPEND faults "  ${f}: ${line} (the command line's header)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes against the inspector's stages:\n${faults}")
endif()
