# Runs programs that link the library under an address-space limit a few MiB
# above what a plain C++ program of the same size needs, found here by
# bisection with prlimit, since that depends on the C library and the loader.
#
#   cmake -DPRLIMIT=<prlimit> -DPLAIN=<plain host> -DMARGIN_MIB=<n>
#         -DHOSTS=<program>[|<argument>...][;<program>...] -P small_address_space.cmake

function(runs_under limit_mib command result)
  math(EXPR bytes "${limit_mib} * 1048576")
  execute_process(COMMAND ${PRLIMIT} --as=${bytes} ${command}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(code EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
    set(last_failure "exit ${code}\n${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

# The smallest limit in MiB at which `command` runs.
function(floor_of command result)
  set(low 1)
  set(high 256)
  runs_under(${high} "${command}" ok)
  if(NOT ok)
    message(FATAL_ERROR "${command} does not run even under ${high} MiB: ${last_failure}")
  endif()
  while(1)
    math(EXPR span "${high} - ${low}")
    if(span LESS_EQUAL 1)
      break()
    endif()
    math(EXPR middle "(${low} + ${high}) / 2")
    runs_under(${middle} "${command}" ok)
    if(ok)
      set(high ${middle})
    else()
      set(low ${middle})
    endif()
  endwhile()
  set(${result} ${high} PARENT_SCOPE)
endfunction()

floor_of("${PLAIN}" plain_floor)
math(EXPR limit "${plain_floor} + ${MARGIN_MIB}")
message(STATUS "a plain host runs from ${plain_floor} MiB of address space; the hosts get ${limit} MiB")
set(failed FALSE)
foreach(host IN LISTS HOSTS)
  string(REPLACE "|" ";" command "${host}")
  runs_under(${limit} "${command}" ok)
  floor_of("${command}" host_floor)
  message(STATUS "${host}: runs from ${host_floor} MiB")
  if(NOT ok)
    message(SEND_ERROR "${host} does not run under ${limit} MiB: ${last_failure}")
  endif()
endforeach()
