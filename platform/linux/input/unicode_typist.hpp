#pragma once
// Typing any Unicode text through XTest by lending spare keycodes (ones the
// layout leaves empty) the characters' keysyms, so that capitals, accents
// and emoji come out right whatever the layout.
//
// Programs look a keycode's meaning up when they handle the key event, and
// may re-read the mapping only then: a lent key keeps its character until
// the next text needs it (or the typist goes), never just after the press.

#include <X11/Xlib.h>

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ulo::platform::x11 {

class UnicodeTypist {
 public:
  explicit UnicodeTypist(Display* display) : display_(display) {}
  ~UnicodeTypist();
  UnicodeTypist(const UnicodeTypist&) = delete;
  UnicodeTypist& operator=(const UnicodeTypist&) = delete;

  // Types the text part of `text` (see typed_text.hpp); `terminal` when the
  // target is a terminal emulator.
  std::expected<void, std::string> type(std::string_view text, unsigned delay_ms, bool terminal);

 private:
  std::vector<KeyCode> usable_keys();
  void lend(const std::vector<KeyCode>& keys, const std::vector<KeySym>& keysyms);
  void set(KeyCode key, KeySym keysym);

  Display* display_;
  int per_key_ = 0;
  std::map<KeyCode, KeySym> lent_;
};

}  // namespace ulo::platform::x11
