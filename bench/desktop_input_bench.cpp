// The X11 desktop input on a private Xvfb with openbox and a GTK text window:
// shortcut press → handler latency, paste of a 2,000-character dictation →
// text in the target, and typing speed. Figures are milliseconds per
// operation (manual time); skipped with a message where Xvfb is missing.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <thread>

#include "temp_dir.hpp"
#include "ulo/platform/linux/x11_input.hpp"
#include "ulo/shortcut.hpp"
#include "x_display.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string sentence = "Élève à Noël : 12,50 € « ok », merci de relire le rapport avant vendredi. ";

std::string dictation_of(std::size_t characters) {
  std::string text;
  std::size_t count = 0;
  while (count < characters) {
    for (const unsigned char byte : sentence) {
      if (count == characters && (byte & 0xC0) != 0x80) break;
      if ((byte & 0xC0) != 0x80) ++count;
      text.push_back(static_cast<char>(byte));
    }
  }
  return text;
}

std::uintmax_t size_of(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// One display and window manager for every benchmark; each benchmark types
// into a text window of its own (a long text slows the text area down).
struct Desktop {
  ulo::testing_support::TempDir temp{"desktop-bench"};
  ulo::test::XDisplay display;
  Display* user = nullptr;
  int windows = 0;

  Desktop() {
    if (display.error().empty()) user = XOpenDisplay(display.name().c_str());
  }
  ~Desktop() {
    if (user) XCloseDisplay(user);
  }

  // Opens a text window that takes the focus; returns the file showing its text.
  std::filesystem::path open_window() {
    auto output = temp.path() / ("target-" + std::to_string(++windows) + ".txt");
    const pid_t pid = display.spawn({ULO_TEXT_WINDOW, output.string(), "UloBench"});
    display.wait_for_active_window_of(pid);
    std::this_thread::sleep_for(300ms);  // GTK's text area is ready a moment later
    return output;
  }
};

bool wait_for_size(const std::filesystem::path& output, std::uintmax_t size) {
  const auto deadline = Clock::now() + 10s;
  while (size_of(output) < size) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

Desktop* desktop(benchmark::State& state) {
  static Desktop shared;
  if (!shared.display.error().empty() || shared.user == nullptr) {
    state.SkipWithError(("no X server: " + shared.display.error()).c_str());
    return nullptr;
  }
  return &shared;
}

void BM_ShortcutPressToHandler(benchmark::State& state) {
  auto* shared = desktop(state);
  if (!shared) return;
  auto hotkeys = ulo::platform::make_x11_hotkeys(shared->display.name());
  if (!hotkeys) return state.SkipWithError(hotkeys.error().c_str());
  std::atomic<Clock::rep> pressed_at{0};
  (void)(*hotkeys)->register_shortcut(*ulo::parse_shortcut("AltRight"), [&](ulo::platform::KeyState key) {
    if (key == ulo::platform::KeyState::pressed) pressed_at = Clock::now().time_since_epoch().count();
  });
  const KeyCode right_alt = XKeysymToKeycode(shared->user, XStringToKeysym("Alt_R"));
  for (auto _ : state) {
    pressed_at = 0;
    const auto start = Clock::now();
    XTestFakeKeyEvent(shared->user, right_alt, True, CurrentTime);
    XFlush(shared->user);
    while (pressed_at == 0) std::this_thread::yield();
    const auto latency = Clock::time_point(Clock::duration(pressed_at.load())) - start;
    state.SetIterationTime(std::chrono::duration<double>(latency).count());
    XTestFakeKeyEvent(shared->user, right_alt, False, CurrentTime);
    XSync(shared->user, False);
    std::this_thread::sleep_for(5ms);
  }
}
BENCHMARK(BM_ShortcutPressToHandler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// Times `insert` (a paste or typing of `text`) until the text shows in a
// fresh text window, with an untimed `pause` between iterations.
void measure_insertion(
    benchmark::State& state, const std::string& text,
    const std::function<bool(ulo::platform::DesktopInput&)>& insert, std::chrono::milliseconds pause = 0ms) {
  auto* shared = desktop(state);
  if (!shared) return;
  auto input = ulo::platform::make_x11_input(shared->display.name());
  if (!input) return state.SkipWithError(input.error().c_str());
  const auto output = shared->open_window();
  for (auto _ : state) {
    const auto expected = size_of(output) + text.size();
    const auto start = Clock::now();
    if (!insert(**input)) return state.SkipWithError("the insertion failed");
    if (!wait_for_size(output, expected)) {
      std::ifstream shown(output, std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(shown)), std::istreambuf_iterator<char>());
      return state.SkipWithError(("the text never arrived: " + std::to_string(content.size()) + " of " +
                                  std::to_string(expected) + " bytes, ending \"" +
                                  content.substr(content.size() - std::min<std::size_t>(content.size(), 80)) + "\"")
                                     .c_str());
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    std::this_thread::sleep_for(pause);
  }
}

void BM_Paste2000Characters(benchmark::State& state) {
  const auto text = dictation_of(2000);
  // The pause lets the clipboard come back before the next paste.
  measure_insertion(
      state, text, [&](ulo::platform::DesktopInput& input) { return input.paste_text(text, {}).has_value(); }, 300ms);
}
BENCHMARK(BM_Paste2000Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Typing200Characters(benchmark::State& state) {
  const auto text = dictation_of(200);
  measure_insertion(state, text, [&](ulo::platform::DesktopInput& input) { return input.type_text(text, 0).has_value(); });
  state.counters["chars_per_s"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Typing200Characters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
