#include "startup/startup.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include <pthread.h>
#include <signal.h>

#include "bridge/page_bridge.hpp"
#include "bridge/page_links.hpp"
#include "bridge/page_messages.hpp"
#include "bridge/pages.hpp"
#include "services/whisper_hydration.hpp"
#include "startup/command_wiring.hpp"
#include "startup/service_views.hpp"
#include "startup/setup_hook.hpp"
#include "startup/single_instance.hpp"
#include "startup/app_state.hpp"
#include "ulo/db/history.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/headless/headless_hotkeys.hpp"
#include "ulo/platform/headless/headless_shell.hpp"
#include "ulo/platform/linux/desktop_services.hpp"
#include "ulo/platform/linux/gtk_shell.hpp"
#include "ulo/platform/running_program.hpp"
#include "ulo/platform/secret_service.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

// Fatal errors of phase A: one line on the log (or stderr before the log
// exists) and exit code 1.
int stop_process(std::string_view what, std::string_view error) {
  log::error(log_targets::startup, what, {{"error", error}});
  return EXIT_FAILURE;
}

// The embedded window declarations are materialised on a thread with an
// 8 MiB stack, as the web-view configuration needs deep recursion.
std::optional<std::vector<platform::WindowDeclaration>> materialise_windows() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
  std::vector<platform::WindowDeclaration> windows;
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* out) -> void* {
        *static_cast<std::vector<platform::WindowDeclaration>*>(out) = platform::application_windows();
        return nullptr;
      },
      &windows);
  pthread_attr_destroy(&attributes);
  if (started != 0) return std::nullopt;
  pthread_join(thread, nullptr);
  return windows;
}

// The desktop session the user is in, though a headless instance takes none
// of its abilities: the pages still guide the user through its settings
// (on Wayland, the shortcuts that run `ulo-voice toggle`).
platform::SessionKind environment_session() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("WAYLAND_DISPLAY")) return platform::SessionKind::wayland;
  return set("DISPLAY") ? platform::SessionKind::x11 : platform::SessionKind::none;
}

PlatformServices headless_platform(const std::vector<platform::WindowDeclaration>& windows) {
  // The session bus's Secret Service serves both modes; without one, the
  // session commands fail rather than fall back to a file.
  PlatformServices services{std::make_unique<platform::HeadlessShell>(windows),
                            std::make_unique<platform::HeadlessHotkeys>(), platform::make_secret_service_store()};
  services.capabilities.session = environment_session();
  return services;
}

// Global shortcuts, paste and typing need an X server: under Wayland only
// through XWayland, and only into XWayland windows.
void warn_without_x11(std::string_view error) {
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  log::warn(log_targets::startup,
            wayland ? "Wayland session without a usable X server: global shortcuts, paste and typing need an X11 "
                      "session (or XWayland, for XWayland windows only); they are off"
                    : "no usable X server: global shortcuts, paste and typing are off",
            {{"error", error}});
}

// What the desktop allows, ability by ability, and the services that carry
// it out; what cannot be opened keeps the headless stand-in.
void add_desktop_services(PlatformServices& services, const AppPaths& paths) {
  auto desktop = platform::open_desktop_services(paths.data_dir / "remote-desktop-token");
  if (desktop.input) services.input = std::move(desktop.input);
  if (desktop.hotkeys) services.hotkeys = std::move(desktop.hotkeys);
  services.capabilities = desktop.capabilities;
  services.grants = std::move(desktop.grants);
}

std::optional<platform::PageAssetData> embedded_page(std::string_view path) {
  const auto asset = find_page_asset(path);
  if (!asset) return std::nullopt;
  return platform::PageAssetData{std::string(asset->content_type), asset->body};
}

PlatformServices choose_platform(const RunOptions& options, const AppPaths& paths,
                                 const std::vector<platform::WindowDeclaration>& windows) {
  if (options.headless) return headless_platform(windows);
  if (std::getenv("DISPLAY") == nullptr) {
    if (std::getenv("WAYLAND_DISPLAY") != nullptr) warn_without_x11("DISPLAY is not set");
    return headless_platform(windows);
  }
  auto shell = platform::make_gtk_shell(windows, embedded_page);
  if (!shell) {
    log::warn(log_targets::startup, "desktop shell unavailable; using the headless shell", {{"error", shell.error()}});
    return headless_platform(windows);
  }
  PlatformServices services{std::move(shell->shell), std::make_unique<platform::HeadlessHotkeys>(),
                            platform::make_secret_service_store()};
  add_desktop_services(services, paths);
  services.pages = shell->pages;
  services.login_item = platform::make_xdg_autostart_login_item();
  services.tray = platform::make_status_notifier_tray((paths.cache_dir / "icons").string());
  return services;
}

// A signal that reached a thread which does not block it: threads started by
// libraries before main() (the desktop libraries start some) keep the default
// mask. The handler only records it; the watcher picks it up.
std::atomic<int> caught_signal = 0;

void remember_signal(int signal) { caught_signal = signal; }

