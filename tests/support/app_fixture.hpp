#pragma once
// An AppState on real files in a temp directory, with the headless shell and
// a hotkey service that a test can make refuse registrations, and secrets
// kept in memory.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "startup/app_state.hpp"
#include "memory_secret_store.hpp"
#include "temp_dir.hpp"
#include "ulo/db/history.hpp"
#include "ulo/platform/headless/headless_shell.hpp"

namespace ulo::testing_support {

// Records registrations; refuses the shortcuts whose code is listed in `refuse`.
class FakeHotkeys final : public platform::HotkeyService {
 public:
  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) override {
    std::lock_guard lock(mutex_);
    for (const auto& code : refuse) {
      if (shortcut.code == code) return std::unexpected("the key " + code + " is taken by another application");
    }
    registered.push_back({shortcut, std::move(handler)});
    ++registration_calls;
    return {};
  }
  std::expected<void, std::string> unregister_all() override {
    std::lock_guard lock(mutex_);
    registered.clear();
    return {};
  }
  std::vector<std::string> codes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : registered) out.push_back(entry.first.code);
    return out;
  }

  std::vector<std::string> refuse;
  std::vector<std::pair<Shortcut, Handler>> registered;
  int registration_calls = 0;

 private:
  mutable std::mutex mutex_;
};

class AppFixture {
 public:
  AppFixture() {
    app::AppPaths paths{dir_.path() / "data", dir_.path() / "data", dir_.path() / "cache"};
    (void)app::create_app_dirs(paths);
    auto hotkeys = std::make_unique<FakeHotkeys>();
    hotkeys_ = hotkeys.get();
    app::PlatformServices services{std::make_unique<platform::HeadlessShell>(platform::application_windows()),
                                   std::move(hotkeys), std::make_unique<MemorySecretStore>()};
    // No sound server: the default microphone is the one a test gives as
    // `platform.audio`, whatever server runs on the machine.
    services.sound_server = nullptr;
    state_ = std::make_unique<app::AppState>(paths, db::open_history_db(paths.history_db()).value(),
                                             std::move(services));
  }

  app::AppState& state() { return *state_; }
  FakeHotkeys& hotkeys() { return *hotkeys_; }
  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path store_file() const { return state_->paths.data_dir / "ulo-voice.store.json"; }

 private:
  TempDir dir_;
  FakeHotkeys* hotkeys_ = nullptr;
  std::unique_ptr<app::AppState> state_;
};

}  // namespace ulo::testing_support
