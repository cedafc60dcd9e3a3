/*
 * Simulates the focus, key input and clipboard of a desktop. Focus returns after a number of reads
 * and a copied selection after a delay; both take effect inside the reading methods,
 * `frontmost_application` and `clipboard_text`, so no background thread is needed. When `trusted`
 * is false, pasting, typing and the copy chord fail before any other check. Refused pastes, typing
 * and clipboard writes are not recorded, while a failed activation is. Tests set the public
 * fields, run the code, then read copies of the records.
 */
#pragma once
// A desktop a test sets and inspects: the focused application and how focus
// returns, key synthesis, an in-memory clipboard and a target application
// whose selection the copy chord puts on the clipboard after a delay (or
// never, when nothing is selected). Pastes and typing are recorded; each
// refusal can be switched on.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ulo/platform/desktop_input.hpp"

namespace ulo::testing_support {

class FakeDesktopInput final : public platform::DesktopInput {
 public:
  using Clock = std::chrono::steady_clock;

  struct Paste {
    std::string text;
    platform::ClipboardSnapshot previous;
  };

  static constexpr std::string_view kKeysRefused = "synthesised keys are not allowed";

  // What the desktop reports; `activate` makes the activated app `front`
  // after `polls_until_front` further reads (never when negative).
  std::optional<platform::FocusedApp> front;
  bool own_focus = false;
  std::optional<std::string> activate_error;
  int polls_until_front = 0;
  // False: no key synthesis, so no paste and no copy chord either.
  bool trusted = true;
  // Returned as given when keys are allowed; with `trusted` false the keyboard refusal wins.
  std::optional<platform::InputError> paste_error;
  std::optional<platform::InputError> type_error;
  // What the target copies; none leaves the clipboard untouched.
  std::optional<std::string> selection;
  std::chrono::milliseconds copy_delay{0};
  bool sentinel_refused = false;

  // Sets the clipboard without a trace in `written_texts`. A pending copy stays due and can still
  // replace this content.
  void hold(std::vector<platform::ClipboardSnapshot::Entry> entries) {
    const std::lock_guard lock(mutex_);
    clipboard_ = std::move(entries);
  }
  std::vector<platform::ClipboardSnapshot::Entry> held() const {
    const std::lock_guard lock(mutex_);
    return clipboard_;
  }
  std::vector<std::string> written_texts() const { return locked(written_); }
  std::vector<Paste> pastes() const {
    const std::lock_guard lock(mutex_);
    return pastes_;
  }
  std::vector<std::string> pasted() const {
    std::vector<std::string> texts;
    // Moves the texts out of the copy that `pastes` returned, so the records stay whole.
    for (auto& paste : pastes()) texts.push_back(std::move(paste.text));
    return texts;
  }
  std::vector<std::string> typed() const { return locked(typed_); }
  std::vector<std::string> activated() const { return locked(activated_); }

  std::optional<platform::FocusedApp> frontmost_application() override {
    const std::lock_guard lock(mutex_);
    // With `polls_until_front` at 2 the counter reads 2, 1, 0 on successive calls, so the third
    // call switches the app; with 0 the first does. `pending_` is tested first, so reads with no
    // activation waiting do not count down.
    if (pending_ && polls_left_-- == 0) {
      front = pending_;
      pending_.reset();
    }
    return front;
  }
  bool own_application_focused() override { return own_focus; }
  std::expected<void, std::string> activate(const platform::FocusedApp& app) override {
    const std::lock_guard lock(mutex_);
    // Recorded before the error check, so a failed activation still counts as an attempt.
    activated_.push_back(app.bundle_id);
    if (activate_error) return std::unexpected(*activate_error);
    // A negative count reports success while focus does not move, as when a desktop ignores the
    // request. An earlier activation still waiting is left as it was.
    if (polls_until_front >= 0) {
      pending_ = app;
      polls_left_ = polls_until_front;
    }
    return {};
  }
  bool can_synthesise_keys() override { return trusted; }
  bool can_observe_keys() override { return true; }

