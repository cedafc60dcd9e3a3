// What the typing fallback sends: text, never a control character that the
// target would take as a command.

#include <gtest/gtest.h>

#include "typed_text.hpp"

namespace ulo::test {
namespace {

using platform::x11::typeable_text;

TEST(TypeableText, ControlCharactersNeverBecomeKeys) {
  struct Case {
    std::u32string in;
    bool terminal;
    std::u32string out;
    std::size_t dropped;
  };
  const std::vector<Case> cases{
      {U"Été à 23 €", false, U"Été à 23 €", 0},
      {U"ligne\nsuivante\ttab", false, U"ligne\nsuivante\ttab", 0},
      {U"ls\nrm -rf x\t!", true, U"ls rm -rf x !", 2},
      {U"a\rb\x1b[2Jc\x7f\x85" U"d\x01", false, U"ab[2Jcd", 5},
      {U"\r\n", true, U" ", 2},
  };
  for (const auto& c : cases) {
    const auto typed = typeable_text({c.in.begin(), c.in.end()}, c.terminal);
    EXPECT_EQ(std::u32string(typed.points.begin(), typed.points.end()), c.out);
    EXPECT_EQ(typed.dropped, c.dropped);
  }
}

}  // namespace
}  // namespace ulo::test
