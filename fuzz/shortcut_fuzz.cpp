// Shortcut texts from settings files and pages: what parses is written back
// in its plain form and parses to the same shortcut.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "ulo/shortcut.hpp"

namespace {

std::string plain_text(const ulo::Shortcut& shortcut) {
  std::string text;
  if (shortcut.modifiers & ulo::modifier_control) text += "Control+";
  if (shortcut.modifiers & ulo::modifier_alt) text += "Alt+";
  if (shortcut.modifiers & ulo::modifier_shift) text += "Shift+";
  if (shortcut.modifiers & ulo::modifier_super) text += "Super+";
  return text + shortcut.code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto shortcut = ulo::parse_shortcut(text);
  if (!shortcut) return 0;
  require(!shortcut->code.empty() && shortcut->modifiers < 16, "parsed shortcut");
  require_valid_utf8(shortcut->code, "key code");
  require(ulo::parse_shortcut(plain_text(*shortcut)) == shortcut, "shortcut round trip");
  return 0;
}
