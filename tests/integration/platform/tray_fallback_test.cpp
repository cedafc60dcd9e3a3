// The tray where no StatusNotifier watcher runs (a desktop with no tray host,
// or only an X system tray): the indicator falls back to an X tray icon after
// a moment, and looks for its icon folder in the icon theme's search path
// with a loop that runs past the path's end unless it finds it (the ASan
// crash of the tray). The test starts a display and a private session bus
// with no watcher on it, and runs itself again inside them
// (ULO_TRAY_FALLBACK_CHILD): the folder is on the path before the fallback,
// and the inner run lives through it.

#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "temp_dir.hpp"
#include "ulo/platform/linux/gtk_shell.hpp"
#include "x_display.hpp"

namespace ulo::platform {
namespace {

constexpr const char* child_variable = "ULO_TRAY_FALLBACK_CHILD";
constexpr const char* child_assignment = "ULO_TRAY_FALLBACK_CHILD=1";

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Runs the main loop for `time`, as the application's would.
void spin_for(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool icon_theme_searches(const std::filesystem::path& folder) {
  gchar** path = nullptr;
  gint count = 0;
  gtk_icon_theme_get_search_path(gtk_icon_theme_get_default(), &path, &count);
  bool found = false;
  for (gint index = 0; index < count; ++index) found = found || folder == path[index];
  g_strfreev(path);
  return found;
}

TEST(TrayFallbackChild, LivesThroughTheFallbackToAnXTrayIcon) {
  if (std::getenv(child_variable) == nullptr) GTEST_SKIP() << "runs only inside TrayFallback.* (its own bus)";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display for GTK";
  testing_support::TempDir icons;
  auto tray = make_status_notifier_tray(icons.path().string());
  ASSERT_TRUE(tray->create({.open = [] {}, .show_panel = [] {}, .quit = [] {}}));
  // Before the fallback: the indicator stops its search on this folder, and
  // reads past the search path's end without it (its own append comes after).
  EXPECT_TRUE(icon_theme_searches(icons.path()));
  // The indicator finds no watcher, waits, falls back, and shows the icon.
  spin_for(std::chrono::milliseconds(1500));
  tray->set_visible(false);
  tray->set_visible(true);
  spin_for(std::chrono::milliseconds(300));
}

TEST(TrayFallback, WithoutAWatcherTheTrayFallsBackCleanly) {
  if (std::getenv(child_variable) != nullptr) GTEST_SKIP() << "already inside the private bus";
  test::XDisplay display({.window_manager = false});
  if (!display.error().empty()) GTEST_SKIP() << "no X display for the tray: " << display.error();
  testing_support::TempDir home;
  // Under AddressSanitizer the inner run checks no leaks: fontconfig, under
  // GTK, keeps its caches for the life of the process.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer_options =
      "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  const int status = test::run_program({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", child_assignment,
                                        "DISPLAY=" + display.name(), "HOME=" + home.path().string(), "NO_AT_BRIDGE=1",
                                        sanitizer_options, "dbus-run-session", "--", self_path(),
                                        "--gtest_filter=TrayFallbackChild.*"});
  if (status == 127 || status == -1) GTEST_SKIP() << "dbus-run-session is needed (Debian package dbus)";
  EXPECT_EQ(status, 0) << "the tray did not live through its fallback (see the output above)";
}

}  // namespace
}  // namespace ulo::platform
