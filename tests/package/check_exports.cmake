cmake_minimum_required(VERSION 3.25)
# The shared library exports the members of VorkelPl_arch (the private ones
# included) and the global allocation forms that bind to the memory manager,
# and nothing else.
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed: ${err}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.+)$")
    continue()
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(name "${CMAKE_MATCH_2}")
  if(kind STREQUAL "A")
    continue() # version nodes
  endif()
  if(name MATCHES "^VorkelPl_arch::([A-Za-z0-9_~]+)\\(")
    list(APPEND found ${CMAKE_MATCH_1})
  elseif(NOT name MATCHES "^operator (new|delete)(\\[\\])?\\(")
    message(SEND_ERROR "unexpected export: ${name}")
  endif()
endforeach()
foreach(member expandSiteLocs contractSiteLocs clrPlmtMatrix getXY2TileXY getY2TileY setSiteForTile
               removeSite removeOverlapFromSites removeOverlapFromIOSites removeOverlappingSites ~VorkelPl_arch)
  if(NOT member IN_LIST found)
    message(SEND_ERROR "member not exported: ${member}")
  endif()
endforeach()
message(STATUS "exports checked: ${found}")
