# The test programs' own sources compile at -O1 in every tree, with
# precompiled headers (cmake/PrecompiledHeaders.cmake; at -O1 GCC 12 gives
# none of its false -Warray-bounds with them). What they test keeps its
# tree's flags: the Release tree's libraries stay at -O3. At -O3 these
# sources, with GoogleTest's macros and matchers inlined, took most of the
# Release tree's compile time; nothing in them is timed (benchmarks are).

# At -O1 GCC 12 takes the std::function members of std::regex's own states
# for uninitialised (libstdc++'s headers, not the tests' code): that warning is
# off for the test programs only.
#
# ulo_test_program(target)
function(ulo_test_program target)
  target_compile_options(${target} PRIVATE -O1 $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  ulo_precompile_headers(${target} ${ULO_COMMON_HEADERS} <gtest/gtest.h>)
  ulo_batch_sources(${target})
endfunction()
