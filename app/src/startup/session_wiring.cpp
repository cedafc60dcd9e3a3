/*
 * Connects the dictation and command sessions to the rest of the application through small
 * adapters, one per port. The adapters mostly keep a reference to the application state and look
 * up what they need at the time of a call, so changed settings or a newly loaded model count from
 * the next use. One set of adapters serves both kinds of session, which therefore share the
 * microphone kept open between recordings. The wiring is built while the application state is
 * still being constructed, so its constructors must not use members declared after it, such as the
 * runtime.
 */
#include "startup/session_wiring.hpp"

#include <filesystem>
#include <mutex>
#include <utility>

#include "privacy/privacy_drain.hpp"
#include "services/cleanup.hpp"
#include "services/focused_app.hpp"
#include "services/model_in_use.hpp"
#include "sessions/kept_dictation.hpp"
#include "sessions/microphone.hpp"
#include "sessions/recogniser_choice.hpp"
#include "startup/app_state.hpp"
#include "startup/service_views.hpp"
#include "ulo/db/history.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "vocab/learning.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

// The microphone, kept open between dictations for the minutes the settings
// say ("Micro toujours prêt"), closed at once when they go back to 0 or
// another microphone is chosen.
class AppMicrophone final : public AudioSource {
 public:
  // Runs on settings updates for as long as the adapter lives. If the capture was kept for "USB"
  // and the settings now name no device, the two differ and the capture is closed; the same
  // happens when the minutes drop to 0.
  explicit AppMicrophone(AppState& app)
      : app_(app), settings_changed_(app.events.subscribe("settings:updated", [this](const auto&, const auto&) {
          const auto [minutes, device] = kept_for();
          if (minutes == 0 || device != kept_device()) warm_.close_soon();
        })) {}
  // Unsubscribes before the members are destroyed, since the callback uses the warm microphone and
  // the device mutex.
  ~AppMicrophone() override { app_.events.unsubscribe(settings_changed_); }

  Result<services::AudioStream> open() override {
    return open_microphone(chosen(), hosts(), app_.microphone, app_.events);
  }
  Result<services::WarmStart> start_capture() override {
    // A kept capture is used first, which avoids opening the device again; otherwise a new stream
    // is started.
    if (auto warm = warm_.take()) return std::move(*warm);
    auto stream = start_microphone(chosen(), hosts(), app_.microphone, app_.events);
    if (!stream) return std::unexpected(stream.error());
    // The receiver has to be taken in a statement of its own: the braces below are evaluated left
    // to right, so the stream would already have been moved from.
    auto blocks = *stream->take_receiver();
    return services::WarmStart{{std::move(*stream), std::move(blocks)}, {}};
  }
  void hand_back(services::OpenCapture capture) override {
    const auto [minutes, device] = kept_for();
    {
      std::lock_guard lock(device_mutex_);
      kept_device_ = device;
    }
    warm_.keep(std::move(capture), std::chrono::minutes(minutes));
  }

 private:
  // How long the settings keep the capture open, and on which microphone.
  std::pair<unsigned, std::optional<std::string>> kept_for() const {
    // Both fields come from a single read, so the pair never mixes two states of the settings.
    return app_.settings.read([](const VoiceSettings& settings) {
      return std::pair<unsigned, std::optional<std::string>>(settings.keep_microphone_open_minutes,
                                                             settings.input_device);
    });
  }
  std::optional<std::string> kept_device() const {
    std::lock_guard lock(device_mutex_);
    return kept_device_;
  }
  std::optional<std::string> chosen() const {
    return app_.settings.read([](const VoiceSettings& settings) { return settings.input_device; });
  }
  MicrophoneHosts hosts() const { return {app_.platform.audio, app_.platform.sound_server}; }

  AppState& app_;
  services::WarmMicrophone warm_;
  // The microphone the kept capture records from.
  mutable std::mutex device_mutex_;
  std::optional<std::string> kept_device_;
  // Must stay the last member: members are initialised in declaration order, and the callback may
  // run as soon as it is subscribed, using those above.
  EventBus::Subscription settings_changed_;
};

