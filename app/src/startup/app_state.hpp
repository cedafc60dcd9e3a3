#pragma once
// The shared objects of the running application, created once at start-up
// and alive until the process ends; only their contents change.

#include <memory>
#include <mutex>
#include <stop_token>

#include "config/paths.hpp"
#include "overlay/overlay_ctl.hpp"
#include "sessions/command_session.hpp"
#include "sessions/dictation_controller.hpp"
#include "sessions/microphone.hpp"
#include "desktop/tray_panel.hpp"
#include "events/event_bus.hpp"
#include "runtime/runtime.hpp"
#include "services/model_speed.hpp"
#include "services/recogniser_slot.hpp"
#include "startup/session_wiring.hpp"
#include "shortcuts/hotkey_dispatcher.hpp"
#include "shortcuts/registered_shortcuts.hpp"
#include "state/settings_slot.hpp"
#include "store/kv_store.hpp"
#include "ulo/db/sqlite.hpp"
#include "ulo/platform/audio_host.hpp"
#include "ulo/platform/desktop_capabilities.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/headless/headless_input.hpp"
#include "ulo/platform/hotkey_service.hpp"
#include "ulo/platform/login_item.hpp"
#include "ulo/platform/page_host.hpp"
#include "ulo/platform/secret_store.hpp"
#include "ulo/platform/sound_server.hpp"
#include "ulo/platform/tray.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

// The history database connection behind its mutex.
struct HistoryDb {
  explicit HistoryDb(db::Connection opened) : connection(std::move(opened)) {}
  std::mutex mutex;
  db::Connection connection;
};

// The platform services the back end uses, chosen at start-up.
struct PlatformServices {
  std::unique_ptr<platform::WindowShell> shell;
  std::unique_ptr<platform::HotkeyService> hotkeys;
  std::unique_ptr<platform::SecretStore> secrets;
  // Focus, clipboard and synthesised keys; none without a desktop.
  std::unique_ptr<platform::DesktopInput> input = std::make_unique<platform::HeadlessInput>();
  // The system's audio; opening it is deferred to the first use.
  std::shared_ptr<platform::AudioHost> audio = platform::make_portaudio_host();
  // The sound server's sources, for a microphone chosen by name; connects on use.
  std::shared_ptr<platform::AudioHost> sound_server = platform::make_sound_server_host();
  // Starting at login; unavailable without a desktop.
  std::unique_ptr<platform::LoginItem> login_item = platform::make_unavailable_login_item();
  // The tray icon; none without a desktop.
  std::unique_ptr<platform::Tray> tray{};
  // The shell's own page host (web views), when it has one; owned by `shell`.
  platform::PageHost* pages = nullptr;
  // What the desktop allows and where each ability comes from, as chosen at
  // start; nothing without a desktop.
  platform::DesktopCapabilities capabilities{};
  platform::LiveGrants grants{};
};

struct AppState {
  AppState(AppPaths resolved_paths, db::Connection history_connection, PlatformServices services)
      : paths(std::move(resolved_paths)),
        history(std::move(history_connection)),
        stores(paths.data_dir),
        platform(std::move(services)),
        tray_panel(*platform.shell) {}
  ~AppState() {
    stop_sessions();
    stop_key_loop();
    stop_pools();
  }
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const AppPaths paths;
  HistoryDb history;
  SettingsSlot settings;
  RecogniserSlot recogniser;
  EventBus events;
  KvStoreService stores;
  PlatformServices platform;
  TrayPanel tray_panel;
  OverlayCtl overlay{{settings, *platform.shell, runtime, events}};
  // What the sessions reach, read from the members above when they use it.
  SessionWiring session_wiring{*this};
  DictationController dictation{session_wiring.dictation()};
  CommandSession command_session{session_wiring.command(), dictation};
  HotkeyDispatcherSlot dispatcher;
  RegisteredShortcuts registered_shortcuts;
  MissingMicrophone microphone;
  Runtime runtime;
  std::stop_source quitting;  // requested at shut-down: long transfers end early

  // The shut-down, in reverse order of use; each step may be repeated. The
  // start-up runs them with the page bridge stopped between the key loop and
  // the pools, as its commands use the pools too.
  //
  // Sessions first: they are cancelled and waited for while the pools and
  // timers they wait on still run; none starts afterwards.
  void stop_sessions() {
    quitting.request_stop();
    dictation.shut_down();
    command_session.shut_down();
  }
  // No key reaches a closed dispatcher.
  void stop_key_loop() {
    if (platform.hotkeys) (void)platform.hotkeys->unregister_all();
    if (auto loop = dispatcher.take()) loop->shut_down();
  }
  // Queued work is dropped; the warm-up decode ends before the state and the
  // logger it uses go away.
  void stop_pools() {
    runtime.stop();
    if (const auto engine = recogniser.get()) engine->wait_for_warm_up();
  }
  // Last, so a measurement under way ends before anything it reports to.
  ModelSpeed model_speed{paths.cache_dir / "model-speed.json", this_machine()};
};

}  // namespace ulo::app
