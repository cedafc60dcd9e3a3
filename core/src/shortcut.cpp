/*
 * Parses text such as `ctrl+shift+KeyA` into modifier bits and one key code, and tells whether a
 * parsed shortcut would take over a key used for typing or editing. parse_shortcut splits on plus
 * signs, resolves the parts before the last as modifiers and checks the last as a key code; the
 * first problem found ends the parse with a message. Modifier names ignore ASCII case, while key
 * codes must match exactly.
 */
#include "ulo/shortcut.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace ulo {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold for non-ASCII bytes.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::optional<Modifier> modifier_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Modifier>, 9> names{{
      {"control", modifier_control},
      {"ctrl", modifier_control},
      {"alt", modifier_alt},
      {"option", modifier_alt},
      {"shift", modifier_shift},
      {"super", modifier_super},
      {"command", modifier_super},
      {"cmd", modifier_super},
      {"meta", modifier_super},
  }};
  const auto lower = ascii_lower(name);
  for (const auto& [text, modifier] : names) {
    if (text == lower) return modifier;
  }
  return std::nullopt;
}

bool is_key_code(std::string_view code) {
  // Keep the array size equal to the number of names: spare elements would be empty views, and an
  // empty code would then match.
  static constexpr std::array<std::string_view, 72> named{
      "AltLeft", "AltRight", "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "MetaLeft", "MetaRight",
      "Space", "Enter", "Tab", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
      "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "CapsLock", "ContextMenu", "PrintScreen",
      "ScrollLock", "Pause", "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon",
      "Quote", "Backquote", "Comma", "Period", "Slash", "IntlBackslash", "NumLock", "NumpadDivide",
      "NumpadMultiply", "NumpadSubtract", "NumpadAdd", "NumpadEnter", "NumpadDecimal", "NumpadEqual",
      "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7", "Numpad8",
      "Numpad9", "AudioVolumeUp", "AudioVolumeDown", "AudioVolumeMute", "MediaPlayPause", "MediaStop",
      "MediaTrackNext", "MediaTrackPrevious", "Help", "Fn", "IntlRo", "IntlYen", "Lang1", "Lang2", "Power"};
  if (std::ranges::find(named, code) != named.end()) return true;
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (code.size() == 4 && code.starts_with("Key")) return code[3] >= 'A' && code[3] <= 'Z';
  if (code.size() == 6 && code.starts_with("Digit")) return is_digit(code[5]);
  // At most two digits reach std::stoi, so it cannot overflow. `F12` passes, `F25` fails the
  // range, and `F05` gives 5 but is refused for its leading zero.
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && std::ranges::all_of(code.substr(1), is_digit)) {
    const int number = std::stoi(std::string(code.substr(1)));
    return number >= 1 && number <= 24 && code[1] != '0';
  }
  return false;
}

// Returns views into `text`, so they must not outlive it. Empty pieces are kept: `ctrl+` gives
// `ctrl` and an empty part, and an empty text gives one empty part, so the result has at least one
// element.
std::vector<std::string_view> split_plus(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
    if (plus == std::string_view::npos) return parts;
    start = plus + 1;
  }
}

bool is_typing_key(std::string_view code) {
  static constexpr std::array<std::string_view, 30> editing{
      "Space", "Enter", "Tab", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
      "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "CapsLock", "Minus", "Equal", "BracketLeft",
      "BracketRight", "Backslash", "Semicolon", "Quote", "Backquote", "Comma", "Period", "Slash",
      "IntlBackslash", "IntlRo", "IntlYen"};
  if (std::ranges::find(editing, code) != editing.end()) return true;
  // The prefixes are enough for codes that is_key_code has accepted: `NumpadEnter` matches,
  // `NumLock` does not.
  return code.starts_with("Key") || code.starts_with("Digit") || code.starts_with("Numpad");
}

}  // namespace

// Shift alone does not exempt a key, since shifted keys still type: Shift with `KeyA` gives true,
// while Control with `KeyA` or a bare `F5` gives false.
bool blocks_typing(const Shortcut& shortcut) {
  return (shortcut.modifiers == 0 || shortcut.modifiers == modifier_shift) && is_typing_key(shortcut.code);
}

std::expected<Shortcut, std::string> parse_shortcut(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("empty shortcut"));
  const auto parts = split_plus(text);
  Shortcut shortcut;
  // Stops before the last part, which is the key; a lone `KeyA` skips the loop.
  for (std::size_t index = 0; index + 1 < parts.size(); ++index) {
    const auto part = parts[index];
    if (part.empty()) return std::unexpected(fmt::format("empty name in `{}`", text));
    const auto modifier = modifier_named(part);
    if (!modifier) {
      // Tells a misplaced key from a misspelt modifier: `KeyA+KeyB` reports that `KeyA` must come
      // last.
      if (is_key_code(part)) return std::unexpected(fmt::format("the key `{}` must come last", part));
      return std::unexpected(fmt::format("unknown modifier `{}`", part));
    }
    // Aliases share a bit, so `ctrl+control+KeyA` is refused as well.
    if ((shortcut.modifiers & *modifier) != 0) {
      return std::unexpected(fmt::format("modifier `{}` given twice", part));
    }
    shortcut.modifiers |= *modifier;
  }
  const auto key = parts.back();
  if (key.empty()) return std::unexpected(fmt::format("missing key after `{}`", text));
  if (!is_key_code(key)) {
    // `ctrl+shift` ends up here, because its last part is a modifier rather than a key.
    if (modifier_named(key)) return std::unexpected(fmt::format("missing key after modifier `{}`", key));
    return std::unexpected(fmt::format("unknown key code `{}`", key));
  }
  shortcut.code = std::string(key);
  return shortcut;
}

}  // namespace ulo
