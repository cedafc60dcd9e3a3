/*
 * Plays the clipboard side of a desktop in memory, so that code which copies a selection, pastes
 * and restores can run without real keys. A copy chord just sets a due time; the selection lands
 * when `clipboard_text` is called at or after it, with no timer or thread. Writing, pasting and
 * restoring replace the clipboard at once. Tests set the public fields, then read back the
 * recorded texts, pastes and activations as copies.
 */
#pragma once
// A desktop input with an in-memory clipboard and a scriptable target
// application: the copy chord puts the target's selection on the clipboard
// after a delay (or never, when nothing is selected), and pastes are
// recorded. Each refusal can be switched on.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ulo/platform/desktop_input.hpp"

namespace ulo::testing_support {

class ClipboardDesktopInput final : public platform::DesktopInput {
 public:
  using Clock = std::chrono::steady_clock;

  struct Paste {
    std::string text;
    platform::ClipboardSnapshot previous;
  };

  // What the target copies; none leaves the clipboard untouched.
  std::optional<std::string> selection;
  std::chrono::milliseconds copy_delay{0};
  bool keys_allowed = true;
  bool sentinel_refused = false;
  std::optional<std::string> focused_bundle = "org.example.Editor";
  bool own_focus = false;

  void hold(std::vector<platform::ClipboardSnapshot::Entry> entries) {
    const std::lock_guard lock(mutex_);
    clipboard_ = std::move(entries);
  }
  std::vector<platform::ClipboardSnapshot::Entry> held() const {
    const std::lock_guard lock(mutex_);
    return clipboard_;
  }
  std::vector<std::string> written_texts() const {
    const std::lock_guard lock(mutex_);
    return written_;
  }
  std::vector<Paste> pastes() const {
    const std::lock_guard lock(mutex_);
    return pastes_;
  }
  std::vector<std::string> activated() const {
    const std::lock_guard lock(mutex_);
    return activated_;
  }

  std::optional<platform::FocusedApp> frontmost_application() override {
    if (!focused_bundle) return std::nullopt;
    return platform::FocusedApp{*focused_bundle, *focused_bundle, 7};
  }
  bool own_application_focused() override { return own_focus; }
  // Records the request and succeeds; the focused application stays the one in `focused_bundle`.
  std::expected<void, std::string> activate(const platform::FocusedApp& app) override {
    const std::lock_guard lock(mutex_);
    activated_.push_back(app.bundle_id);
    return {};
  }
  bool can_synthesise_keys() override { return keys_allowed; }
  bool can_observe_keys() override { return true; }

  // Shows the clipboard as it stands: a copy that is due but not yet fetched by `clipboard_text`
  // is missing from it.
  std::expected<platform::ClipboardSnapshot, std::string> clipboard_snapshot() override {
    const std::lock_guard lock(mutex_);
    return platform::ClipboardSnapshot{clipboard_, 1};
  }
  std::expected<void, platform::InputError> paste_text(std::string_view text,
                                                       platform::ClipboardSnapshot previous) override {
    if (!keys_allowed) return refusal();
    const std::lock_guard lock(mutex_);
    pastes_.push_back({std::string(text), previous});
    // The clipboard ends up as `previous`, as if the paste were already over, so the pasted text
    // shows in `pastes` and not in `held`.
    clipboard_ = previous.entries;
    return {};
  }
  // Refuses even when `keys_allowed` is true, so text reaches the target by pasting alone.
  std::expected<void, platform::InputError> type_text(std::string_view, unsigned) override { return refusal(); }

  std::expected<std::optional<std::string>, std::string> clipboard_text() override {
    const std::lock_guard lock(mutex_);
    // With a `copy_delay` of 30 ms, a read at 10 ms still gives the old text and one at 30 ms or
    // later gives the selection. `selection` is read here, not at the chord, so it must stay set
    // until then.
    if (copy_at_ && Clock::now() >= *copy_at_) {
      clipboard_ = {{"UTF8_STRING", *selection}};
      copy_at_.reset();
    }
    // A clipboard that is empty or has no UTF8_STRING entry is a success without text, not an
    // error.
    for (const auto& entry : clipboard_) {
      if (entry.type == "UTF8_STRING") return entry.data;
    }
    return std::nullopt;
  }
  std::expected<void, std::string> set_clipboard_text(std::string_view text) override {
    if (sentinel_refused) return std::unexpected("the clipboard is owned elsewhere");
    const std::lock_guard lock(mutex_);
    // Replaces all entries, other types included, but leaves a pending copy due: the selection can
    // still overwrite this text.
    clipboard_ = {{"UTF8_STRING", std::string(text)}};
    written_.emplace_back(text);
    return {};
  }
  std::expected<void, platform::InputError> send_copy_chord() override {
    if (!keys_allowed) return refusal();
    const std::lock_guard lock(mutex_);
    // Without a selection the chord still succeeds, so a caller can tell only by the clipboard
    // staying the same.
    if (selection) copy_at_ = Clock::now() + copy_delay;
    return {};
  }
  std::expected<void, std::string> restore_clipboard(const platform::ClipboardSnapshot& snapshot) override {
    const std::lock_guard lock(mutex_);
    clipboard_ = snapshot.entries;
    // Drops a copy still on its way; otherwise it would overwrite the restored content at a later
    // read.
    copy_at_.reset();
    return {};
  }

  static constexpr std::string_view kRefusal = "synthesised keys are not allowed";

 private:
  static std::unexpected<platform::InputError> refusal() {
    return std::unexpected(platform::InputError{platform::InputErrorKind::keyboard, std::string(kRefusal)});
  }

  // Guards the private members. The public switches are plain fields, to be set while no other
  // thread uses the object.
  mutable std::mutex mutex_;
  std::vector<platform::ClipboardSnapshot::Entry> clipboard_;
  std::optional<Clock::time_point> copy_at_;
  std::vector<std::string> written_;
  std::vector<Paste> pastes_;
  std::vector<std::string> activated_;
};

}  // namespace ulo::testing_support
