#include "shortcut_trigger.hpp"

#include <cctype>
#include <string_view>
#include <utility>

namespace ulo::platform::portal {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// W3C `code` → XKB key symbol name, for the keys that are not a letter, a
// digit or a function key.
constexpr Pair named_keys[] = {
    {"Space", "space"},         {"Enter", "Return"},          {"Tab", "Tab"},
    {"Escape", "Escape"},       {"Backspace", "BackSpace"},   {"Delete", "Delete"},
    {"Insert", "Insert"},       {"Home", "Home"},             {"End", "End"},
    {"PageUp", "Page_Up"},      {"PageDown", "Page_Down"},    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},      {"ArrowLeft", "Left"},        {"ArrowRight", "Right"},
    {"Pause", "Pause"},         {"PrintScreen", "Print"},     {"ScrollLock", "Scroll_Lock"},
    {"Minus", "minus"},         {"Equal", "equal"},           {"Comma", "comma"},
    {"Period", "period"},       {"Slash", "slash"},           {"Semicolon", "semicolon"},
    {"Quote", "apostrophe"},    {"Backquote", "grave"},       {"Backslash", "backslash"},
    {"BracketLeft", "bracketleft"}, {"BracketRight", "bracketright"},
};

// A lone modifier is written as its key symbol: the desktop decides whether
// it can hold such a key (Plasma 5.27 holds a lone Alt but never fires it).
constexpr Pair lone_modifiers[] = {
    {"AltLeft", "Alt_L"},         {"AltRight", "Alt_R"},         {"ControlLeft", "Control_L"},
    {"ControlRight", "Control_R"}, {"ShiftLeft", "Shift_L"},     {"ShiftRight", "Shift_R"},
    {"MetaLeft", "Super_L"},      {"MetaRight", "Super_R"},
};

std::optional<std::string> key_name(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && std::isupper(static_cast<unsigned char>(code[3])) != 0) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(code[3]))));
  }
  if (code.size() == 6 && code.starts_with("Digit") && std::isdigit(static_cast<unsigned char>(code[5])) != 0) {
    return std::string(1, code[5]);
  }
  // Function keys are named alike in both (F1 to F24).
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' &&
      std::isdigit(static_cast<unsigned char>(code[1])) != 0) {
    return std::string(code);
  }
  for (const auto& [name, symbol] : named_keys) {
    if (name == code) return std::string(symbol);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> preferred_trigger(const Shortcut& shortcut) {
  if (shortcut.modifiers == 0) {
    for (const auto& [code, symbol] : lone_modifiers) {
      if (code == shortcut.code) return std::string(symbol);
    }
  }
  const auto key = key_name(shortcut.code);
  if (!key) return std::nullopt;
  std::string trigger;
  for (const auto& [bit, name] : {std::pair{modifier_control, "CTRL"}, std::pair{modifier_alt, "ALT"},
                                  std::pair{modifier_shift, "SHIFT"}, std::pair{modifier_super, "LOGO"}}) {
    if ((shortcut.modifiers & bit) != 0) trigger += std::string(name) + "+";
  }
  return trigger + *key;
}

}  // namespace ulo::platform::portal
