#pragma once
// Global shortcuts bound through the desktop portal (its GlobalShortcuts
// interface): the desktop owns the keys, shows them in its own settings and
// reports press and release whatever window has the focus.

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "ulo/platform/desktop_capabilities.hpp"
#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

struct PortalHotkeys {
  std::unique_ptr<HotkeyService> service;
  // Whether the dictation shortcut fires: the desktop still holds the
  // session and has a key for it. Callable while `service` lives.
  std::function<bool()> dictation_bound;
  // The keys the desktop shows for both shortcuts, as it last reported them.
  std::function<DesktopKeys()> keys;
};

// Fails when the portal, its GlobalShortcuts interface or a desktop back end
// that opens a session is missing. The first shortcut registered after
// `unregister_all` is bound as the dictation's, the second as command mode's.
std::expected<PortalHotkeys, std::string> make_portal_hotkeys();

}  // namespace ulo::platform
