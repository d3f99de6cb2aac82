# Installs the build tree into a stage, then builds and runs the consumer
# against it three ways: find_package, add_subdirectory and pkg-config.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/stage)

run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/by-package -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${WORK}/stage)
run(${CMAKE_COMMAND} --build ${WORK}/by-package)
run(${WORK}/by-package/consumer)
message(STATUS "find_package: ${last_output}")

run(${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/by-subdirectory -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DVORKEL_SOURCE_DIR=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${WORK}/by-subdirectory)
run(${WORK}/by-subdirectory/consumer)
message(STATUS "add_subdirectory: ${last_output}")

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${WORK}/stage/lib/pkgconfig)
  run(${PKG_CONFIG} --define-variable=prefix=${WORK}/stage --cflags --libs vorkel)
  string(STRIP "${last_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CXX} -std=c++17 ${CONSUMER}/main.cpp ${flags} -Wl,-rpath,${WORK}/stage/lib -o ${WORK}/by-pkg-config)
  run(${WORK}/by-pkg-config)
  message(STATUS "pkg-config: ${last_output}")
else()
  message(STATUS "pkg-config not found: that check was skipped")
endif()
