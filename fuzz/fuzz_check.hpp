#pragma once
// What every text step must hold whatever its input: well-formed UTF-8 out.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ulo/unicode.hpp"

inline void require_valid_utf8(std::string_view output, const char* step) {
  if (!ulo::unicode::is_valid_utf8(output)) {
    std::fprintf(stderr, "%s produced ill-formed UTF-8\n", step);
    std::abort();
  }
}
