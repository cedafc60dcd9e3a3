#pragma once
// The desktop's input side: which application has the focus, giving the
// focus back, the clipboard, and synthesised keys (paste and copy chords,
// typed text). Every operation may block briefly; callers run them on the
// blocking pool.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::platform {

struct FocusedApp {
  std::string bundle_id;  // the application's identifier
  std::string name;       // its display name (the identifier when it has none)
  std::uint64_t window = 0;  // the native window that had the focus; 0 when unknown
  bool operator==(const FocusedApp&) const = default;
};

// Everything the clipboard offered when it was read: one entry per type
// (text, images, rich text...). An empty snapshot is an empty clipboard.
struct ClipboardSnapshot {
  struct Entry {
    std::string type;  // e.g. "UTF8_STRING", "image/png"
    std::string data;
  };
  std::vector<Entry> entries;
  // The clipboard's owner when it was read, to tell whether it changed since.
  std::uint64_t owner_stamp = 0;
  // The clipboard held something that could not be read (in time, or at
  // all). Its content is lost once we take the clipboard; giving back
  // nothing would then empty it, so it keeps what we put there instead.
  bool unread = false;

  bool gives_nothing_back() const { return unread && entries.empty(); }
};

enum class InputErrorKind { keyboard, internal };

struct InputError {
  InputErrorKind kind;
  std::string message;
};

class DesktopInput {
 public:
  virtual ~DesktopInput() = default;

  // nullopt when no application has the focus or it cannot be identified.
  virtual std::optional<FocusedApp> frontmost_application() = 0;
  // True when the focused window belongs to this process.
  virtual bool own_application_focused() = 0;
  // Asks the desktop to give the focus back to `app` (its window when known).
  // Returns once the request is made, not when the focus has moved.
  virtual std::expected<void, std::string> activate(const FocusedApp& app) = 0;

  // Whether keys can be synthesised at all (the analogue of accessibility trust).
  virtual bool can_synthesise_keys() = 0;
  // Whether global key presses can be observed (the analogue of input monitoring).
  virtual bool can_observe_keys() = 0;

  // Every type the clipboard offers, up to an implementation bound.
  virtual std::expected<ClipboardSnapshot, std::string> clipboard_snapshot() = 0;
  // Puts `text` on the clipboard, sends the paste chord to the focused window
  // and gives `previous` back once the target has taken the text (never over
  // a clipboard changed meanwhile). Returns when the chord is sent.
  virtual std::expected<void, InputError> paste_text(std::string_view text, ClipboardSnapshot previous) = 0;
  // Types `text` as key events, `delay_ms` between characters.
  virtual std::expected<void, InputError> type_text(std::string_view text, unsigned delay_ms) = 0;

  // For capturing the selection: the clipboard's text (nullopt when it holds
  // none), replacing it with text, sending the copy chord, and restoring.
  virtual std::expected<std::optional<std::string>, std::string> clipboard_text() = 0;
  virtual std::expected<void, std::string> set_clipboard_text(std::string_view text) = 0;
  virtual std::expected<void, InputError> send_copy_chord() = 0;
  virtual std::expected<void, std::string> restore_clipboard(const ClipboardSnapshot& snapshot) = 0;
};

}  // namespace ulo::platform