// Forwards to the overlay control and keeps no epoch of its own: the caller passes back the one it
// got from surface().
class AppOverlay final : public SessionOverlay {
 public:
  explicit AppOverlay(OverlayCtl& overlay) : overlay_(overlay) {}
  std::uint64_t surface() override { return overlay_.surface_overlay(); }
  std::uint64_t epoch() const override { return overlay_.epoch(); }
  void show(std::uint64_t epoch, std::string_view state) override { overlay_.set_overlay_state(epoch, state); }
  void dismiss_after(std::uint64_t epoch, std::chrono::milliseconds delay) override {
    overlay_.schedule_overlay_dismissal(epoch, delay);
  }
  void dismiss(std::uint64_t epoch) override { overlay_.dismiss_overlay(epoch); }

 private:
  OverlayCtl& overlay_;
};

class AppDesktop final : public DesktopAccess {
 public:
  explicit AppDesktop(AppState& app) : app_(app) {}
  platform::DesktopInput& input() override { return *app_.platform.input; }
  bool own_application_focused() override {
    const auto& platform = app_.platform;
    // The shell is passed only when it has its own page host, otherwise null. The `app::` prefix
    // is needed because this method hides the free function of the same name.
    return app::own_application_focused(*platform.input, platform.pages != nullptr ? platform.shell.get() : nullptr);
  }
  std::future<void> return_focus(const std::optional<platform::FocusedApp>& target) override {
    // Takes the quitting token because stop_sessions() requests that stop before it shuts the
    // sessions down.
    return app::return_focus(app_.runtime, *app_.platform.input, target, app_.quitting.get_token());
  }

 private:
  AppState& app_;
};

class AppCorrection final : public Correction {
 public:
  explicit AppCorrection(AppState& app) : app_(app) {}
  bool prepare(const llm::ModelChoice& choice) override {
    // Returns whether a service was found for the choice. The warm-up goes to the background with
    // its own copy of the service, so the caller does not wait for it and the local may go away.
    const auto service = llm::find_model_service(choice, *app_.platform.secrets, llm::Endpoints::from_environment());
    if (service) app_.runtime.post_blocking([service = *service] { cleanup::warm_up(service); });
    return service.has_value();
  }
  Result<std::string> clean(const cleanup::Piece& piece, const cleanup::ProgressSink& progress) override {
    return cleanup::clean(piece, *app_.platform.secrets, progress);
  }

 private:
  AppState& app_;
};

// A finished dictation goes into the history; its new terms are looked for
// and the bytes it sent out are counted.
class AppHistory final : public HistorySink {
 public:
  explicit AppHistory(AppState& app) : app_(app) {}
  // The entry is inserted before the term search is posted, so the search can already find it. The
  // search runs in the background, while the insert and the counting happen on the calling thread.
  void store(const DictationResult& result) override {
    insert(result);
    app_.runtime.post_blocking([&app = app_] { detect_new_terms(history_handle(app), settings_services(app)); });
    drain_privacy_counter(app_.stores);
  }

 private:
  void insert(const DictationResult& result) {
    // Skipped only when both texts are blank: an empty final text with the raw text "euh" is still
    // stored.
    if (llm::trim(result.text).empty() && llm::trim(result.raw_text).empty()) return;
    const db::history::NewHistoryEntry entry{result.text, result.raw_text, result.duration_ms, result.language,
                                             result.app_context};
    // The history commands use the same connection through history_handle(), so it is touched only
    // under this mutex. A failed insert is logged and does not reach the session.
    std::lock_guard lock(app_.history.mutex);
    if (auto stored = db::history::insert(app_.history.connection, entry); !stored) {
      log::error(log_targets::dictation, "échec d'insertion dans l'historique", {{"error", stored.error()}});
    }
  }

  AppState& app_;
};

class AppKeptAudio final : public KeptAudio {
 public:
  // Refers to the state's `paths`, which is const and declared first, so it outlives this adapter.
  explicit AppKeptAudio(const AppPaths& paths) : paths_(paths) {}
  Result<void> keep(const std::vector<std::int16_t>& samples) override { return keep_dictation(paths_, samples); }
  bool kept() const override { return std::filesystem::exists(kept_dictation_file(paths_)); }
  std::optional<std::vector<std::int16_t>> read() const override { return kept_dictation(paths_); }
  void forget() override { forget_kept_dictation(paths_); }

 private:
  const AppPaths& paths_;
};

