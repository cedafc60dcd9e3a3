// The desktop input services on X11: focus from the window manager, the
// clipboard through our own selection owner, keys through XTest (or another
// key sender that reaches further, when one is given and ready).

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "application_ids.hpp"
#include "clipboard_owner.hpp"
#include "clipboard_reader.hpp"
#include "focused_window.hpp"
#include "key_synthesis.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/linux/key_sender.hpp"
#include "ulo/platform/linux/x11_input.hpp"
#include "ulo/platform/log_targets.hpp"
#include "unicode_typist.hpp"
#include "x_connection.hpp"

namespace ulo::platform {
namespace {

using namespace std::chrono_literals;

// The pasted text stays on the clipboard this long after the target fetched
// it, and at most `unfetched_restore` when the target never asks for it.
constexpr auto fetched_grace = 120ms;
constexpr auto unfetched_restore = 1500ms;
// How long a chord that reaches native Wayland windows waits for the
// compositor to mirror our clipboard offer to them (it reads the offer's
// types first); a paste sent sooner would paste the previous clipboard.
constexpr auto mirror_wait = 1000ms;
constexpr auto mirror_poll = 5ms;
// How long a copy chord sent that way waits for the copy to reach XWayland.
constexpr auto mirrored_copy_wait = 300ms;
// How long reading every type of a mirrored clipboard may take.
constexpr auto mirrored_snapshot_budget = 1500ms;

constexpr std::string_view no_xtest =
    "le serveur X n'a pas l'extension XTEST : impossible de simuler le clavier";

bool has_xtest(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(display, &event, &error, &major, &minor);
}

bool has_xinput2(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
  int major = 2, minor = 0;
  return XIQueryVersion(display, &major, &minor) == Success && major >= 2;
}

std::unexpected<InputError> keyboard_error(std::string message) {
  return std::unexpected(InputError{InputErrorKind::keyboard, std::move(message)});
}

class X11DesktopInput final : public DesktopInput {
 public:
  X11DesktopInput(std::unique_ptr<x11::Connection> connection, std::unique_ptr<x11::ClipboardOwner> owner,
                  std::shared_ptr<KeySender> keys)
      : connection_(std::move(connection)),
        owner_(std::move(owner)),
        keys_(std::move(keys)),
        reader_(*connection_),
        typist_(connection_->display()),
        xtest_(has_xtest(connection_->display())),
        xinput2_(has_xinput2(connection_->display())) {}

  std::optional<FocusedApp> frontmost_application() override {
    std::lock_guard lock(mutex_);
    const auto window = x11::active_window(*connection_);
    if (!window) return std::nullopt;
    const auto window_class = x11::window_class(*connection_, *window);
    if (!window_class) return std::nullopt;
    if (!desktop_entries_) desktop_entries_ = x11::read_desktop_entries(x11::xdg_data_dirs());
    const auto gtk_id = connection_->text_property(*window, "_GTK_APPLICATION_ID");
    auto [id, name] = x11::identify_application(*window_class, gtk_id, *desktop_entries_);
    return FocusedApp{std::move(id), std::move(name), *window};
  }

  bool own_application_focused() override {
    std::lock_guard lock(mutex_);
    const auto window = x11::active_window(*connection_);
    return window && x11::window_pid(*connection_, *window) == getpid();
  }

  std::expected<void, std::string> activate(const FocusedApp& app) override {
    if (app.window == 0) return std::unexpected("no window of " + app.bundle_id + " to return to");
    std::lock_guard lock(mutex_);
    return x11::request_activation(*connection_, static_cast<Window>(app.window));
  }

  bool can_synthesise_keys() override { return xtest_; }
  // Whether the chords reach native Wayland windows too.
  bool keys_reach_every_window() { return keys_ && keys_->ready(); }
  bool can_observe_keys() override { return xinput2_; }

  // While one of our pastes still waits to give the user's clipboard back,
  // the clipboard holds our text: the user's is the one waiting.
  std::expected<ClipboardSnapshot, std::string> clipboard_snapshot() override {
    if (auto pending = owner_->pending_snapshot()) return std::move(*pending);
    std::lock_guard lock(mutex_);
    return reader_.snapshot(snapshot_budget());
  }

  std::expected<void, InputError> paste_text(std::string_view text, ClipboardSnapshot previous) override {
    if (text.empty()) return {};
    if (!xtest_) return keyboard_error(std::string(no_xtest));
    refresh_if_replaced(previous);
    const auto offer = owner_->offer(x11::transient_text_entries(text));
    if (!offer) {
      return std::unexpected(InputError{InputErrorKind::internal, "clipboard set payload failed: " + offer.error()});
    }
    if (keys_reach_every_window()) wait_for_mirror(*offer);
    const auto armed = std::chrono::steady_clock::now();
    auto sent = send_chord(XK_v, true);
    // Given back even when the chord failed: the user's clipboard must not
    // keep our text.
    owner_->restore_after_fetch(*offer, std::move(previous), armed, fetched_grace, unfetched_restore);
    return sent;
  }

  std::expected<void, InputError> type_text(std::string_view text, unsigned delay_ms) override {
    if (!xtest_) return keyboard_error(std::string(no_xtest));
    std::lock_guard lock(mutex_);
    const auto window = x11::active_window(*connection_);
    const auto window_class = window ? x11::window_class(*connection_, *window) : std::nullopt;
    const bool terminal = window_class && x11::is_terminal(*window_class);
    x11::wait_for_modifiers_released(connection_->display());
    if (auto typed = typist_.type(text, delay_ms, terminal); !typed) {
      return keyboard_error(typed.error());
    }
    return {};
  }

