// Stored or page-sent settings: whatever decodes encodes to valid JSON text
// that decodes to the same settings.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "ulo/json_text.hpp"
#include "ulo/settings/voice_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = ulo::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  // The same parsed value is tried as snippets and then as settings; a refusal here does not end
  // the run.
  if (const auto snippets = ulo::snippets_from_json(*parsed)) {
    for (const auto& snippet : *snippets) require_valid_utf8(ulo::to_json(snippet).dump(), "snippet encoding");
  }
  const auto settings = ulo::settings_from_json(*parsed);
  if (!settings) return 0;
  const auto encoded = ulo::json_text(ulo::to_json(*settings));
  require_valid_utf8(encoded, "settings encoding");
  // From here a failure is a finding, not a refusal: the text was written by our own encoder, so
  // it has to parse and decode.
  const auto reparsed = ulo::parse_json(encoded);
  require(reparsed.has_value(), "encoded settings parse");
  const auto decoded = ulo::settings_from_json(*reparsed);
  require(decoded.has_value(), "encoded settings decode");
  // Compared as encoded text, since the input itself may differ in spacing alone.
  require(ulo::json_text(ulo::to_json(*decoded)) == encoded, "settings round trip");
  return 0;
}
