// The virtual keyboard's keymaps, compiled by xkbcommon as a compositor and
// its clients do: Control, Shift, C and V where a real keyboard has them,
// every typed symbol on its own key (capitals, accents, emoji, line feeds),
// and none of ours on the highest key code, which GTK never looks up.

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "keymap_text.hpp"

namespace ulo::platform::wayland {
namespace {

constexpr std::uint32_t xkb_offset = 8;

struct KeymapDeleter {
  void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

std::unique_ptr<xkb_keymap, KeymapDeleter> compile(const std::vector<KeySymbol>& keys) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(xkb_keymap_new_from_string(
      context, keymap_text(keys).c_str(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  xkb_context_unref(context);
  return keymap;
}

xkb_keysym_t symbol_at(xkb_keymap* keymap, std::uint32_t key) {
  const xkb_keysym_t* found = nullptr;
  const int count = xkb_keymap_key_get_syms_by_level(keymap, key + xkb_offset, 0, 0, &found);
  return count == 1 ? found[0] : XKB_KEY_NoSymbol;
}

TEST(KeymapText, PutsEverySymbolOnItsOwnKey) {
  // Enough symbols to pass the fixed keys' codes.
  std::vector<char32_t> text{U'É', U'à', U'€', U'—', U'😀', U'\n', U'Œ'};
  for (char32_t letter = U'a'; letter <= U'z'; ++letter) text.push_back(letter);
  for (char32_t digit = U'0'; digit <= U'9'; ++digit) text.push_back(digit);
  std::vector<KeySymbol> keys;
  for (std::size_t index = 0; index < text.size(); ++index) keys.emplace_back(symbol_key(index), keysym_for(text[index]));
  const auto keymap = compile(keys);
  ASSERT_NE(keymap, nullptr);

  EXPECT_EQ(symbol_at(keymap.get(), control_key), XKB_KEY_Control_L);
  EXPECT_EQ(symbol_at(keymap.get(), shift_key), XKB_KEY_Shift_L);
  EXPECT_EQ(symbol_at(keymap.get(), copy_key), XKB_KEY_c);
  EXPECT_EQ(symbol_at(keymap.get(), paste_key), XKB_KEY_v);
  std::uint32_t highest = paste_key;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto key = symbol_key(index);
    EXPECT_TRUE(key != control_key && key != shift_key && key != copy_key && key != paste_key) << key;
    highest = std::max(highest, key);
    const auto symbol = symbol_at(keymap.get(), key);
    EXPECT_EQ(symbol, keys[index].second) << "symbol " << index;
    if (text[index] != U'\n') {
      EXPECT_EQ(xkb_keysym_to_utf32(symbol), static_cast<std::uint32_t>(text[index])) << "symbol " << index;
    }
  }
  EXPECT_EQ(symbol_at(keymap.get(), symbol_key(5)), XKB_KEY_Return);
  EXPECT_GT(xkb_keymap_max_keycode(keymap.get()), highest + xkb_offset);
  EXPECT_LE(symbol_key(max_symbols_per_keymap - 1) + xkb_offset, 255u);
  // The masks the keyboard sends with a chord are the keymap's own.
  EXPECT_EQ(1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_CTRL), control_mask);
  EXPECT_EQ(1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT), shift_mask);
}

// What the typing fallback sends through the virtual keyboard: text, never
// a control character the target would take as a command.
TEST(TypedKeys, ControlCharactersNeverBecomeKeys) {
  struct Case {
    std::u32string text;
    bool terminal;
    std::vector<xkb_keysym_t> keys;
    std::size_t dropped;
  };
  const std::vector<Case> cases{
      {U"Été", false, {XKB_KEY_Eacute, XKB_KEY_t, XKB_KEY_eacute}, 0},
      {U"a\nb\tc", false, {XKB_KEY_a, XKB_KEY_Return, XKB_KEY_b, XKB_KEY_Tab, XKB_KEY_c}, 0},
      {U"ls\nrm x\t", true, {XKB_KEY_l, XKB_KEY_s, XKB_KEY_space, XKB_KEY_r, XKB_KEY_m, XKB_KEY_space, XKB_KEY_x,
                              XKB_KEY_space}, 2},
      {U"a\rb\x1b" U"c\b\x7f" U"d", false, {XKB_KEY_a, XKB_KEY_b, XKB_KEY_c, XKB_KEY_d}, 4},
      {U"\r\n", true, {XKB_KEY_space}, 2},
  };
  for (const auto& c : cases) {
    const auto typed = typed_keys({c.text.begin(), c.text.end()}, c.terminal);
    EXPECT_EQ(typed.keys, c.keys) << "case " << (&c - cases.data());
    EXPECT_EQ(typed.dropped, c.dropped) << "case " << (&c - cases.data());
    for (const auto forbidden : {XKB_KEY_Escape, XKB_KEY_BackSpace, XKB_KEY_Delete, XKB_KEY_Linefeed}) {
      EXPECT_EQ(std::count(typed.keys.begin(), typed.keys.end(), forbidden), 0);
    }
  }
}

}  // namespace
}  // namespace ulo::platform::wayland
