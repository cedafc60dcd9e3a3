#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "ulo/text/french_typography.hpp"
#include "ulo/text/spoken_formatting.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  require_valid_utf8(ulo::spoken_formatting::apply(text), "spoken formatting");
  const auto typeset = ulo::french_typography::apply(text);
  require_valid_utf8(typeset, "typography");
  // A corrected text may come back typeset already: a second pass must not move anything.
  require(ulo::french_typography::apply(typeset) == typeset, "typography is idempotent");
  return 0;
}
