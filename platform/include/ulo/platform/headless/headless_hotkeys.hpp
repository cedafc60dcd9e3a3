#pragma once
// Hotkeys without a display: every parsed shortcut is accepted and kept, and
// nothing ever fires.

#include <mutex>
#include <vector>

#include "ulo/platform/hotkey_service.hpp"

namespace ulo::platform {

class HeadlessHotkeys final : public HotkeyService {
 public:
  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) override;
  std::expected<void, std::string> unregister_all() override;
  std::vector<Shortcut> registered() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Shortcut> registered_;
};

}  // namespace ulo::platform