  // Does not deliver a due copy; that happens in `clipboard_text`.
  std::expected<platform::ClipboardSnapshot, std::string> clipboard_snapshot() override {
    const std::lock_guard lock(mutex_);
    return platform::ClipboardSnapshot{clipboard_, 1};
  }
  std::expected<void, platform::InputError> paste_text(std::string_view text,
                                                       platform::ClipboardSnapshot previous) override {
    if (!trusted) return keys_refused();
    const std::lock_guard lock(mutex_);
    // Checked before anything changes, so a failed paste leaves the clipboard and the records as
    // they were.
    if (paste_error) return std::unexpected(*paste_error);
    // Must come before the next line, which moves `previous` away.
    clipboard_ = previous.entries;
    pastes_.push_back({std::string(text), std::move(previous)});
    return {};
  }
  // The second argument is ignored, and typing leaves the clipboard alone.
  std::expected<void, platform::InputError> type_text(std::string_view text, unsigned) override {
    if (!trusted) return keys_refused();
    const std::lock_guard lock(mutex_);
    if (type_error) return std::unexpected(*type_error);
    typed_.emplace_back(text);
    return {};
  }

  std::expected<std::optional<std::string>, std::string> clipboard_text() override {
    const std::lock_guard lock(mutex_);
    // The copy lands on the first read at or after its due time and replaces all earlier entries.
    // A due time is set only when there is a selection, and the selection must still be set here.
    if (copy_at_ && Clock::now() >= *copy_at_) {
      clipboard_ = {{"UTF8_STRING", *selection}};
      copy_at_.reset();
    }
    for (const auto& entry : clipboard_) {
      if (entry.type == "UTF8_STRING") return entry.data;
    }
    return std::nullopt;
  }
  std::expected<void, std::string> set_clipboard_text(std::string_view text) override {
    // A refused write keeps the old content and is missing from `written_texts`.
    if (sentinel_refused) return std::unexpected("the clipboard is owned elsewhere");
    const std::lock_guard lock(mutex_);
    clipboard_ = {{"UTF8_STRING", std::string(text)}};
    written_.emplace_back(text);
    return {};
  }
  std::expected<void, platform::InputError> send_copy_chord() override {
    if (!trusted) return keys_refused();
    const std::lock_guard lock(mutex_);
    // A second chord before the first copy lands starts the delay again.
    if (selection) copy_at_ = Clock::now() + copy_delay;
    return {};
  }
  std::expected<void, std::string> restore_clipboard(const platform::ClipboardSnapshot& snapshot) override {
    const std::lock_guard lock(mutex_);
    clipboard_ = snapshot.entries;
    // Without this, a slow copy would land after the restore and undo it.
    copy_at_.reset();
    return {};
  }

 private:
  static std::unexpected<platform::InputError> keys_refused() {
    return std::unexpected(platform::InputError{platform::InputErrorKind::keyboard, std::string(kKeysRefused)});
  }
  // Takes the list by reference and copies it under the lock. The mutex is not recursive, so a
  // method that already holds it must not call this.
  std::vector<std::string> locked(const std::vector<std::string>& list) const {
    const std::lock_guard lock(mutex_);
    return list;
  }

  // Guards the private members, and `front` where the focus methods use it. The other public
  // fields are to be set before threads share the object.
  mutable std::mutex mutex_;
  // The activated app that is waiting to become `front`; empty when no switch is under way.
  std::optional<platform::FocusedApp> pending_;
  int polls_left_ = 0;
  std::vector<platform::ClipboardSnapshot::Entry> clipboard_;
  std::optional<Clock::time_point> copy_at_;
  std::vector<std::string> written_;
  std::vector<Paste> pastes_;
  std::vector<std::string> typed_;
  std::vector<std::string> activated_;
};

}  // namespace ulo::testing_support
