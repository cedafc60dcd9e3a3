#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "cli/text_command.hpp"

namespace ulo::app {
namespace {

// Other tools add their own step to the same `text` group.
TEST(TextCommand, GroupIsSharedWithLaterSteps) {
  CLI::App app;
  int exit_code = -1;
  add_text_commands(app, exit_code);
  CLI::App* group = text_group(app);
  ASSERT_EQ(group, text_group(app));
  bool ran = false;
  group->add_subcommand("pipeline", "")->callback([&] { ran = true; });
  app.parse(std::vector<std::string>{"pipeline", "text"});  // CLI11 takes the arguments in reverse order
  EXPECT_TRUE(ran);
  EXPECT_EQ(app.get_subcommands([](CLI::App* command) { return command->get_name() == "text"; }).size(), 1u);
}

TEST(TextCommand, StepNeedsASubcommand) {
  CLI::App app;
  int exit_code = -1;
  add_text_commands(app, exit_code);
  EXPECT_THROW(app.parse(std::vector<std::string>{"text"}), CLI::RequiredError);
}

}  // namespace
}  // namespace ulo::app
