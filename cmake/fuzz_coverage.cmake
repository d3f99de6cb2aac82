# Coverage for the fuzzer, asked for by the code under test where it is defined:
#
#   vorkel_fuzz_coverage(<target>)
#
# With VORKEL_FUZZ the target is built with libFuzzer's edge instrumentation
# (-fsanitize=fuzzer-no-link), so that the fuzzer is guided by the edges of
# the library and not only by those of the fuzz targets' own code. Code that
# only checks the results (the literal reference, whose branches mirror the
# library's and whose element-by-element comparisons would cost more time to
# trace than all the rest of an input) is left uninstrumented.
include_guard(GLOBAL)

function(vorkel_fuzz_coverage target)
  if(VORKEL_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
