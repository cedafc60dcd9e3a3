// Shortcuts read from keyboard event devices: recorded `input_event` streams
// (with the SYN and MSC records a real keyboard interleaves) against the
// bindings of a hold shortcut, a combination and a lone right Alt.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "evdev_codes.hpp"
#include "key_stream.hpp"
#include "ulo/shortcut.hpp"

namespace ulo::platform::wayland {
namespace {

constexpr std::size_t right_alt = 0;      // AltRight alone
constexpr std::size_t super_shift_v = 1;  // Super+Shift+KeyV
constexpr std::size_t f9 = 2;             // F9

std::vector<KeyBinding> bindings() {
  return {{KEY_RIGHTALT, 0, true},
          {KEY_V, modifier_super | modifier_shift, false},
          {KEY_F9, 0, false}};
}

// "+K" press, "-K" release, "*K" repeat; a SYN_REPORT and an MSC_SCAN follow
// each key record as on a real device.
std::vector<input_event> stream(const std::vector<std::pair<char, std::uint16_t>>& keys) {
  std::vector<input_event> events;
  for (const auto& [kind, key] : keys) {
    events.push_back(input_event{{}, EV_MSC, MSC_SCAN, 0x70000 + key});
    events.push_back(input_event{{}, EV_KEY, key, kind == '+' ? 1 : kind == '-' ? 0 : 2});
    events.push_back(input_event{{}, EV_SYN, SYN_REPORT, 0});
  }
  return events;
}

struct StreamCase {
  const char* name;
  std::vector<std::pair<char, std::uint16_t>> keys;
  std::vector<KeyTransition> expected;
};

class KeyStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(KeyStreamTest, GivesThePressesAndReleasesOfTheBindings) {
  KeyStreamMatcher matcher(bindings());
  std::vector<KeyTransition> seen;
  for (const auto& event : stream(GetParam().keys)) {
    for (const auto& transition : matcher.feed(event)) seen.push_back(transition);
  }
  EXPECT_EQ(seen, GetParam().expected);
}

using S = KeyState;
INSTANTIATE_TEST_SUITE_P(
    Streams, KeyStreamTest,
    testing::Values(
        StreamCase{"lone_alt_held_and_released",
                   {{'+', KEY_RIGHTALT}, {'*', KEY_RIGHTALT}, {'*', KEY_RIGHTALT}, {'-', KEY_RIGHTALT}},
                   {{right_alt, S::pressed}, {right_alt, S::released}}},
        StreamCase{"altgr_typing_interrupts_without_release",
                   {{'+', KEY_RIGHTALT}, {'+', KEY_E}, {'-', KEY_E}, {'+', KEY_E}, {'-', KEY_E}, {'-', KEY_RIGHTALT}},
                   {{right_alt, S::pressed}, {right_alt, S::interrupted}}},
        StreamCase{"alt_pressed_inside_a_chord_is_no_shortcut",
                   {{'+', KEY_LEFTCTRL}, {'+', KEY_RIGHTALT}, {'-', KEY_RIGHTALT}, {'-', KEY_LEFTCTRL}},
                   {}},
        StreamCase{"combination_with_its_modifiers",
                   {{'+', KEY_LEFTMETA}, {'+', KEY_RIGHTSHIFT}, {'+', KEY_V}, {'*', KEY_V}, {'-', KEY_V},
                    {'-', KEY_RIGHTSHIFT}, {'-', KEY_LEFTMETA}},
                   {{super_shift_v, S::pressed}, {super_shift_v, S::released}}},
        StreamCase{"combination_released_after_its_modifiers",
                   {{'+', KEY_LEFTMETA}, {'+', KEY_LEFTSHIFT}, {'+', KEY_V}, {'-', KEY_LEFTSHIFT},
                    {'-', KEY_LEFTMETA}, {'-', KEY_V}},
                   {{super_shift_v, S::pressed}, {super_shift_v, S::released}}},
        StreamCase{"combination_missing_a_modifier",
                   {{'+', KEY_LEFTMETA}, {'+', KEY_V}, {'-', KEY_V}, {'-', KEY_LEFTMETA}}, {}},
        StreamCase{"combination_with_an_extra_modifier",
                   {{'+', KEY_LEFTCTRL}, {'+', KEY_LEFTMETA}, {'+', KEY_LEFTSHIFT}, {'+', KEY_V}, {'-', KEY_V}},
                   {}},
        StreamCase{"single_key_held_with_repeats_then_again",
                   {{'+', KEY_F9}, {'*', KEY_F9}, {'-', KEY_F9}, {'+', KEY_F9}, {'-', KEY_F9}},
                   {{f9, S::pressed}, {f9, S::released}, {f9, S::pressed}, {f9, S::released}}},
        StreamCase{"single_key_while_lone_alt_held",
                   {{'+', KEY_RIGHTALT}, {'+', KEY_F9}, {'-', KEY_F9}, {'-', KEY_RIGHTALT}},
                   {{right_alt, S::pressed}, {right_alt, S::interrupted}}},
        StreamCase{"release_without_press_is_ignored", {{'-', KEY_F9}, {'-', KEY_RIGHTALT}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EvdevCodes, MapPositionsAndModifiers) {
  EXPECT_EQ(evdev_code_for("KeyQ"), KEY_Q);
  EXPECT_EQ(evdev_code_for("AltRight"), KEY_RIGHTALT);
  EXPECT_EQ(evdev_code_for("F18"), KEY_F18);
  EXPECT_EQ(evdev_code_for("NoSuchKey"), std::nullopt);
  EXPECT_EQ(modifier_bit_of(KEY_RIGHTMETA), modifier_super);
  EXPECT_EQ(modifier_bit_of(KEY_A), 0);
}

}  // namespace
}  // namespace ulo::platform::wayland
