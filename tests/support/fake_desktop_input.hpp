#pragma once
// A desktop whose focused application, focus changes, clipboard and key
// synthesis a test sets and inspects.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ulo/platform/desktop_input.hpp"

namespace ulo::testing_support {

class FakeDesktopInput final : public platform::DesktopInput {
 public:
  // What the desktop reports; `activate` makes `front` the activated app
  // after `polls_until_front` further reads (never when negative).
  std::optional<platform::FocusedApp> front;
  bool own_focus = false;
  bool trusted = true;
  std::optional<std::string> activate_error;
  int polls_until_front = 0;
  std::optional<platform::InputError> paste_error;
  std::optional<platform::InputError> type_error;

  std::vector<std::string> pasted() const { return locked(pasted_); }
  std::vector<std::string> typed() const { return locked(typed_); }
  std::vector<std::string> activated() const { return locked(activated_); }

  std::optional<platform::FocusedApp> frontmost_application() override {
    std::lock_guard lock(mutex_);
    if (pending_ && polls_left_-- == 0) {
      front = pending_;
      pending_.reset();
    }
    return front;
  }
  bool own_application_focused() override { return own_focus; }
  std::expected<void, std::string> activate(const platform::FocusedApp& app) override {
    std::lock_guard lock(mutex_);
    activated_.push_back(app.bundle_id);
    if (activate_error) return std::unexpected(*activate_error);
    if (polls_until_front >= 0) {
      pending_ = app;
      polls_left_ = polls_until_front;
    }
    return {};
  }
  bool can_synthesise_keys() override { return trusted; }
  bool can_observe_keys() override { return true; }
  std::expected<platform::ClipboardSnapshot, std::string> clipboard_snapshot() override {
    return platform::ClipboardSnapshot{};
  }
  std::expected<void, platform::InputError> paste_text(std::string_view text, platform::ClipboardSnapshot) override {
    std::lock_guard lock(mutex_);
    if (paste_error) return std::unexpected(*paste_error);
    pasted_.emplace_back(text);
    return {};
  }
  std::expected<void, platform::InputError> type_text(std::string_view text, unsigned) override {
    std::lock_guard lock(mutex_);
    if (type_error) return std::unexpected(*type_error);
    typed_.emplace_back(text);
    return {};
  }
  std::expected<std::optional<std::string>, std::string> clipboard_text() override { return std::nullopt; }
  std::expected<void, std::string> set_clipboard_text(std::string_view) override { return {}; }
  std::expected<void, platform::InputError> send_copy_chord() override { return {}; }
  std::expected<void, std::string> restore_clipboard(const platform::ClipboardSnapshot&) override { return {}; }

 private:
  std::vector<std::string> locked(const std::vector<std::string>& list) const {
    std::lock_guard lock(mutex_);
    return list;
  }
  mutable std::mutex mutex_;
  std::optional<platform::FocusedApp> pending_;
  int polls_left_ = 0;
  std::vector<std::string> pasted_;
  std::vector<std::string> typed_;
  std::vector<std::string> activated_;
};

}  // namespace ulo::testing_support
