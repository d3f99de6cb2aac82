cmake_minimum_required(VERSION 3.25)
# The library exports the members of VorkelPl_arch (the private ones
# included) and the module functions under plain names, and nothing else but,
# on ELF systems, the load handler and the global allocation forms that bind
# the whole process to the memory manager. A DLL keeps its binding and its
# load handler to itself.
#   -DNM=... -DLIBRARY=...                  ELF: nm -D
#   -DOBJDUMP=... -DCXXFILT=... -DLIBRARY=  DLL: the export table of objdump -p
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} COMMAND ${CXXFILT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  set(plain VorkelInit VorkelExit VorkelInitLibraries VorkelGetVersionInfo VorkelGetModuleHandle)
else()
  execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
  set(plain VorkelInit VorkelExit VorkelInitLibraries VorkelGetVersionInfo VorkelGetModuleHandle DllMain)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the exports failed: ${err}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(names "")
set(in_table FALSE)
foreach(line IN LISTS lines)
  if(OBJDUMP)
    # The name table follows its heading and ends at the first blank line.
    if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
      set(in_table TRUE)
    elseif(in_table AND line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(in_table AND line STREQUAL "")
      set(in_table FALSE)
    endif()
  elseif(line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.+)$" AND NOT CMAKE_MATCH_1 STREQUAL "A") # A: version nodes
    list(APPEND names "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT names)
  message(FATAL_ERROR "no exports found in ${LIBRARY}:\n${listing}")
endif()

set(members "")
set(plain_found "")
foreach(name IN LISTS names)
  if(name MATCHES "^VorkelPl_arch::([A-Za-z0-9_~]+)\\(")
    list(APPEND members ${CMAKE_MATCH_1})
  elseif(name IN_LIST plain)
    list(APPEND plain_found ${name})
  elseif(NOT OBJDUMP AND name MATCHES "^operator (new|delete)(\\[\\])?\\(")
    # the process-wide binding
  else()
    message(SEND_ERROR "unexpected export: ${name}")
  endif()
endforeach()
foreach(member expandSiteLocs contractSiteLocs clrPlmtMatrix getXY2TileXY getY2TileY setSiteForTile
               removeSite removeOverlapFromSites removeOverlapFromIOSites removeOverlappingSites ~VorkelPl_arch)
  if(NOT member IN_LIST members)
    message(SEND_ERROR "member not exported: ${member}")
  endif()
endforeach()
foreach(name IN LISTS plain)
  if(NOT name IN_LIST plain_found)
    message(SEND_ERROR "not exported under its plain name: ${name}")
  endif()
endforeach()
message(STATUS "exports checked: ${plain_found};${members}")