  std::expected<std::optional<std::string>, std::string> clipboard_text() override {
    std::lock_guard lock(mutex_);
    return reader_.text();
  }

  std::expected<void, std::string> set_clipboard_text(std::string_view text) override {
    const auto offer = owner_->offer(x11::text_entries(text));
    if (!offer) return std::unexpected(offer.error());
    // Mirrored later, the text would replace a copy made meanwhile.
    if (keys_reach_every_window()) wait_for_mirror(*offer);
    return {};
  }

  std::expected<void, InputError> send_copy_chord() override {
    if (!xtest_) return keyboard_error(std::string(no_xtest));
    // No waiting for the keys' release: the command shortcut stays held
    // while its recording runs.
    const Window before = clipboard_owner();
    auto sent = send_chord(XK_c, false);
    if (sent && keys_reach_every_window()) wait_for_copy(before);
    return sent;
  }

  std::expected<void, std::string> restore_clipboard(const ClipboardSnapshot& snapshot) override {
    if (!keys_reach_every_window() || snapshot.entries.empty()) return owner_->restore(snapshot);
    // As for any text we put there: each offer mirrored before the next, or
    // the compositor's late answer for one would pass for the next's.
    const auto offer = owner_->offer(snapshot.entries);
    if (!offer) return std::unexpected(offer.error());
    wait_for_mirror(*offer);
    return {};
  }

 private:
  // The user copied something else since the snapshot was taken: that newer
  // content is what must come back after the paste. Our own offer holding
  // the clipboard is no copy of theirs.
  void refresh_if_replaced(ClipboardSnapshot& previous) {
    if (owner_->pending_snapshot()) return;
    std::lock_guard lock(mutex_);
    const Window owner = XGetSelectionOwner(connection_->display(), connection_->atom("CLIPBOARD"));
    if (owner != previous.owner_stamp) previous = reader_.snapshot(snapshot_budget());
  }

  // In a Wayland session XWayland's clipboard often mirrors a Wayland
  // window's, which the compositor fetches for each read: slower than an X
  // owner's answer, and a snapshot that runs out of time gives the user an
  // empty clipboard back.
  std::chrono::milliseconds snapshot_budget() const {
    return keys_ ? mirrored_snapshot_budget : x11::ClipboardReader::default_snapshot_budget;
  }

  Window clipboard_owner() {
    std::lock_guard lock(mutex_);
    return XGetSelectionOwner(connection_->display(), connection_->atom("CLIPBOARD"));
  }

  // A copy in a native Wayland window reaches XWayland's clipboard only once
  // the compositor has taken it over for that window: the caller's short
  // wait for the copied text starts from there. Nothing selected: no copy,
  // and the whole bound is spent.
  void wait_for_copy(Window before) {
    const auto deadline = std::chrono::steady_clock::now() + mirrored_copy_wait;
    while (clipboard_owner() == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(mirror_poll);
    }
  }

  void wait_for_mirror(std::uint64_t offer) {
    const auto deadline = std::chrono::steady_clock::now() + mirror_wait;
    while (!owner_->types_read(offer)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        log::debug(log_targets::input, "no program read the clipboard's types before the chord", {});
        return;
      }
      std::this_thread::sleep_for(mirror_poll);
    }
  }

  // Control + letter, with Shift for terminal emulators (where Control alone
  // sends the letter to the program running in them). A paste first lets the
  // user finish releasing the shortcut's keys.
  std::expected<void, InputError> send_chord(KeySym letter, bool after_release) {
    std::lock_guard lock(mutex_);
    const auto window = x11::active_window(*connection_);
    const auto window_class = window ? x11::window_class(*connection_, *window) : std::nullopt;
    const bool terminal = window_class && x11::is_terminal(*window_class);
    if (after_release) x11::wait_for_modifiers_released(connection_->display());
    if (keys_reach_every_window()) {
      const auto sent = keys_->send(control_chord(static_cast<std::uint32_t>(letter), terminal));
      if (sent) return {};
      log::warn(log_targets::input, "chord through the key sender failed; using XTest", {{"error", sent.error()}});
    }
    if (auto sent = x11::send_control_chord(connection_->display(), letter, terminal); !sent) {
      return keyboard_error(sent.error());
    }
    return {};
  }

  std::mutex mutex_;  // guards the connection, the reader and the typist
  std::unique_ptr<x11::Connection> connection_;
  std::unique_ptr<x11::ClipboardOwner> owner_;
  std::shared_ptr<KeySender> keys_;  // null: XTest alone
  x11::ClipboardReader reader_;
  x11::UnicodeTypist typist_;
  bool xtest_;
  bool xinput2_;
  std::optional<std::vector<x11::DesktopEntry>> desktop_entries_;
};

}  // namespace

std::expected<std::unique_ptr<DesktopInput>, std::string> make_x11_input(const std::string& display_name) {
  return make_x11_input(display_name, nullptr);
}

std::expected<std::unique_ptr<DesktopInput>, std::string> make_x11_input(const std::string& display_name,
                                                                        std::shared_ptr<KeySender> keys) {
  auto connection = x11::Connection::open(display_name);
  if (!connection) return std::unexpected(connection.error());
  auto owner = x11::ClipboardOwner::start(display_name);
  if (!owner) return std::unexpected(owner.error());
  return std::make_unique<X11DesktopInput>(std::move(*connection), std::move(*owner), std::move(keys));
}

}  // namespace ulo::platform