// SIGINT and SIGTERM end the event loop; they are blocked in every thread
// started from here on and taken by this watcher.
class SignalWatcher {
 public:
  SignalWatcher() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    struct sigaction action {};
    action.sa_handler = remember_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
  }
  ~SignalWatcher() { stop(); }

  // Ends the watcher; called before the shell it quits is destroyed.
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }

  void watch(platform::WindowShell& shell) {
    thread_ = std::thread([this, &shell] {
      const timespec tick{0, 200'000'000};
      while (!stopping_) {
        int signal = sigtimedwait(&signals_, nullptr, &tick);
        if (signal <= 0) signal = caught_signal.exchange(0);
        if (signal > 0) {
          log::info(log_targets::startup, "shutdown requested", {{"signal", signal}});
          shell.quit();
          return;
        }
      }
    });
  }

 private:
  sigset_t signals_;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// In reverse order of use: sessions (cancelled, and waited for while what
// they wait on still runs), the key loop, the page bridge, the pools. A
// stalled transfer is aborted rather than waited for.
void shut_down(AppState& state, PageBridge& bridge, SignalWatcher& signals) {
  signals.stop();
  state.stop_sessions();
  state.stop_key_loop();
  bridge.stop();
  state.stop_pools();
}

// This program as the user can run it again from any directory.
std::string program_command() {
  const auto program = platform::running_program();
  if (!program || program->empty()) return "ulo-voice";
  const auto path = program->string();
  const bool plain = std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || std::string_view("/._+-").find(static_cast<char>(c)) != std::string_view::npos;
  });
  return plain ? path : "'" + path + "'";
}

// Without windows the pages are opened in a browser. Their link carries the
// bridge's access token, which never goes to the log: the command prints it
// to the user who asks.
void tell_how_to_open_pages(const AppState& state, std::uint16_t port) {
  const std::string label(first_window(state.recogniser, state.settings.get().recognizer));
  log::info(log_targets::startup,
            "no desktop: to open the pages in a browser, run this command, which prints their link with its access "
            "token (add --open to open it)",
            {{"command", program_command() + " pages-url " + label}, {"url", page_address(port, label).value_or("")}});
}

}  // namespace

int run_app(const RunOptions& options) {
  // Before any thread exists, so that every thread inherits the mask.
  SignalWatcher signals;

  if (auto installed = log::install(log::options_from_environment()); !installed) {
    std::cerr << "failed to set global default subscriber: " << installed.error() << '\n';
    return EXIT_FAILURE;
  }
  log::info(log_targets::startup, "starting ulo-voice");

  auto paths = resolve_app_paths();
  if (paths) {
    if (auto created = create_app_dirs(*paths); !created) paths = std::unexpected(created.error());
  }
  if (!paths) return stop_process("failed to resolve app paths", paths.error());
  const auto instance = InstanceLock::acquire(paths->cache_dir / "instance.lock");
  if (!instance) return stop_process("error while running ulo-voice", instance.error());
  if (!*instance) {
    if (auto shown = show_running_instance(); !shown) {
      return stop_process("another ulo-voice instance holds the lock but does not answer", shown.error());
    }
    log::info(log_targets::startup, "ulo-voice is already running: showing its settings window");
    return EXIT_SUCCESS;
  }
  log::debug(log_targets::startup, "resolved app paths",
             {{"paths", paths->config_dir.string() + ", " + paths->data_dir.string() + ", " +
                            paths->cache_dir.string()}});

  auto history = db::open_history_db(paths->history_db());
  if (!history) return stop_process("failed to open history database", history.error());

  const auto windows = materialise_windows();
  if (!windows) return stop_process("unable to create thread with 8MiB stack", "pthread_create failed");

  auto services = choose_platform(options, *paths, *windows);
  AppState state(std::move(*paths), std::move(*history), std::move(services));
  const auto router = build_command_table(state);
  connect_pages(pages_context(state), router);

  const auto port = bridge_port_from_environment();
  if (!port) return stop_process("error while running ulo-voice", port.error());
  // Bound now, so a taken port fails at once; served only once the set-up hook
  // has loaded the settings, so no page sees or overwrites the defaults.
  auto bridge = PageBridge::bind(bridge_context(state), router, *port);
  if (!bridge) return stop_process("error while running ulo-voice", bridge.error());

  signals.watch(*state.platform.shell);
  std::optional<std::string> bridge_failure;
  state.platform.shell->run_on_main([&state, &bridge_failure, &served = **bridge] {
    run_setup_hook(state);
    if (auto started = served.serve(); !started) {
      bridge_failure = started.error();
      state.platform.shell->quit();
      return;
    }
    if (state.platform.pages == nullptr) tell_how_to_open_pages(state, served.port());
  });
  state.platform.shell->run();

  shut_down(state, **bridge, signals);
  if (bridge_failure) return stop_process("error while running ulo-voice", *bridge_failure);
  log::info(log_targets::startup, "ulo-voice stopped");
  return EXIT_SUCCESS;
}

}  // namespace ulo::app
