// The permission, login-item and tray commands with real files and real
// programs: fake settings programs and editors on PATH record how they were
// started.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "app_fixture.hpp"
#include "startup/command_wiring.hpp"
#include "ulo/atomic_file.hpp"
#include "file_audio_host.hpp"
#include "ulo/platform/login_item.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer from
  // getenv. The name is kept as a bare pointer and must outlive the object, as a literal does.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again, not left empty. The casts give both
  // branches the type void.
  ~ScopedEnv() { old_ ? (void)setenv(name_, old_->c_str(), 1) : (void)unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs the whole command table with a PATH that holds only the fixture's bin directory, so a
// program looked up there is found only if the test installed it. The session presents itself as
// GNOME.
class DesktopCommands : public ::testing::Test {
 protected:
  DesktopCommands() {
    std::filesystem::create_directories(bin());
    // No input device at all.
    fixture.state().platform.audio = std::make_shared<platform::FileAudioHost>(
        std::vector<platform::VirtualInput>{}, std::nullopt, std::nullopt);
  }

  std::filesystem::path bin() const { return fixture.root() / "bin"; }
  std::filesystem::path record() const { return fixture.root() / "started.txt"; }

  // A program that appends its name and arguments to the record file.
  void install(const std::string& program) {
    const auto file = bin() / program;
    // The stream is a temporary, closed at the end of the statement; a script still open for
    // writing could not be executed. The shell has an absolute path and echo is built into it, so
    // the narrowed PATH does no harm.
    std::ofstream(file) << "#!/bin/sh\necho \"" << program << " $*\" >> '" << record().string() << "'\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }

  // What the started program wrote, once it has written a whole line (the
  // shell creates the file before the program writes to it).
  std::string started() {
    // The started program runs on its own, so the file is polled up to 150 times at 20 ms, about 3
    // seconds. After that the text is returned as it is, and the caller's comparison fails if
    // nothing came.
    std::string text;
    for (int i = 0; i < 150; ++i) {
      text = read_file(record()).value_or("");
      if (text.ends_with('\n')) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
  }

  // Flattens both result layers into one json: a router rejection becomes an object with the key
  // "rejected", a handler's error its own json, and a success its value, which is null for
  // commands that have nothing to tell.
  json call(const std::string& command, json args = json::object()) {
    const auto outcome = router.invoke(command, args);
    if (!outcome) return json{{"rejected", outcome.error().message}};
    return *outcome ? json(**outcome) : json(outcome->error().to_json());
  }

  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  // These come after fixture because they use its root. They are destroyed first, so the
  // environment is restored before the fixture goes.
  ScopedEnv path_{"PATH", (fixture.root() / "bin").string()};
  ScopedEnv desktop_{"XDG_CURRENT_DESKTOP", "GNOME"};
};

TEST_F(DesktopCommands, OpenSettingsStartsTheDesktopsPanel) {
  install("gnome-control-center");
  EXPECT_EQ(call("permissions_open_settings", {{"pane", "accessibility"}}), nullptr);
  // The pane's name is translated into the one the GNOME program knows, here universal-access.
  EXPECT_EQ(started(), "gnome-control-center universal-access\n");
}

TEST_F(DesktopCommands, OpenSettingsFallsBackToOurHelpPage) {
  // With no settings program on PATH, a GNOME session too ends at the help page.
  install("xdg-open");
  EXPECT_EQ(call("permissions_open_settings", {{"pane", "microphone"}}), nullptr);
  const auto page = fixture.state().paths.cache_dir / "help" / "permissions.html";
  EXPECT_EQ(started(), "xdg-open file://" + page.string() + "\n");
  // The page must really have been written, not just be named in the URL.
  EXPECT_NE(read_file(page).value().find("Autorisations d'Aurelo"), std::string::npos);
}

TEST_F(DesktopCommands, OpenSettingsErrors) {
  // Pane names are case-sensitive: the capital alone makes this one unknown.
  EXPECT_EQ(call("permissions_open_settings", {{"pane", "Microphone"}}),
            (json{{"code", "settings"},
                  {"message", "settings error: volet de permission inconnu : Microphone"},
                  {"reason", "permission_pane_unknown"},
                  {"args", {{"pane", "Microphone"}}}}));
  // Nothing to start the help page with.
  const auto failed = call("permissions_open_settings", {{"pane", "microphone"}});
  EXPECT_EQ(failed["code"], "internal");
  EXPECT_EQ(failed["reason"], "system_settings_unavailable");
  // What follows the prefix is the reason for the failed start, whose wording is not pinned here.
  EXPECT_TRUE(failed["args"]["why"].get<std::string>().starts_with("xdg-open: ")) << failed;
  EXPECT_TRUE(failed["message"].get<std::string>().starts_with(
      "internal error: impossible d'ouvrir les réglages du système : xdg-open: "))
      << failed;
  EXPECT_FALSE(std::filesystem::exists(record()));
}

TEST_F(DesktopCommands, OpenAppStartsAnInstalledEditor) {
  install("mousepad");
  EXPECT_EQ(call("permissions_open_app", {{"name", "notes"}}), nullptr);
  // The script prints its name, a space and its arguments; with no arguments the space remains
  // before the line end.
  EXPECT_EQ(started(), "mousepad \n");
  // Unlike an unknown pane, an unknown app is reported without a reason or args.
  EXPECT_EQ(call("permissions_open_app", {{"name", "photos"}}),
            (json{{"code", "settings"}, {"message", "settings error: app d'onboarding inconnue : photos"}}));
}

// The application blocks SIGINT and SIGTERM in its threads; what it starts
// must not inherit that (it could not be stopped).
TEST_F(DesktopCommands, StartedProgramsTakeSignalsAgain) {
  // Written by hand because install() records arguments, while this test needs the signal mask of
  // the started process.
  const auto file = bin() / "gnote";
  // grep takes the shell's place and reads its own mask: the shell itself
  // blocks every signal for a moment while it starts a child.
  std::ofstream(file) << "#!/bin/sh\nexec /bin/grep SigBlk /proc/self/status >> '" << record().string() << "'\n";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  // A child inherits the mask of the thread that forks it, so blocking in this thread around the
  // call is enough to recreate the case. The mask is lifted before the assertions, so a failed one
  // leaves nothing blocked for later tests.
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  const auto result = call("permissions_open_app", {{"name", "notes"}});
  pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
  EXPECT_EQ(result, nullptr);
  // The kernel prints the mask in hexadecimal, with signal n at bit n-1. An inherited SIGINT (2)
  // and SIGTERM (15) would read 0000000000004002.
  EXPECT_EQ(started(), "SigBlk:\t0000000000000000\n");
}

TEST_F(DesktopCommands, OpenAppWithoutAnyEditor) {
  EXPECT_EQ(call("permissions_open_app", {{"name", "textedit"}}),
            (json{{"code", "internal"},
                  {"message", "internal error: impossible d'ouvrir l'éditeur de texte : aucune application installée"},
                  {"reason", "sample_app_missing"},
                  {"args", {{"app", "l'éditeur de texte"}}}}));
}

TEST_F(DesktopCommands, PermissionsWithoutDisplayOrMicrophone) {
  ScopedEnv no_display("DISPLAY", "");
  // The microphone is denied because the audio host set by the fixture has no inputs.
  EXPECT_EQ(call("permissions_status"),
            (json{{"microphone", "denied"}, {"accessibility", false}, {"inputMonitoring", false}}));
  EXPECT_EQ(call("permissions_open_settings"), (json{{"rejected", "command `permissions_open_settings`: missing argument `pane`"}}));
}

TEST_F(DesktopCommands, LoginItemOfTheHeadlessShell) {
  EXPECT_EQ(call("login_item_status"), (json{{"available", false}, {"enabled", false}}));
  // Without a login item, asking for the status still works, while both attempts to change it give
  // this same error.
  const json unavailable{{"code", "io"},
                         {"message", "io error: le lancement au démarrage n'est disponible qu'avec le bureau"}};
  EXPECT_EQ(call("login_item_enable"), unavailable);
  EXPECT_EQ(call("login_item_disable"), unavailable);
}

TEST_F(DesktopCommands, LoginItemAsAnAutostartEntry) {
  // Moves the autostart directory under the fixture's root, so the entry of the user running the
  // tests is left alone.
  ScopedEnv config("XDG_CONFIG_HOME", (fixture.root() / "config").string());
  // Replaced after the router was built: the commands have to look up the login item in the state
  // at the time of the call.
  fixture.state().platform.login_item = platform::make_xdg_autostart_login_item();
  const auto entry = fixture.root() / "config" / "autostart" / "com.quenlar.voice.desktop";
  EXPECT_EQ(call("login_item_status"), (json{{"available", true}, {"enabled", false}}));
  EXPECT_EQ(call("login_item_enable"), nullptr);
  // The line feed in the pattern makes sure that the key starts a line.
  EXPECT_NE(read_file(entry).value().find("\nExec="), std::string::npos);
  EXPECT_EQ(call("login_item_status"), (json{{"available", true}, {"enabled", true}}));
  // Turned off by another tool: not enabled.
  ASSERT_TRUE(write_file_atomically(entry, read_file(entry).value() + "Hidden=true\n", 0644));
  EXPECT_EQ(call("login_item_status"), (json{{"available", true}, {"enabled", false}}));
  EXPECT_EQ(call("login_item_disable"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(entry));
  // Disabling twice is no error: an entry already gone is the wanted result.
  EXPECT_EQ(call("login_item_disable"), nullptr);
}

TEST_F(DesktopCommands, TrayButtons) {
  // The panel is shown first, since otherwise its absence after the command would prove nothing.
  auto& shell = *fixture.state().platform.shell;
  (void)shell.show_window("tray-panel");
  EXPECT_EQ(call("tray_open_settings"), nullptr);
  EXPECT_FALSE(shell.is_visible("tray-panel"));
  EXPECT_TRUE(shell.is_visible("settings"));
  EXPECT_EQ(call("window_start_drag", {{"label", "overlay"}}), nullptr);
  EXPECT_EQ(call("window_start_drag", {{"label", "nope"}}),
            (json{{"code", "window"}, {"message", "window error: window `nope` not found"}}));
}

}  // namespace
}  // namespace ulo::app
