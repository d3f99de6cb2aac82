# Installs the build tree into a stage, then builds and runs the consumer
# against it three ways: find_package, add_subdirectory and pkg-config. A
# cross build (TOOLCHAIN, EMULATOR, RUNTIME_DIR given) builds the consumer
# with the same toolchain, puts the DLLs beside it and runs it through the
# emulator; pkg-config is then left to the native build.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(configure_extra "")
set(emulator "")
if(TOOLCHAIN)
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  set(configure_extra -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

# Runs the consumer built in `folder`; on Windows with every DLL found under
# `dll_roots` (and the compiler's runtime) copied beside it first.
function(run_consumer folder)
  if(TOOLCHAIN)
    set(dlls "")
    foreach(root IN LISTS ARGN RUNTIME_DIR)
      file(GLOB_RECURSE found ${root}/*.dll ${root}/*.DLL)
      list(APPEND dlls ${found})
    endforeach()
    file(COPY ${dlls} DESTINATION ${folder})
    run(${emulator} ${folder}/consumer.exe)
  else()
    run(${folder}/consumer)
  endif()
  set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/stage)

# The inspector comes with its manual page and the format it reads.
if(EXISTS ${BUILD_DIR}/tools/vorkel-grid/vorkel-grid.1)
  foreach(installed bin/vorkel-grid share/man/man1/vorkel-grid.1 share/doc/vorkel/architecture-format.md)
    if(NOT EXISTS ${WORK}/stage/${installed})
      message(FATAL_ERROR "not installed: ${installed}")
    endif()
  endforeach()
  run(${WORK}/stage/bin/vorkel-grid --version)
endif()

# vorkel_DIR names the package directly; a cross toolchain re-roots search paths.
run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/by-package -G ${GENERATOR} ${configure_extra}
    -DCMAKE_CXX_COMPILER=${CXX} -Dvorkel_DIR=${WORK}/stage/lib/cmake/vorkel)
run(${CMAKE_COMMAND} --build ${WORK}/by-package)
run_consumer(${WORK}/by-package ${WORK}/stage/bin)
message(STATUS "find_package: ${last_output}")

run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/by-subdirectory -G ${GENERATOR} ${configure_extra}
    -DCMAKE_CXX_COMPILER=${CXX} -DVORKEL_SOURCE_DIR=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${WORK}/by-subdirectory)
run_consumer(${WORK}/by-subdirectory ${WORK}/by-subdirectory/vorkel)
message(STATUS "add_subdirectory: ${last_output}")

find_program(PKG_CONFIG pkg-config)
if(TOOLCHAIN)
  message(STATUS "cross build: the pkg-config check runs in the native build")
elseif(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${WORK}/stage/lib/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs vorkel)
  string(STRIP "${last_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CXX} -std=c++17 ${CONSUMER}/main.cpp ${flags} -Wl,-rpath,${WORK}/stage/lib -o ${WORK}/by-pkg-config)
  run(${WORK}/by-pkg-config)
  message(STATUS "pkg-config: ${last_output}")
else()
  message(STATUS "pkg-config not found: that check was skipped")
endif()
