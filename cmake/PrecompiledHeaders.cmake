# Precompiled headers. Much of the compile time of a source here goes to
# parsing the same standard library, fmt and nlohmann headers again (and
# GoogleTest's in the tests); with a precompiled header a target parses them
# once, and its C++ sources include the result first. Only heavy headers that
# most of the target's sources already include are listed; the libraries'
# build without them still catches a source that lacks one of its includes.
#
# The test programs always use them (cmake/TestPrograms.cmake); the libraries
# with ULO_PRECOMPILED_HEADERS, off by default: with a precompiled header
# GCC 12 at -O2 and above reports -Warray-bounds on some std::string copies
# that it does not report without one (its optimiser then sees the inlined
# code in another order). The AddressSanitizer build (-O1, `make test-asan`)
# turns it on.
option(ULO_PRECOMPILED_HEADERS "Precompile the standard, fmt and JSON headers most sources of the libraries include" OFF)

set(ULO_STANDARD_HEADERS
  <algorithm> <chrono> <expected> <filesystem> <memory> <mutex> <optional> <string> <string_view> <thread>
  <unordered_map> <vector> <fmt/format.h>)
set(ULO_COMMON_HEADERS ${ULO_STANDARD_HEADERS} <functional> <map> <nlohmann/json.hpp>)

# ulo_precompile_headers(target header...): the headers, for the target's C++
# sources (the generated Wayland protocol code is C).
function(ulo_precompile_headers target)
  foreach(header ${ARGN})
    # A generator expression ends at the first ">": the header's own is spelt $<ANGLE-R>.
    string(REGEX REPLACE ">$" "$<ANGLE-R>" header "${header}")
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()

# ulo_precompile_library_headers(target header...): the same, with ULO_PRECOMPILED_HEADERS.
function(ulo_precompile_library_headers target)
  if(ULO_PRECOMPILED_HEADERS)
    ulo_precompile_headers(${target} ${ARGN})
  endif()
endfunction()

# Batched sources (CMake's unity build). Each source of a target compiles
# GoogleTest's, nlohmann's, GTK's and our own inline code again; compiled
# eight to a batch, a target emits it once per batch, which halves the CPU
# time of the test programs, the libraries and the benchmarks (most under the
# sanitizers). File-local names must not clash across a target's sources. A
# source that includes X11's headers (their macros break the headers after
# them) compiles alone or, in the platform library, in batches of such
# sources only; one whose classes hold file-local types (GCC's
# -Wsubobject-linkage) is marked SKIP_UNITY_BUILD_INCLUSION. Off, each source
# compiles alone: the quicker loop when editing one source.
option(ULO_BATCH_SOURCES "Compile the sources of the test programs, the libraries and the benchmarks eight to a batch" ON)

# ulo_batch_sources(target): the target's sources in batches, with ULO_BATCH_SOURCES.
function(ulo_batch_sources target)
  if(ULO_BATCH_SOURCES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
