#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "temp_dir.hpp"
#include "ulo/platform/opener.hpp"

namespace ulo::platform {
namespace {

std::set<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::set<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A descriptor opened the way some libraries still do: without close-on-exec.
class InheritableDescriptor {
 public:
  explicit InheritableDescriptor(int number) : number_(number) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, number_);
    ::close(fd);
  }
  ~InheritableDescriptor() { ::close(number_); }
  InheritableDescriptor(const InheritableDescriptor&) = delete;
  InheritableDescriptor& operator=(const InheritableDescriptor&) = delete;

 private:
  int number_;
};

// What a started program (a browser, a settings panel) receives: the standard
// streams and the user's environment, never our descriptors, the provider
// key or our own settings such as the proxy token.
TEST(SpawnDetached, ChildGetsNoSecretsAndNoDescriptors) {
  testing_support::TempDir dir("spawn");
  const InheritableDescriptor database(57);
  const InheritableDescriptor socket(58);
  ::setenv("ANTHROPIC_API_KEY", "sk-ant-test-key", 1);
  ::setenv("ULO_CLEANUP_PROXY_TOKEN", "proxy-token", 1);
  ::setenv("SPAWN_TEST_VISIBLE", "visible", 1);

  const auto done = dir / "done";
  const std::string script =
      "for fd in /proc/$$/fd/*; do echo \"${fd##*/}\"; done > fds; env > environment; : > done";
  ASSERT_TRUE(spawn_detached({"sh", "-c", "cd '" + dir.path().string() + "' && " + script}).has_value());
  ::unsetenv("ANTHROPIC_API_KEY");
  ::unsetenv("ULO_CLEANUP_PROXY_TOKEN");
  ::unsetenv("SPAWN_TEST_VISIBLE");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(done) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(std::filesystem::exists(done)) << "the child did not run";

  const auto fds = lines_of(dir / "fds");
  EXPECT_FALSE(fds.contains("57")) << "inherited a descriptor";
  EXPECT_FALSE(fds.contains("58")) << "inherited a descriptor";
  EXPECT_TRUE(fds.contains("0") && fds.contains("2"));

  const auto environment = lines_of(dir / "environment");
  EXPECT_TRUE(environment.contains("SPAWN_TEST_VISIBLE=visible"));
  for (const auto& entry : environment) {
    EXPECT_FALSE(entry.starts_with("ANTHROPIC_") || entry.starts_with("ULO_")) << entry;
  }
}

}  // namespace
}  // namespace ulo::platform