// Kept per catalogue model: nothing for a model file of the user's own.
class AppSpeed final : public SpeedMemory {
 public:
  explicit AppSpeed(AppState& app) : app_(app) {}
  std::optional<std::uint32_t> estimate_ms() override {
    // Looked up anew in both methods, as the loaded model may change between dictations. Timings
    // are filed under the variant's id, so an estimate is asked for the model in use.
    const auto* variant = loaded_variant(app_.recogniser);
    return variant ? app_.model_speed.estimate_ms(variant->id) : std::nullopt;
  }
  void observe(std::size_t samples, std::chrono::milliseconds elapsed) override {
    if (const auto* variant = loaded_variant(app_.recogniser)) {
      app_.model_speed.observe(variant->id, samples, elapsed);
    }
  }

 private:
  AppState& app_;
};

// The secret store the application holds now.
class CurrentSecrets final : public platform::SecretStore {
 public:
  // Goes through the state's pointer on every call, so a store put in its place later is used
  // without rebuilding the ports.
  explicit CurrentSecrets(AppState& app) : app_(app) {}
  std::expected<std::optional<std::string>, std::string> load(std::string_view service,
                                                              std::string_view account) override {
    return app_.platform.secrets->load(service, account);
  }
  std::expected<void, std::string> store(std::string_view service, std::string_view account,
                                         std::string_view secret) override {
    return app_.platform.secrets->store(service, account, secret);
  }
  std::expected<void, std::string> remove(std::string_view service, std::string_view account) override {
    return app_.platform.secrets->remove(service, account);
  }

 private:
  AppState& app_;
};

}  // namespace

// The sessions' ports refer to these members, so they live at a fixed heap address and must
// outlast the sessions. They do: the state declares the wiring before both sessions and so
// destroys it after them.
struct SessionWiring::Adapters {
  explicit Adapters(AppState& app)
      : microphone(app), overlay(app.overlay), desktop(app), correction(app), history(app), kept_audio(app.paths),
        speed(app), secrets(app) {}

  AppMicrophone microphone;
  AppOverlay overlay;
  AppDesktop desktop;
  AppCorrection correction;
  AppHistory history;
  AppKeptAudio kept_audio;
  AppSpeed speed;
  CurrentSecrets secrets;
};

SessionWiring::SessionWiring(AppState& app) : app_(app), adapters_(std::make_unique<Adapters>(app)) {}

// Defined here because destroying the unique_ptr needs the complete Adapters type, which the
// header does not have.
SessionWiring::~SessionWiring() = default;

namespace {

// Gives a function, not a recogniser: settings, loaded model and secrets are read each time it is
// called. choose_recogniser() receives `announce` and decides whether the notice is sent to the
// pages.
RecogniserChoice recogniser_of(AppState& app) {
  return [&app] {
    auto announce = [&events = app.events] {
      events.emit("app:notice", {{"code", "transcription"}, {"message", kServerFallbackNotice}});
    };
    return choose_recogniser(app.settings.get(), app.recogniser.get(), app.platform.secrets.get(), announce);
  };
}

}  // namespace

// The values are matched by position, so their order must follow that of the fields in
// DictationPorts.
DictationPorts SessionWiring::dictation() {
  auto& ports = *adapters_;
  return {[&app = app_] { return app.settings.get(); },
          recogniser_of(app_),
          ports.microphone,
          ports.desktop,
          ports.correction,
          ports.secrets,
          ports.history,
          ports.kept_audio,
          ports.speed,
          ports.overlay,
          app_.events,
          app_.runtime};
}

// Command sessions get no correction, history, kept audio or speed memory. As the history adapter
// is what counts the sent bytes for a dictation, that step is handed over here as a function.
CommandPorts SessionWiring::command() {
  auto& ports = *adapters_;
  return {[&app = app_] { return app.settings.get(); },
          recogniser_of(app_),
          ports.microphone,
          ports.desktop,
          ports.secrets,
          ports.overlay,
          app_.events,
          app_.runtime,
          [&stores = app_.stores] { drain_privacy_counter(stores); }};
}

// The same adapter the sessions use, so a capture kept open by one of them is shared with this
// caller.
AudioSource& SessionWiring::microphone() { return adapters_->microphone; }

}  // namespace ulo::app
