// The desktop portal's signals as the app's presses and releases: keyboard
// repeats fold into the first press, a release without a press is dropped,
// and a press long after a lost release counts again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "press_folding.hpp"

namespace ulo::platform::portal {
namespace {

// "A<ms>" is an Activated signal at that time, "D" a Deactivated one; the
// result is what reached the app: "p" pressed, "r" released.
std::string fold(const std::vector<std::string>& signals) {
  PressFolding folding;
  std::string out;
  for (const auto& signal : signals) {
    const auto state = signal == "D" ? folding.deactivated() : folding.activated(std::stoull(signal.substr(1)));
    if (state) out += *state == KeyState::pressed ? "p" : "r";
  }
  return out;
}

TEST(PressFolding, OnePressAndOneReleasePerHold) {
  struct Case {
    const char* what;
    std::vector<std::string> signals;
    const char* reached;
  };
  const Case cases[] = {
      {"tap", {"A100", "D"}, "pr"},
      {"held with repeats", {"A100", "A760", "A800", "A840", "A1800", "D"}, "pr"},
      {"two holds", {"A100", "A140", "D", "A300", "D"}, "prpr"},
      {"release without a press", {"D", "A100", "D", "D"}, "pr"},
      {"presses only, far apart (a desktop that sends no release)", {"A100", "A5000", "A9000"}, "ppp"},
      {"a clock that went back starts a new press", {"A5000", "A100", "D"}, "ppr"},
  };
  for (const auto& [what, signals, reached] : cases) EXPECT_EQ(fold(signals), reached) << what;
}

}  // namespace
}  // namespace ulo::platform::portal
