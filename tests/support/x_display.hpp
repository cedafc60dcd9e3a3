#pragma once
// A private X server for desktop tests: Xvfb on a display number it picks
// itself (-displayfd), optionally with the openbox window manager, and helper
// programs started on it. Everything started here is stopped when the object
// goes, and dies with the test process if it is killed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace ulo::test {

class XDisplay {
 public:
  struct Options {
    bool window_manager = true;
    std::string screen = "1280x800x24";  // Xvfb's screen: width x height x depth
  };

  XDisplay() : XDisplay(Options{}) {}
  explicit XDisplay(Options options) {
    if (!on_path("Xvfb")) {
      error_ = "Xvfb is not installed";
      return;
    }
    if (!start_server(options.screen)) return;
    if (options.window_manager && !start_window_manager()) return;
  }

  ~XDisplay() {
    if (probe_) XCloseDisplay(probe_);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) stop(*it);
  }

  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Empty when the display runs.
  const std::string& error() const { return error_; }
  // ":N"
  const std::string& name() const { return name_; }

  // Starts a program on this display (its standard output and error go to
  // /dev/null unless `log_file` is given); stopped with the display.
  pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {},
              const std::string& log_file = "/dev/null") {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int out = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
      }
      setenv("DISPLAY", name_.c_str(), 1);
      setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
      setenv("NO_AT_BRIDGE", "1", 1);
      for (const auto& [key, value] : environment) setenv(key.c_str(), value.c_str(), 1);
      exec(args);
    }
    if (pid > 0) children_.push_back(pid);
    return pid;
  }

  // The window manager's active window (None without one).
  Window active_window() { return window_property(DefaultRootWindow(probe_), "_NET_ACTIVE_WINDOW"); }

  // Waits until a window of process `pid` is the active one; None when none
  // becomes active in time.
  Window wait_for_active_window_of(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      const Window active = active_window();
      if (active != None && static_cast<pid_t>(window_property(active, "_NET_WM_PID")) == pid) return active;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return None;
  }

  // Stops one program started with `spawn`.
  void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  // Runs a program on this display to its end; its exit status or -1.
  int run(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    int status = 0;
    const bool ended = pid > 0 && waitpid(pid, &status, 0) == pid;
    std::erase(children_, pid);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static bool on_path(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
  }

  [[noreturn]] static void exec(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }

  bool start_server(const std::string& screen) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      error_ = "cannot create a pipe";
      return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(ready[1], 3);  // dup2 clears close-on-exec on the copy
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      exec({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
    }
    close(ready[1]);
    if (pid > 0) children_.push_back(pid);
    const auto number = read_display_number(ready[0]);
    close(ready[0]);
    if (number.empty()) {
      error_ = "Xvfb did not start";
      return false;
    }
    name_ = ":" + number;
    probe_ = XOpenDisplay(name_.c_str());
    if (probe_ == nullptr) error_ = "cannot connect to Xvfb on " + name_;
    return probe_ != nullptr;
  }

  static std::string read_display_number(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 15'000) > 0) {
      char c = 0;
      if (read(fd, &c, 1) != 1 || c == '\n') break;
      number.push_back(c);
    }
    return number;
  }

  // A 32-bit property's first value (a window, a PID), 0 when missing.
  unsigned long window_property(Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(probe_, window, XInternAtom(probe_, name, False), 0, 1, False, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    unsigned long value = 0;
    if (data && count == 1 && format == 32) value = static_cast<unsigned long>(*reinterpret_cast<long*>(data));
    if (data) XFree(data);
    return value;
  }

  bool start_window_manager() {
    spawn({"openbox", "--sm-disable"});
    for (int attempt = 0; attempt < 400; ++attempt) {
      if (window_property(DefaultRootWindow(probe_), "_NET_SUPPORTING_WM_CHECK") != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error_ = "openbox did not start";
    return false;
  }

  std::string error_;
  std::string name_;
  std::vector<pid_t> children_;
  Display* probe_ = nullptr;  // for the questions above
};

}  // namespace ulo::test
