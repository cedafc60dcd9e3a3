#pragma once
// What the fuzz targets check beyond "no crash": each failed property aborts
// with its name, so libFuzzer keeps the input as a finding.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ulo/unicode.hpp"

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

inline void require_valid_utf8(std::string_view output, const char* step) {
  require(ulo::unicode::is_valid_utf8(output), step);
}
