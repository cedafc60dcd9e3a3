/*
 * Writes the XKB keymap that lets each symbol be typed by one plain key, and turns text into the
 * symbols to put on it. typed_keys filters the text and maps it through keysym_for; symbol_key
 * gives each symbol a code that avoids the fixed keys, and keymap_text prints the pairs. The
 * functions keep no state between calls.
 */
#include "keymap_text.hpp"

#include <fmt/format.h>

#include "../input/typed_text.hpp"

namespace ulo::platform::wayland {
namespace {

// XKB key codes are the kernel's plus 8.
constexpr std::uint32_t xkb_offset = 8;

// A symbol the library cannot name becomes NoSymbol, so its key stays in the keymap but types
// nothing.
std::string symbol_name(xkb_keysym_t symbol) {
  char name[64];
  if (xkb_keysym_get_name(symbol, name, sizeof name) <= 0) return "NoSymbol";
  return name;
}

}  // namespace

std::string keymap_text(const std::vector<KeySymbol>& keys) {
  std::string keycodes;
  std::string symbols;
  std::vector<KeySymbol> all{
      {control_key, XKB_KEY_Control_L}, {shift_key, XKB_KEY_Shift_L}, {copy_key, XKB_KEY_c}, {paste_key, XKB_KEY_v}};
  all.insert(all.end(), keys.begin(), keys.end());
  for (const auto& [key, symbol] : all) {
    keycodes += fmt::format("    <K{0}> = {0};\n", key + xkb_offset);
    symbols += fmt::format("    key <K{}> {{ [ {} ] }};\n", key + xkb_offset, symbol_name(symbol));
  }
  // A last, empty key: some toolkits look symbols up below the highest key
  // code only, which must then be none of ours.
  keycodes += "    <LAST> = 255;\n";
  symbols += "    key <LAST> { [ VoidSymbol ] };\n";
  symbols += fmt::format("    modifier_map Control {{ <K{}> }};\n", control_key + xkb_offset);
  symbols += fmt::format("    modifier_map Shift {{ <K{}> }};\n", shift_key + xkb_offset);
  // The added nul counts in size(), so the length sent with the keymap covers it.
  return fmt::format(
             "xkb_keymap {{\n"
             "  xkb_keycodes \"ulo\" {{\n    minimum = 8;\n    maximum = 255;\n{}  }};\n"
             "  xkb_types \"ulo\" {{ include \"complete\" }};\n"
             "  xkb_compatibility \"ulo\" {{ include \"complete\" }};\n"
             "  xkb_symbols \"ulo\" {{\n{}  }};\n"
             "}};\n",
             keycodes, symbols) +
         '\0';
}

std::uint32_t symbol_key(std::size_t index) {
  auto key = static_cast<std::uint32_t>(index) + 1;
  // In increasing order, so that each skip can only move past later ones.
  for (const auto fixed : {control_key, shift_key, copy_key, paste_key}) {
    // Index 27 gives 28, index 28 steps over 29 to 30, and index 43 is pushed by all four, from 44
    // to 48. The highest, index 239, gives 244, or 252 as an XKB code, still below <LAST>.
    if (key >= fixed) ++key;
  }
  return key;
}

xkb_keysym_t keysym_for(char32_t code_point) {
  if (code_point == U'\n') return XKB_KEY_Return;
  return xkb_utf32_to_keysym(static_cast<std::uint32_t>(code_point));
}

TypedKeys typed_keys(const std::vector<char32_t>& text, bool terminal) {
  const auto typeable = x11::typeable_text(text, terminal);
  TypedKeys typed{{}, typeable.dropped};
  for (const auto code_point : typeable.points) {
    if (const auto symbol = keysym_for(code_point); symbol != XKB_KEY_NoSymbol) typed.keys.push_back(symbol);
  }
  return typed;
}

}  // namespace ulo::platform::wayland
