#include <gtest/gtest.h>

#include "ulo/log.hpp"

namespace ulo::log {
namespace {

TEST(LogFilter, DirectivesPickTheLevelByLongestTargetPrefix) {
  struct Case {
    std::string directives;
    std::string target;
    Level expected;
  };
  const std::vector<Case> cases{
      {"", "ulo_voice::startup", Level::info},
      {"debug", "ulo_voice::startup", Level::debug},
      {"WARN", "ulo_voice::startup", Level::warn},
      {"warn,ulo_voice::bridge=trace", "ulo_voice::bridge", Level::trace},
      {"warn,ulo_voice::bridge=trace", "ulo_voice::startup", Level::warn},
      {"ulo_voice=error, ulo_voice::bridge=debug", "ulo_voice::bridge", Level::debug},
      {"ulo_voice::bridge=debug,ulo_voice=error", "ulo_voice::store", Level::error},
      {"off", "ulo_voice::startup", Level::off},
      {"ulo_voice::audio", "ulo_voice::audio", Level::trace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Filter::parse(c.directives).value().level_for(c.target), c.expected) << c.directives << " " << c.target;
  }
}

TEST(LogFilter, UnknownLevelIsAnError) {
  EXPECT_EQ(Filter::parse("ulo_voice=loud").error(), "unknown log level in directive `ulo_voice=loud`");
}

}  // namespace
}  // namespace ulo::log
