#pragma once
// Shared set-up of the desktop input tests: a private display with a window
// manager, a connection acting as the user (XTest keys, window queries), GTK
// text windows and xterm as targets, and the clipboard seen through xclip.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "temp_dir.hpp"
#include "ulo/platform/linux/x11_input.hpp"
#include "x_display.hpp"

namespace ulo::test {
using testing_support::TempDir;
}

namespace ulo::test {

using namespace std::chrono_literals;

inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

struct TargetWindow {
  pid_t pid = -1;
  Window window = None;
  std::filesystem::path output;  // what the window shows
  std::string text() const { return file_text(output); }
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<XDisplay>();
    if (!display_->error().empty()) GTEST_SKIP() << "no X server for desktop tests: " << display_->error();
    user_ = XOpenDisplay(display_->name().c_str());
    ASSERT_NE(user_, nullptr);
  }

  void TearDown() override {
    if (user_) XCloseDisplay(user_);
    display_.reset();
  }

  const std::string& display_name() const { return display_->name(); }

  Window active_window() { return display_->active_window(); }

  TargetWindow open_text_window(const std::string& window_class = "UloTarget",
                                const std::map<std::string, std::string>& environment = {}) {
    TargetWindow target;
    target.output = temp_.path() / (window_class + "-" + std::to_string(++windows_) + ".txt");
    target.pid = display_->spawn({ULO_TEXT_WINDOW, target.output.string(), window_class}, environment);
    target.window = display_->wait_for_active_window_of(target.pid);
    // GTK needs a moment after mapping before its text area takes keys.
    std::this_thread::sleep_for(300ms);
    return target;
  }

  // xterm running `cat` without line buffering or echo, so each character
  // that reaches it lands in the output file at once. Stock xterm has no
  // clipboard paste key; this binds the usual terminal one.
  TargetWindow open_terminal() {
    TargetWindow target;
    target.output = temp_.path() / ("terminal-" + std::to_string(++windows_) + ".txt");
    target.pid = display_->spawn(
        {"xterm", "-u8", "-xrm", "XTerm*VT100.translations: #override Ctrl Shift <Key>V: insert-selection(CLIPBOARD)",
         "-e", "sh", "-c", "stty -icanon -echo; exec cat > \"$0\"", target.output.string()},
        {{"LC_ALL", "C.UTF-8"}});
    target.window = display_->wait_for_active_window_of(target.pid);
    std::this_thread::sleep_for(300ms);
    return target;
  }

  // The user presses or releases a key (by its keysym on the current layout).
  void user_key(KeySym keysym, bool press) { user_keycode(XKeysymToKeycode(user_, keysym), press); }
  void user_keycode(KeyCode key, bool press) {
    XTestFakeKeyEvent(user_, key, press ? True : False, CurrentTime);
    XSync(user_, False);
  }

  // The clipboard through xclip, as any other program sees it.
  void put_on_clipboard(const std::string& data, const std::string& type = "UTF8_STRING") {
    const auto file = temp_.path() / ("clip-" + std::to_string(++clips_));
    std::ofstream(file, std::ios::binary) << data;
    display_->spawn({"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file.string()});
    ASSERT_TRUE(eventually([&] { return clipboard(type) == data; })) << "xclip did not take the clipboard";
  }

  std::string clipboard(const std::string& type = "UTF8_STRING") {
    const auto file = temp_.path() / "clipboard-out";
    std::filesystem::remove(file);
    display_->run({"sh", "-c", "xclip -selection clipboard -o -t \"$0\" > \"$1\" 2>/dev/null", type, file.string()});
    return file_text(file);
  }

  std::unique_ptr<XDisplay> display_;
  Display* user_ = nullptr;
  TempDir temp_;

 private:
  int windows_ = 0;
  int clips_ = 0;
};

// The desktop with our X11 input connected to it.
class DesktopInputTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    auto made = platform::make_x11_input(display_name());
    ASSERT_TRUE(made) << made.error();
    input_ = std::move(*made);
  }
  void TearDown() override {
    input_.reset();
    DesktopTest::TearDown();
  }

  // The user selects everything in the focused window (Ctrl+A).
  void select_all() {
    user_key(XK_Control_L, true);
    user_key(XK_a, true);
    user_key(XK_a, false);
    user_key(XK_Control_L, false);
  }

  std::unique_ptr<platform::DesktopInput> input_;
};

}  // namespace ulo::test
