#pragma once
// A private X display for desktop tests: Xvfb on a display number it picks
// itself (-displayfd) and openbox as window manager, both stopped (by pid)
// when the object goes away. DISPLAY is set for the process meanwhile.

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_program.hpp"

namespace ulo::testing_support {

class XDisplay {
 public:
  // nullopt when Xvfb or openbox is not installed or Xvfb does not start.
  static std::optional<XDisplay> start() {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const std::string fd = std::to_string(fds[1]);
    const pid_t xvfb = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    close(fds[1]);
    std::string number;
    char c = 0;
    while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (xvfb <= 0 || number.empty()) {
      stop(xvfb);
      return std::nullopt;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    const pid_t openbox = spawn({"openbox"});
    if (openbox <= 0) {
      stop(xvfb);
      return std::nullopt;
    }
    // openbox takes the screen in well under a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    return XDisplay(xvfb, openbox);
  }

  XDisplay(XDisplay&& other) noexcept : xvfb_(std::exchange(other.xvfb_, 0)), openbox_(std::exchange(other.openbox_, 0)) {}
  XDisplay& operator=(XDisplay&&) = delete;
  ~XDisplay() {
    stop(openbox_);
    stop(xvfb_);
  }

 private:
  XDisplay(pid_t xvfb, pid_t openbox) : xvfb_(xvfb), openbox_(openbox) {}

  static pid_t spawn(const std::vector<std::string>& args) {
    pid_t pid = 0;
    return test::run_program(args, &pid) == 0 ? pid : 0;
  }

  static void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }

  pid_t xvfb_;
  pid_t openbox_;
};

}  // namespace ulo::testing_support
