#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "ulo/error.hpp"

namespace ulo {
namespace {

TEST(Refusal, EveryCodeIsSnakeCaseAndUsedOnce) {
  const std::regex snake_case("[a-z]+(_[a-z]+)*");
  std::set<std::string_view> seen;
  for (const auto& info : refusal_table()) {
    EXPECT_TRUE(std::regex_match(std::string(info.code), snake_case)) << info.code;
    EXPECT_TRUE(seen.insert(info.code).second) << info.code << " is used twice";
    EXPECT_EQ(&refusal_info(info.refusal), &info) << info.code;
  }
}

TEST(Refusal, TravelsAsReasonBesideTheKindCodeAndMessage) {
  const std::vector<std::pair<AppError, std::string>> cases{
      {AppError(ErrorKind::io, "disk full"), R"({"code":"io","message":"io error: disk full"})"},
      {AppError(Refusal::model_in_use, "Ce modèle est en cours d'utilisation"),
       R"({"code":"settings","message":"settings error: Ce modèle est en cours d'utilisation","reason":"model_in_use"})"},
      {AppError(Refusal::desktop_shortcut_taken, "« <Super>d » is taken", {{"binding", "<Super>d"}, {"other", "Notes"}}),
       R"({"code":"shortcut","message":"global shortcut error: « <Super>d » is taken","reason":"desktop_shortcut_taken",)"
       R"("args":{"binding":"<Super>d","other":"Notes"}})"},
  };
  for (const auto& [error, json] : cases) EXPECT_EQ(error.to_json().dump(), json);
}

}  // namespace
}  // namespace ulo
