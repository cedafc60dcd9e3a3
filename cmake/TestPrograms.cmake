# The test programs' own sources compile unoptimised (-O0) in every tree, with
# precompiled headers (cmake/PrecompiledHeaders.cmake). What they test keeps
# its tree's flags: the Release tree's libraries stay at -O3, the sanitizer
# tree's at -O1. Nothing in these sources is timed (benchmarks are), and with
# GoogleTest's macros and matchers inlined, optimising them took most of each
# tree's compile time: under the sanitizers -O0 compiles them in half the
# time of -O1, and the sanitizers check them no less.
#
# ulo_test_program(target)
function(ulo_test_program target)
  target_compile_options(${target} PRIVATE -O0)
  ulo_precompile_headers(${target} ${ULO_COMMON_HEADERS} <gtest/gtest.h>)
  ulo_batch_sources(${target})
endfunction()
