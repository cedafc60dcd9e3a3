#include "unicode_typist.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "synthesised_keys.hpp"
#include "typed_text.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "utf8_text.hpp"

namespace ulo::platform::x11 {
namespace {

// Before lending a key another character, the time the target gets to
// handle the events that used its previous one.
constexpr auto remap_settle = std::chrono::milliseconds(100);

KeySym keysym_for(char32_t point) {
  if (point == U'\n') return XK_Return;
  if (point == U'\t') return XK_Tab;
  // Latin-1 characters have their own keysyms; every other character has the
  // Unicode keysym range.
  if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF)) return point;
  return 0x01000000 | point;
}

// Splits the text into runs that need at most `capacity` distinct keysyms.
std::vector<std::vector<KeySym>> runs_of(const std::vector<char32_t>& points, std::size_t capacity) {
  std::vector<std::vector<KeySym>> runs(1);
  std::vector<KeySym> distinct;
  for (const auto point : points) {
    const KeySym sym = keysym_for(point);
    if (std::ranges::find(distinct, sym) == distinct.end()) {
      if (distinct.size() == capacity) {
        runs.emplace_back();
        distinct.clear();
      }
      distinct.push_back(sym);
    }
    runs.back().push_back(sym);
  }
  return runs;
}

std::vector<KeySym> distinct_of(const std::vector<KeySym>& run) {
  std::vector<KeySym> distinct;
  for (const auto sym : run) {
    if (std::ranges::find(distinct, sym) == distinct.end()) distinct.push_back(sym);
  }
  return distinct;
}

}  // namespace

UnicodeTypist::~UnicodeTypist() {
  for (const auto& [key, sym] : lent_) set(key, NoSymbol);
  XSync(display_, False);
}

// Keys the layout leaves empty, and the ones we lent before (unless a layout
// change has given them a meaning of their own since).
std::vector<KeyCode> UnicodeTypist::usable_keys() {
  int min = 0, max = 0;
  XDisplayKeycodes(display_, &min, &max);
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per_key_);
  std::vector<KeyCode> usable;
  std::map<KeyCode, KeySym> still_lent;
  for (int code = min; code <= max; ++code) {
    const auto key = static_cast<KeyCode>(code);
    const KeySym* syms = map + (code - min) * per_key_;
    const auto lent = lent_.find(key);
    if (std::all_of(syms, syms + per_key_, [](KeySym sym) { return sym == NoSymbol; })) {
      usable.push_back(key);
    } else if (lent != lent_.end() && syms[0] == lent->second) {
      usable.push_back(key);
      still_lent.insert(*lent);
    }
  }
  XFree(map);
  lent_ = std::move(still_lent);
  return usable;
}

void UnicodeTypist::set(KeyCode key, KeySym keysym) {
  // The same keysym at every shift level, so Shift cannot change it.
  std::vector<KeySym> syms(static_cast<std::size_t>(per_key_), NoSymbol);
  std::fill_n(syms.begin(), std::min(per_key_, 2), keysym);
  XChangeKeyboardMapping(display_, key, per_key_, syms.data(), 1);
}

void UnicodeTypist::lend(const std::vector<KeyCode>& keys, const std::vector<KeySym>& keysyms) {
  for (std::size_t index = 0; index < keysyms.size(); ++index) {
    if (lent_[keys[index]] == keysyms[index]) continue;
    set(keys[index], keysyms[index]);
    lent_[keys[index]] = keysyms[index];
  }
  XSync(display_, False);
}

std::expected<void, std::string> UnicodeTypist::type(std::string_view text, unsigned delay_ms, bool terminal) {
  const auto decoded = decode_utf8(text);
  if (!decoded) return std::unexpected(std::string("the text is not valid UTF-8"));
  const auto typeable = typeable_text(*decoded, terminal);
  if (typeable.dropped > 0) {
    log::info(log_targets::typing, "typing: control characters are not sent as keys",
              {{"count", typeable.dropped}, {"terminal", terminal}});
  }
  const auto keys = usable_keys();
  if (keys.empty()) return std::unexpected(std::string("the keyboard mapping has no free keycode"));
  bool first = true;
  for (const auto& run : runs_of(typeable.points, keys.size())) {
    if (!first) std::this_thread::sleep_for(remap_settle);
    first = false;
    const auto distinct = distinct_of(run);
    lend(keys, distinct);
    for (const auto sym : run) {
      const auto index = static_cast<std::size_t>(std::ranges::find(distinct, sym) - distinct.begin());
      send_synthesised_key(display_, keys[index], true);
      send_synthesised_key(display_, keys[index], false);
      XFlush(display_);
      if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
    XSync(display_, False);
  }
  return {};
}

}  // namespace ulo::platform::x11
