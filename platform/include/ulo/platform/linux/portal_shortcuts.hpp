#pragma once
// Global shortcuts bound through the desktop portal (its GlobalShortcuts
// interface): the desktop owns the keys, shows them in its own settings and
// reports press and release whatever window has the focus.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

// Fails when the portal, its GlobalShortcuts interface or a desktop back end
// that opens a session is missing. The first shortcut registered after
// `unregister_all` is bound as the dictation's, the second as command mode's.
std::expected<std::unique_ptr<HotkeyService>, std::string> make_portal_hotkeys();

// Whether the portal's session behind `hotkeys` is still open; none when
// `hotkeys` is not the portal's.
std::optional<bool> portal_session_open(HotkeyService& hotkeys);

}  // namespace ulo::platform
