#pragma once
// Hotkeys without a display: every parsed shortcut is accepted, and nothing
// ever fires.

#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

class HeadlessHotkeys final : public HotkeyService {
 public:
  std::expected<void, std::string> register_shortcut(const Shortcut&, Handler) override { return {}; }
  std::expected<void, std::string> unregister_all() override { return {}; }
};

}  // namespace ulo::platform
