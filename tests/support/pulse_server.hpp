#pragma once
// A private PulseAudio server for tests: its own runtime directory and socket,
// a pipe source "vmic" as the default microphone, and a feeder thread that
// keeps it running with silence and plays the samples it is given. Stopped by
// its PID when the object goes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run_program.hpp"

namespace ulo::test {

class PulseServer {
 public:
  static constexpr std::uint32_t kMicRate = 16'000;

  // Empty `error()` when the server runs.
  PulseServer() {
    dir_ = std::filesystem::temp_directory_path() / ("ulo-pulse-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "home");
    const auto socket = (dir_ / "native").string();
    for (const char* name : {"XDG_RUNTIME_DIR", "PULSE_SERVER"}) {
      const char* value = std::getenv(name);
      saved_environment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    if (run_program({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                     "--use-pid-file=no", "--log-target=file:" + (dir_ / "server.log").string(),
                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                    &pid_) != 0) {
      error_ = "cannot run pulseaudio";
      return;
    }
    if (!wait_for_server()) {
      error_ = "pulseaudio did not come up (see " + (dir_ / "server.log").string() + ")";
      return;
    }
    const auto fifo = (dir_ / "mic.fifo").string();
    if (run_program({"pactl", "load-module", "module-pipe-source", "source_name=vmic", "file=" + fifo,
                     "format=s16le", "rate=16000", "channels=1"}) != 0 ||
        run_program({"pactl", "set-default-source", "vmic"}) != 0) {
      error_ = "cannot load the pipe source";
      return;
    }
    fifo_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fifo_ < 0) {
      error_ = "cannot open the pipe source's FIFO";
      return;
    }
    feeder_ = std::thread([this] { feed(); });
  }

  ~PulseServer() {
    stop_feeding();
    if (fifo_ >= 0) close(fifo_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    for (const auto& [name, value] : saved_environment_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  const std::string& error() const { return error_; }

  // Plays `samples` (16 kHz mono) into the microphone, then silence again.
  void say(std::vector<std::int16_t> samples) {
    std::lock_guard lock(mutex_);
    speech_ = std::move(samples);
    spoken_ = 0;
  }

  // A second microphone hearing a steady 440 Hz tone, shown as `description`
  // (no spaces), beside the default "vmic".
  bool add_tone_source(const std::string& name, const std::string& description) {
    return run_program({"pactl", "load-module", "module-sine-source", "source_name=" + name, "rate=16000",
                        "frequency=440", "source_properties=device.description=" + description}) == 0;
  }
  // Unplugs every tone source.
  bool remove_tone_sources() { return run_program({"pactl", "unload-module", "module-sine-source"}) == 0; }

  void stop_feeding() {
    stopping_ = true;
    if (feeder_.joinable()) feeder_.join();
  }

 private:
  // Writes 20 ms slices in real time (the pipe source passes on whatever it
  // reads at once, and delivers nothing while nobody writes).
  void feed() {
    constexpr std::size_t kSlice = 320;
    std::vector<std::int16_t> slice(kSlice);
    auto next = std::chrono::steady_clock::now();
    while (!stopping_) {
      std::fill(slice.begin(), slice.end(), 0);
      {
        std::lock_guard lock(mutex_);
        const auto count = std::min(kSlice, speech_.size() - spoken_);
        std::copy_n(speech_.begin() + static_cast<std::ptrdiff_t>(spoken_), count, slice.begin());
        spoken_ += count;
      }
      write_all(slice.data(), slice.size());
      next += std::chrono::milliseconds(20);
      std::this_thread::sleep_until(next);
    }
  }

  bool wait_for_server() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (run_program({"pactl", "info"}) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  void write_all(const std::int16_t* samples, std::size_t count) {
    const auto* bytes = reinterpret_cast<const char*>(samples);
    std::size_t left = count * sizeof(std::int16_t);
    while (left > 0 && !stopping_) {
      const auto written = write(fifo_, bytes, left);
      if (written > 0) {
        bytes += written;
        left -= static_cast<std::size_t>(written);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the pipe is full
      }
    }
  }

  std::filesystem::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
  pid_t pid_ = -1;
  int fifo_ = -1;
  std::string error_;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::vector<std::int16_t> speech_;
  std::size_t spoken_ = 0;
  std::thread feeder_;
};

}  // namespace ulo::test
