/*
 * Feeds arbitrary bytes to the normaliser and checks only that the text coming out is well-formed
 * UTF-8.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "ulo/itn.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  require_valid_utf8(ulo::itn::normalize(text), "normalize");
  return 0;
}
