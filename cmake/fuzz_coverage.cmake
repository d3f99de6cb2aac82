# Coverage for the fuzzer, asked for by the code under test where it is defined:
#
#   vorkel_fuzz_coverage(<target> [EDGES_ONLY])
#
# With VORKEL_FUZZ the target is built with libFuzzer's edge instrumentation
# (-fsanitize=fuzzer-no-link), so that the fuzzer is guided by the edges of
# the library and not only by those of the fuzz targets' own code. Code that
# only checks the results (the literal reference, whose branches mirror the
# library's and whose element-by-element comparisons would cost more time to
# trace than all the rest of an input) is left uninstrumented.
#
# EDGES_ONLY leaves out the tracing of comparisons (trace-cmp), which feeds
# libFuzzer's table of recent comparisons. It pays where the compared values
# stand in the input as bytes (a reader's keywords and fields); the library
# only ever sees values that the targets have decoded (picked from ranges,
# from a table of edge values, parsed from text), so the table rarely finds
# them in an input, while tracing every 64-bit comparison of the cut's index
# and the build's walks cost a quarter of a grid_ops input's time.
include_guard(GLOBAL)

function(vorkel_fuzz_coverage target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "EDGES_ONLY" "" "")
  if(VORKEL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    if(arg_EDGES_ONLY)
      target_compile_options(${target} PRIVATE -fno-sanitize-coverage=trace-cmp)
    endif()
  endif()
endfunction()
