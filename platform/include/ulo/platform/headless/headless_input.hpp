#pragma once
// Desktop input without a display: no application has the focus, the
// clipboard is empty, and nothing can be pasted or typed.

#include "ulo/platform/desktop_input.hpp"

namespace ulo::platform {

class HeadlessInput final : public DesktopInput {
 public:
  std::optional<FocusedApp> frontmost_application() override;
  bool own_application_focused() override;
  std::expected<void, std::string> activate(const FocusedApp& app) override;
  bool can_synthesise_keys() override;
  bool can_observe_keys() override;
  std::expected<ClipboardSnapshot, std::string> clipboard_snapshot() override;
  std::expected<void, InputError> paste_text(std::string_view text, ClipboardSnapshot previous) override;
  std::expected<void, InputError> type_text(std::string_view text, unsigned delay_ms) override;
  std::expected<std::optional<std::string>, std::string> clipboard_text() override;
  std::expected<void, std::string> set_clipboard_text(std::string_view text) override;
  std::expected<void, InputError> send_copy_chord() override;
  std::expected<void, std::string> restore_clipboard(const ClipboardSnapshot& snapshot) override;
};

}  // namespace ulo::platform
