#include "command_mode/selection_capture.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "fake_desktop_input.hpp"
#include "ulo/platform/headless/headless_input.hpp"

namespace ulo::command {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeDesktopInput;
using Entries = std::vector<platform::ClipboardSnapshot::Entry>;

const Entries kUserText{{"UTF8_STRING", "abc"}};
const Entries kUserImage{{"image/png", std::string("\x89PNG\r\n", 6)}};

bool same(const Entries& left, const Entries& right) {
  if (left.size() != right.size()) return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    if (left[index].type != right[index].type || left[index].data != right[index].data) return false;
  }
  return true;
}

TEST(SelectionCaptureTest, CopiesTheSelectionThroughAFreshSentinelAndGivesTheClipboardBack) {
  FakeDesktopInput input;
  input.hold(kUserText);
  input.selection = "xyz";
  input.copy_delay = 30ms;
  const auto first = capture_selection(input);
  const auto second = capture_selection(input);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->selection, "xyz");
  EXPECT_TRUE(same(first->saved.entries, kUserText));
  EXPECT_TRUE(same(input.held(), kUserText));
  const auto written = input.written_texts();
  ASSERT_EQ(written.size(), 2u);
  const std::regex sentinel("__ulo_voice_sentinel_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}__");
  EXPECT_TRUE(std::regex_match(written[0], sentinel)) << written[0];
  EXPECT_NE(written[0], written[1]);
}

TEST(SelectionCaptureTest, AnsweredCopyEndsThePollAtOnce) {
  FakeDesktopInput input;
  input.selection = "xyz";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(capture_selection(input));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 150ms);
}

struct NothingCopiedCase {
  std::string name;
  Entries before;
};

class NothingCopiedTest : public testing::TestWithParam<NothingCopiedCase> {};

TEST_P(NothingCopiedTest, WaitsTheFullDelayAndRestoresEveryType) {
  FakeDesktopInput input;
  input.hold(GetParam().before);
  const auto started = std::chrono::steady_clock::now();
  const auto capture = capture_selection(input);
  ASSERT_TRUE(capture);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 180ms);
  EXPECT_EQ(capture->selection, std::nullopt);
  EXPECT_TRUE(same(input.held(), GetParam().before));
}

INSTANTIATE_TEST_SUITE_P(Clipboards, NothingCopiedTest,
                         testing::Values(NothingCopiedCase{"text", kUserText}, NothingCopiedCase{"image", kUserImage},
                                         NothingCopiedCase{"empty", {}}),
                         [](const auto& info) { return info.param.name; });

TEST(SelectionCaptureTest, ACopyLaterThanTheDelayIsNotASelection) {
  FakeDesktopInput input;
  input.hold(kUserText);
  input.selection = "trop tard";
  input.copy_delay = 400ms;
  const auto capture = capture_selection(input);
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->selection, std::nullopt);
  EXPECT_TRUE(same(input.held(), kUserText));
}

TEST(SelectionCaptureTest, BlankSelectionIsStillCaptured) {
  FakeDesktopInput input;
  input.selection = " \n ";
  const auto capture = capture_selection(input);
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->selection, " \n ");
}

TEST(SelectionCaptureTest, RefusedKeysFailWithTheKeyboardKindAndLeaveTheClipboardAlone) {
  FakeDesktopInput input;
  input.hold(kUserText);
  input.trusted = false;
  const auto capture = capture_selection(input);
  ASSERT_FALSE(capture);
  EXPECT_EQ(capture.error(), AppError(ErrorKind::keyboard, std::string(FakeDesktopInput::kKeysRefused)));
  EXPECT_TRUE(input.written_texts().empty());
  EXPECT_TRUE(same(input.held(), kUserText));
}

TEST(SelectionCaptureTest, RefusedSentinelIsAnInternalErrorAndTheClipboardSurvives) {
  FakeDesktopInput input;
  input.hold(kUserImage);
  input.sentinel_refused = true;
  const auto capture = capture_selection(input);
  ASSERT_FALSE(capture);
  EXPECT_EQ(capture.error(),
            AppError(ErrorKind::internal, "clipboard set sentinel failed: the clipboard is owned elsewhere"));
  EXPECT_TRUE(same(input.held(), kUserImage));
}

TEST(SelectionCaptureTest, HeadlessDesktopRefusesWithTheKeyboardKind) {
  platform::HeadlessInput input;
  const auto capture = capture_selection(input);
  ASSERT_FALSE(capture);
  EXPECT_EQ(capture.error().kind(), ErrorKind::keyboard);
  EXPECT_NE(capture.error().detail().find("aucun écran"), std::string::npos);
}

}  // namespace
}  // namespace ulo::command
