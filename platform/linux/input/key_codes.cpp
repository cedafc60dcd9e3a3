/*
 * Turns a key position name into a keycode in two steps. xkb_name maps the name to an XKB position
 * name by pattern or by table, without asking the server; keycode_for then fetches the keyboard's
 * own key names and searches them for that position. Keysyms are never consulted, so the active
 * layout doesn't affect the result.
 */
#include "key_codes.hpp"

#include <X11/XKBlib.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace ulo::platform::x11 {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Searched last, for names that no pattern in xkb_name covers. Digit0 is here because its key
// follows Digit9, as AE10, where the digit pattern would give AE00.
constexpr Pair named_positions[] = {
    {"Backquote", "TLDE"},     {"Minus", "AE11"},         {"Equal", "AE12"},          {"IntlYen", "AE13"},
    {"BracketLeft", "AD11"},   {"BracketRight", "AD12"},  {"Backslash", "BKSL"},      {"Semicolon", "AC10"},
    {"Quote", "AC11"},         {"Comma", "AB08"},         {"Period", "AB09"},         {"Slash", "AB10"},
    {"IntlRo", "AB11"},        {"IntlBackslash", "LSGT"}, {"Space", "SPCE"},          {"Enter", "RTRN"},
    {"Tab", "TAB"},            {"Escape", "ESC"},         {"Backspace", "BKSP"},      {"Delete", "DELE"},
    {"Insert", "INS"},         {"Home", "HOME"},          {"End", "END"},             {"PageUp", "PGUP"},
    {"PageDown", "PGDN"},      {"ArrowUp", "UP"},         {"ArrowDown", "DOWN"},      {"ArrowLeft", "LEFT"},
    {"ArrowRight", "RGHT"},    {"CapsLock", "CAPS"},      {"ContextMenu", "MENU"},    {"PrintScreen", "PRSC"},
    {"ScrollLock", "SCLK"},    {"Pause", "PAUS"},         {"NumLock", "NMLK"},        {"NumpadDivide", "KPDV"},
    {"NumpadMultiply", "KPMU"}, {"NumpadSubtract", "KPSU"}, {"NumpadAdd", "KPAD"},   {"NumpadEnter", "KPEN"},
    {"NumpadDecimal", "KPDL"}, {"NumpadEqual", "KPEQ"},   {"AltLeft", "LALT"},        {"AltRight", "RALT"},
    {"ControlLeft", "LCTL"},   {"ControlRight", "RCTL"},  {"ShiftLeft", "LFSH"},      {"ShiftRight", "RTSH"},
    {"MetaLeft", "LWIN"},      {"MetaRight", "RWIN"},     {"AudioVolumeUp", "VOL+"},  {"AudioVolumeDown", "VOL-"},
    {"AudioVolumeMute", "MUTE"}, {"MediaPlayPause", "I172"}, {"MediaStop", "I174"},  {"MediaTrackNext", "I171"},
    {"MediaTrackPrevious", "I173"}, {"Help", "I146"},     {"Power", "POWR"},          {"Lang1", "HNGL"},
    {"Lang2", "HJCV"},         {"Digit0", "AE10"},
};

// Letter positions row by row, as on a US keyboard.
constexpr std::string_view top_row = "QWERTYUIOP";
constexpr std::string_view home_row = "ASDFGHJKL";
constexpr std::string_view bottom_row = "ZXCVBNM";

// Gives nullopt for an unknown name; matching is case-sensitive. A name returned here may still be
// absent from the actual keyboard.
std::optional<std::string> xkb_name(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key")) {
    const char letter = code[3];
    for (const auto& [row, prefix] : {Pair{top_row, "AD"}, Pair{home_row, "AC"}, Pair{bottom_row, "AB"}}) {
      if (const auto index = row.find(letter); index != std::string_view::npos) {
        // Positions count from 1 with two digits: KeyQ has index 0 in the top row and gives AD01,
        // KeyM has index 6 in the bottom row and gives AB07.
        return fmt::format("{}{:02}", prefix, index + 1);
      }
    }
    return std::nullopt;
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '1' && code[5] <= '9') {
    return fmt::format("AE0{}", code[5]);
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    // Pads to two digits: F5 gives FK05 and F12 gives FK12. No upper limit is needed here, since a
    // key the keyboard lacks is refused by the later search.
    return fmt::format("FK{:0>2}", code.substr(1));
  }
  // The exact length keeps longer names such as NumpadAdd for the table.
  if (code.starts_with("Numpad") && code.size() == 7 && code[6] >= '0' && code[6] <= '9') {
    return fmt::format("KP{}", code[6]);
  }
  for (const auto& [name, position] : named_positions) {
    if (name == code) return std::string(position);
  }
  return std::nullopt;
}

bool same_name(const char (&name)[XkbKeyNameLength], std::string_view wanted) {
  // XKB names are fixed arrays of four bytes: TLDE fills its array and has no terminator, TAB is
  // padded with a null. The bounded length handles both.
  return std::string_view(name, strnlen(name, XkbKeyNameLength)) == wanted;
}

// Real key names come before aliases, so an alias can't hide a key that carries the wanted name
// itself.
std::optional<KeyCode> find_named_key(XkbDescPtr keyboard, std::string_view position) {
  for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
    if (same_name(keyboard->names->keys[code].name, position)) return static_cast<KeyCode>(code);
  }
  // Some keymaps name a position through an alias (e.g. MENU for COMP).
  for (int index = 0; index < keyboard->names->num_key_aliases; ++index) {
    const auto& alias = keyboard->names->key_aliases[index];
    if (same_name(alias.alias, position)) {
      // The first matching alias decides: if its real name isn't found either, the result is
      // nullopt and later aliases aren't tried.
      return find_named_key(keyboard, std::string_view(alias.real, strnlen(alias.real, XkbKeyNameLength)));
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<KeyCode, std::string> keycode_for(Display* display, std::string_view code) {
  const auto position = xkb_name(code);
  if (!position) return std::unexpected(fmt::format("the key `{}` has no X11 equivalent", code));
  // A mask of 0 asks for no map components; the description is only the base that XkbGetNames
  // fills with names and aliases.
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return std::unexpected(std::string("cannot read the keyboard description"));
  std::optional<KeyCode> found;
  if (XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, keyboard) == Success && keyboard->names) {
    found = find_named_key(keyboard, *position);
  }
  // Freed on success and failure alike before the result is examined; `found` holds a plain
  // keycode, so nothing refers to the description afterwards.
  XkbFreeKeyboard(keyboard, 0, True);
  if (!found) return std::unexpected(fmt::format("the keyboard has no key `{}`", code));
  return *found;
}

// Only these eight exact names count; CapsLock and NumLock do not.
bool is_modifier_code(std::string_view code) {
  static constexpr std::array<std::string_view, 8> modifiers{"AltLeft",   "AltRight",   "ControlLeft", "ControlRight",
                                                             "ShiftLeft", "ShiftRight", "MetaLeft",    "MetaRight"};
  for (const auto modifier : modifiers) {
    if (modifier == code) return true;
  }
  return false;
}

}  // namespace ulo::platform::x11
