#include "ulo/llm/command_prompt.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ulo::command {
namespace {

TEST(CommandPromptTest, SystemPromptsAreTheFixedTexts) {
  const auto rewrite = rewrite_prompt();
  const auto generate = generate_prompt();
  EXPECT_EQ(rewrite.size(), 935u);
  EXPECT_EQ(generate.size(), 849u);
  EXPECT_TRUE(rewrite.starts_with("Tu es Ulo Voice en mode commande. L'utilisateur a sélectionné"));
  EXPECT_TRUE(generate.starts_with("Tu es Ulo Voice en mode commande. L'utilisateur n'a rien sélectionné —"));
  for (const auto prompt : {rewrite, generate}) {
    EXPECT_NE(prompt.find(".\n\nRÈGLES :\n- Renvoie UNIQUEMENT"), std::string_view::npos);
    EXPECT_NE(prompt.back(), '\n');
  }
  EXPECT_TRUE(rewrite.ends_with("de \"Cordialement\" que l'utilisateur n'a pas demandé."));
  EXPECT_TRUE(generate.ends_with("(\"casual\", \"formel\", \"sec\", \"chaleureux\")."));
}

struct PromptCase {
  std::string name;
  std::optional<std::string> selection;
  bool rewrites;
  std::string user_message;
};

class BuildPromptTest : public testing::TestWithParam<PromptCase> {};

TEST_P(BuildPromptTest, PicksThePromptAndQuotesTheSelectionAsCaptured) {
  const auto& param = GetParam();
  const auto prompt = build_prompt("rends ça plus formel", param.selection);
  EXPECT_EQ(prompt.system, param.rewrites ? rewrite_prompt() : generate_prompt());
  EXPECT_EQ(prompt.user_message, param.user_message);
  EXPECT_EQ(is_usable_selection(param.selection), param.rewrites);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, BuildPromptTest,
    testing::Values(
        PromptCase{"nothing_selected", std::nullopt, false, "INSTRUCTION : rends ça plus formel"},
        PromptCase{"blank_selection", " \n\t\u00a0", false, "INSTRUCTION : rends ça plus formel"},
        PromptCase{"selection", "salut mec", true,
                   "INSTRUCTION : rends ça plus formel\n\nTEXTE SÉLECTIONNÉ :\n---\nsalut mec\n---"},
        PromptCase{"selection_spacing_kept", "  deux\nlignes \n", true,
                   "INSTRUCTION : rends ça plus formel\n\nTEXTE SÉLECTIONNÉ :\n---\n  deux\nlignes \n\n---"}),
    [](const auto& info) { return info.param.name; });

TEST(CommandRequestBodyTest, KeysInWireOrderWithoutTemperature) {
  const auto body = request_body(Prompt{"système", "INSTRUCTION : x"});
  ASSERT_TRUE(body);
  EXPECT_EQ(*body,
            "{\"model\":\"claude-haiku-4-5\",\"max_tokens\":2048,\"system\":\"système\",\"stream\":true,"
            "\"messages\":[{\"role\":\"user\",\"content\":\"INSTRUCTION : x\"}]}");
  EXPECT_FALSE(request_body(Prompt{"s", "\xFF"}));
}

}  // namespace
}  // namespace ulo::command
