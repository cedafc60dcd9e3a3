// The sign-in session commands against a real Secret Service: the test starts
// a private session bus with gnome-keyring in it (dbus-run-session), and runs
// itself again inside it. The inner run is selected by ULO_SECRET_SERVICE_CHILD.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "startup/command_wiring.hpp"
#include "ulo/platform/secret_service.hpp"

extern char** environ;

namespace ulo::app {
namespace {

using nlohmann::json;

// Absent in the outer run; in the inner run its value, "keyring" or "unreachable", picks the
// branch that the Commands test takes.
constexpr const char* child_variable = "ULO_SECRET_SERVICE_CHILD";

// Tries each PATH entry in turn: "/usr/bin:/bin" is cut at index 8, then "/bin" has no colon left
// and ends the loop. It tests existence only, not whether the file can be executed.
bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto end = rest.find(':');
    if (std::filesystem::exists(std::filesystem::path(rest.substr(0, end)) / program)) return true;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

// Runs `argv` with this process's environment, minus the desktop's session
// (no DISPLAY: a locked keyring would open a prompt) and plus `extra`.
int run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto name = text.substr(0, text.find('='));
    // Names in `extra` are dropped here and appended below, so the child never sees two values for
    // one name. The bus address goes even when `extra` lacks it, which keeps the child off the
    // desktop's bus.
    if (name == "DISPLAY" || name == "DBUS_SESSION_BUS_ADDRESS" || extra.contains(name)) continue;
    environment.push_back(text);
  }
  for (const auto& [name, value] : extra) environment.push_back(name + "=" + value);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  // These pointers refer into `environment`, so it must be complete by now: a later push_back
  // could move the strings and leave them dangling.
  for (auto& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns an error number instead of setting errno, so anything but 0 means that no
  // child was started.
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal has no exit code and yields -1, so it cannot be mistaken for
  // success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Resolved in this process, because /proc/self/exe read from the shell would name the shell
// instead.
std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Holds the inner half of both SecretService tests. Without the variable SetUp skips, so an
// ordinary run of the whole binary never touches the desktop's keyring.
class SecretServiceChild : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* mode = std::getenv(child_variable);
    if (mode == nullptr) GTEST_SKIP() << "runs only inside SecretService.* (its own session bus)";
    mode_ = mode;
    fixture.state().platform.secrets = platform::make_secret_service_store();
  }

  // Keeps both layers: the outer result is the router's, the inner one the command's, hence the
  // `->value()` and `->has_value()` chains below.
  CommandOutcome call(const std::string& name, const json& args = json::object()) {
    return router.invoke(name, args);
  }

  std::string mode_;
  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
};

TEST_F(SecretServiceChild, Commands) {
  // The router must accept the call and the command itself must fail; a null session here would
  // hide the missing service.
  if (mode_ == "unreachable") {
    const auto loaded = call("auth_load_session");
    ASSERT_TRUE(loaded.has_value());
    ASSERT_FALSE(loaded->has_value());
    EXPECT_EQ(loaded->error().code(), "keyring");
    EXPECT_NE(loaded->error().message().find("secret service is not reachable"), std::string::npos)
        << loaded->error().message();
    return;
  }
  // The expiry is -2^33, negative and too large for 32 bits, so a narrowed or unsigned value would
  // not survive the round trip.
  const Json session = {{"accessToken", "a.b.c"}, {"refreshToken", "r-123"}, {"expiresAt", -8589934592LL},
                        {"userId", "u-1"}};
  EXPECT_EQ(call("auth_load_session")->value(), Json(nullptr));
  ASSERT_TRUE(call("auth_store_session", {{"session", json(session)}})->has_value());
  EXPECT_EQ(call("auth_load_session")->value().dump(), session.dump());
  // Replaces rather than adds.
  auto second = session;
  second["refreshToken"] = "r-456";
  ASSERT_TRUE(call("auth_store_session", {{"session", json(second)}})->has_value());
  EXPECT_EQ(call("auth_load_session")->value().dump(), second.dump());
  EXPECT_TRUE(call("auth_clear_session")->has_value());
  // Clearing when nothing is stored must succeed as well.
  EXPECT_TRUE(call("auth_clear_session")->has_value());
  EXPECT_EQ(call("auth_load_session")->value(), Json(nullptr));
}

TEST(SecretService, SessionRoundTripThroughGnomeKeyring) {
  if (std::getenv(child_variable) != nullptr) GTEST_SKIP() << "already inside the session bus";
  if (!on_path("dbus-run-session") || !on_path("gnome-keyring-daemon")) {
    GTEST_SKIP() << "no Secret Service can run here: dbus-run-session and gnome-keyring-daemon are needed "
                    "(Debian packages dbus and gnome-keyring)";
  }
  testing_support::TempDir home;
  const auto runtime_dir = home.path() / "run";
  std::filesystem::create_directory(runtime_dir);
  // The XDG convention requires the runtime directory to be accessible to its owner alone.
  std::filesystem::permissions(runtime_dir, std::filesystem::perms::owner_all);
  // `sh -c` assigns the first argument after the script to $0, here this test's own path. The `&&`
  // runs the tests only if the keyring daemon's command succeeded, and `exec` replaces the shell,
  // so the exit status is that of the tests.
  const std::string script =
      "printf 'test-pass' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
      "exec \"$0\" --gtest_filter=SecretServiceChild.*";
  // dbus-run-session gives its child the new bus's address and exits with the child's status, so a
  // failed inner expectation arrives here as a nonzero code.
  const int status = run({"dbus-run-session", "--", "sh", "-c", script, self_path()},
                         {{child_variable, "keyring"}, {"HOME", home.path().string()},
                          {"XDG_RUNTIME_DIR", runtime_dir.string()}});
  EXPECT_EQ(status, 0) << "the round trip inside the private session bus failed (see its output above)";
}

TEST(SecretService, UnreachableServiceIsAnErrorNotAFallback) {
  if (std::getenv(child_variable) != nullptr) GTEST_SKIP() << "already inside the session bus";
  testing_support::TempDir home;
  // The address names a socket that does not exist in the fresh directory, so connecting fails
  // without any bus or keyring program being installed. HOME points to the same directory, where a
  // fallback file under it would show up in the emptiness check.
  const int status = run({self_path(), "--gtest_filter=SecretServiceChild.*"},
                         {{child_variable, "unreachable"},
                          {"HOME", home.path().string()},
                          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.path() / "no-bus").string()}});
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "nothing may be written in place of the secret store";
}

}  // namespace
}  // namespace ulo::app
