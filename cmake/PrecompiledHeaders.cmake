# Precompiled headers. Most of the compile time of a source here goes to
# parsing the same standard library, fmt and nlohmann headers again (and
# GoogleTest's in the tests); with ULO_PRECOMPILED_HEADERS each target parses
# them once into a precompiled header that its C++ sources include first.
# Only heavy headers that most of the target's sources already include are
# listed; the build without them still catches a source that lacks one of
# its includes.
#
# Off by default: with a precompiled header GCC 12 at -O2 and above reports
# -Warray-bounds on some std::string copies that it does not report without
# one (its optimiser then sees the inlined code in another order). The
# AddressSanitizer build (-O1, `make test-asan`) turns it on.
option(ULO_PRECOMPILED_HEADERS "Precompile the standard, fmt, JSON and GoogleTest headers most sources include" OFF)

set(ULO_STANDARD_HEADERS
  <algorithm> <chrono> <expected> <filesystem> <memory> <mutex> <optional> <string> <string_view> <thread>
  <unordered_map> <vector> <fmt/format.h>)
# Not for the platform library: it names its own `bind`, which std::bind
# (from <functional>, which nlohmann's header includes) would shadow there.
set(ULO_COMMON_HEADERS ${ULO_STANDARD_HEADERS} <functional> <map> <nlohmann/json.hpp>)

# ulo_precompile_headers(target header...): the headers, for the target's C++
# sources (the generated Wayland protocol code is C).
function(ulo_precompile_headers target)
  if(ULO_PRECOMPILED_HEADERS)
    foreach(header ${ARGN})
      # A generator expression ends at the first ">": the header's own is spelt $<ANGLE-R>.
      string(REGEX REPLACE ">$" "$<ANGLE-R>" header "${header}")
      target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
  endif()
endfunction()
