#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.hpp"

namespace ulo::app {
namespace {

struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

// The program's command line with these arguments, its output captured.
Outcome run(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"ulo-voice"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int exit_code = run_command_line(static_cast<int>(argv.size()), argv.data(), "0.0-test");
  std::string out = testing::internal::GetCapturedStdout();
  return {exit_code, std::move(out), testing::internal::GetCapturedStderr()};
}

// How many lines of `text` start with `start`.
std::size_t lines_starting(const std::string& text, const std::string& start) {
  std::size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.starts_with(start) ? 1 : 0;
  return count;
}

// `text pipeline` belongs to the one `text` group of the other steps.
TEST(TextCommand, GroupIsSharedWithLaterSteps) {
  const Outcome pipeline = run({"text", "pipeline", "--help"});
  EXPECT_EQ(pipeline.exit_code, 0) << pipeline.err;
  EXPECT_NE(pipeline.out.find("Usage: ulo-voice text pipeline [OPTIONS]"), std::string::npos) << pipeline.out;

  const Outcome group = run({"text", "--help"});
  EXPECT_NE(group.out.find("  itn "), std::string::npos) << group.out;
  EXPECT_NE(group.out.find("  pipeline "), std::string::npos) << group.out;

  const Outcome program = run({"--help"});
  EXPECT_EQ(lines_starting(program.out, "  text "), 1u) << program.out;
}

TEST(TextCommand, StepNeedsASubcommand) {
  const Outcome text = run({"text"});
  EXPECT_EQ(text.exit_code, 106);  // CLI11's exit code for a missing required argument
  EXPECT_NE(text.err.find("A subcommand is required"), std::string::npos) << text.err;
}

}  // namespace
}  // namespace ulo::app
