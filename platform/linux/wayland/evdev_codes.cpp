/*
 * Turns the W3C name of a physical key into the kernel's key code through a fixed table, and tells
 * which modifier bit, if any, a key code stands for. Registering a shortcut uses both in turn: the
 * code found for its key goes through the modifier check, to see whether the shortcut is a
 * modifier on its own. The key matcher later runs the same check on the keys held down, so a
 * binding and the live events agree on codes and bits. Neither function keeps any state.
 */
#include "evdev_codes.hpp"

#include <linux/input-event-codes.h>

#include <utility>

#include "ulo/shortcut.hpp"

namespace ulo::platform::wayland {
namespace {

using Entry = std::pair<std::string_view, std::uint16_t>;

// A name missing here cannot be bound: the lookup gives nothing and registering the shortcut is
// refused. Should a name appear twice, the first entry wins. A new modifier key also needs a case
// in `modifier_bit_of`, or it is matched as an ordinary key.
constexpr Entry named_keys[] = {
    {"KeyA", KEY_A}, {"KeyB", KEY_B}, {"KeyC", KEY_C}, {"KeyD", KEY_D}, {"KeyE", KEY_E}, {"KeyF", KEY_F},
    {"KeyG", KEY_G}, {"KeyH", KEY_H}, {"KeyI", KEY_I}, {"KeyJ", KEY_J}, {"KeyK", KEY_K}, {"KeyL", KEY_L},
    {"KeyM", KEY_M}, {"KeyN", KEY_N}, {"KeyO", KEY_O}, {"KeyP", KEY_P}, {"KeyQ", KEY_Q}, {"KeyR", KEY_R},
    {"KeyS", KEY_S}, {"KeyT", KEY_T}, {"KeyU", KEY_U}, {"KeyV", KEY_V}, {"KeyW", KEY_W}, {"KeyX", KEY_X},
    {"KeyY", KEY_Y}, {"KeyZ", KEY_Z},
    {"Digit0", KEY_0}, {"Digit1", KEY_1}, {"Digit2", KEY_2}, {"Digit3", KEY_3}, {"Digit4", KEY_4},
    {"Digit5", KEY_5}, {"Digit6", KEY_6}, {"Digit7", KEY_7}, {"Digit8", KEY_8}, {"Digit9", KEY_9},
    {"F1", KEY_F1}, {"F2", KEY_F2}, {"F3", KEY_F3}, {"F4", KEY_F4}, {"F5", KEY_F5}, {"F6", KEY_F6},
    {"F7", KEY_F7}, {"F8", KEY_F8}, {"F9", KEY_F9}, {"F10", KEY_F10}, {"F11", KEY_F11}, {"F12", KEY_F12},
    {"F13", KEY_F13}, {"F14", KEY_F14}, {"F15", KEY_F15}, {"F16", KEY_F16}, {"F17", KEY_F17},
    {"F18", KEY_F18}, {"F19", KEY_F19}, {"F20", KEY_F20}, {"F21", KEY_F21}, {"F22", KEY_F22},
    {"F23", KEY_F23}, {"F24", KEY_F24},
    {"Backquote", KEY_GRAVE}, {"Minus", KEY_MINUS}, {"Equal", KEY_EQUAL}, {"IntlYen", KEY_YEN},
    {"BracketLeft", KEY_LEFTBRACE}, {"BracketRight", KEY_RIGHTBRACE}, {"Backslash", KEY_BACKSLASH},
    {"Semicolon", KEY_SEMICOLON}, {"Quote", KEY_APOSTROPHE}, {"Comma", KEY_COMMA}, {"Period", KEY_DOT},
    {"Slash", KEY_SLASH}, {"IntlRo", KEY_RO}, {"IntlBackslash", KEY_102ND}, {"Space", KEY_SPACE},
    {"Enter", KEY_ENTER}, {"Tab", KEY_TAB}, {"Escape", KEY_ESC}, {"Backspace", KEY_BACKSPACE},
    {"Delete", KEY_DELETE}, {"Insert", KEY_INSERT}, {"Home", KEY_HOME}, {"End", KEY_END},
    {"PageUp", KEY_PAGEUP}, {"PageDown", KEY_PAGEDOWN}, {"ArrowUp", KEY_UP}, {"ArrowDown", KEY_DOWN},
    {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT}, {"CapsLock", KEY_CAPSLOCK},
    {"ContextMenu", KEY_COMPOSE}, {"PrintScreen", KEY_SYSRQ}, {"ScrollLock", KEY_SCROLLLOCK},
    {"Pause", KEY_PAUSE}, {"NumLock", KEY_NUMLOCK}, {"NumpadDivide", KEY_KPSLASH},
    {"NumpadMultiply", KEY_KPASTERISK}, {"NumpadSubtract", KEY_KPMINUS}, {"NumpadAdd", KEY_KPPLUS},
    {"NumpadEnter", KEY_KPENTER}, {"NumpadDecimal", KEY_KPDOT}, {"NumpadEqual", KEY_KPEQUAL},
    {"Numpad0", KEY_KP0}, {"Numpad1", KEY_KP1}, {"Numpad2", KEY_KP2}, {"Numpad3", KEY_KP3},
    {"Numpad4", KEY_KP4}, {"Numpad5", KEY_KP5}, {"Numpad6", KEY_KP6}, {"Numpad7", KEY_KP7},
    {"Numpad8", KEY_KP8}, {"Numpad9", KEY_KP9},
    {"AltLeft", KEY_LEFTALT}, {"AltRight", KEY_RIGHTALT}, {"ControlLeft", KEY_LEFTCTRL},
    {"ControlRight", KEY_RIGHTCTRL}, {"ShiftLeft", KEY_LEFTSHIFT}, {"ShiftRight", KEY_RIGHTSHIFT},
    {"MetaLeft", KEY_LEFTMETA}, {"MetaRight", KEY_RIGHTMETA},
    {"AudioVolumeUp", KEY_VOLUMEUP}, {"AudioVolumeDown", KEY_VOLUMEDOWN}, {"AudioVolumeMute", KEY_MUTE},
    {"MediaPlayPause", KEY_PLAYPAUSE}, {"MediaStop", KEY_STOPCD}, {"MediaTrackNext", KEY_NEXTSONG},
    {"MediaTrackPrevious", KEY_PREVIOUSSONG}, {"Help", KEY_HELP}, {"Power", KEY_POWER},
    {"Lang1", KEY_HANGEUL}, {"Lang2", KEY_HANJA},
};

}  // namespace

std::optional<std::uint16_t> evdev_code_for(std::string_view code) {
  // The name must match exactly, case included: "KeyA" gives KEY_A, "keya" gives nothing. A plain
  // scan is enough, since this runs when a shortcut is registered and not for each key event.
  for (const auto& [name, key] : named_keys) {
    if (name == code) return key;
  }
  return std::nullopt;
}

std::uint8_t modifier_bit_of(std::uint16_t key) {
  // Left and right keys share one bit, so a shortcut with Control answers to either side. The 0 of
  // other keys lets a caller OR the results of all held keys together without testing them first.
  switch (key) {
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL: return modifier_control;
    case KEY_LEFTALT:
    case KEY_RIGHTALT: return modifier_alt;
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT: return modifier_shift;
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA: return modifier_super;
    default: return 0;
  }
}

}  // namespace ulo::platform::wayland
