#pragma once
// What a session uses, each behind a narrow interface: start-up wires the
// application's services in, a test wires small fakes. A session reaches
// nothing else.

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/audio_stream.hpp"
#include "services/warm_microphone.hpp"
#include "services/cleanup.hpp"
#include "sessions/dictation_types.hpp"
#include "services/recogniser.hpp"
#include "ulo/error.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/secret_store.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

class EventBus;
class Runtime;

// The microphone a session records from.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // A stream that streams already.
  virtual Result<services::AudioStream> open() = 0;
  // A dictation's capture, asked for before anything else at a press: the
  // one kept open since the last dictation with what it heard just before,
  // else a new stream that may still be opening (its device's failure comes
  // from wait_until_streaming()).
  virtual Result<services::WarmStart> start_capture();
  // A dictation's capture once it stopped taking blocks: kept open for the
  // next one when the settings say so, else stopped.
  virtual void hand_back(services::OpenCapture capture);
};

// Where a session shows its state: the overlay, in the application.
class SessionOverlay {
 public:
  virtual ~SessionOverlay() = default;
  // Shows the overlay for a new session and returns its epoch.
  virtual std::uint64_t surface() = 0;
  // The epoch of the session the overlay belongs to now.
  virtual std::uint64_t epoch() const = 0;
  virtual void show(std::uint64_t epoch, std::string_view state) = 0;
  virtual void dismiss_after(std::uint64_t epoch, std::chrono::milliseconds delay) = 0;
  // Hides the overlay if it still belongs to `epoch`.
  virtual void dismiss(std::uint64_t epoch) = 0;
};

// The desktop the text comes from and goes to.
class DesktopAccess {
 public:
  virtual ~DesktopAccess() = default;
  // Focus, clipboard and synthesised keys.
  virtual platform::DesktopInput& input() = 0;
  // Whether one of our own windows has the focus (nothing is pasted there).
  virtual bool own_application_focused() = 0;
  // Gives the focus back to `target`; resolved once it has it or gave up.
  virtual std::future<void> return_focus(const std::optional<platform::FocusedApp>& target) = 0;
};

// The language model that corrects dictated text.
class Correction {
 public:
  virtual ~Correction() = default;
  // Whether the chosen service can be used; when it can, its connection is
  // opened in advance.
  virtual bool prepare(const llm::ModelChoice& choice) = 0;
  virtual Result<std::string> clean(const cleanup::Piece& piece, const cleanup::ProgressSink& progress) = 0;
};

// Where a finished dictation goes: the history, and what learns from it.
class HistorySink {
 public:
  virtual ~HistorySink() = default;
  virtual void store(const DictationResult& result) = 0;
};

// The audio of a dictation whose recognition failed, kept for a retry.
class KeptAudio {
 public:
  virtual ~KeptAudio() = default;
  virtual Result<void> keep(const std::vector<std::int16_t>& samples) = 0;
  virtual bool kept() const = 0;
  // None when nothing is kept.
  virtual std::optional<std::vector<std::int16_t>> read() const = 0;
  virtual void forget() = 0;
};

// How fast the model in use recognises, as estimated and as observed.
class SpeedMemory {
 public:
  virtual ~SpeedMemory() = default;
  virtual std::optional<std::uint32_t> estimate_ms() = 0;
  virtual void observe(std::size_t samples, std::chrono::milliseconds elapsed) = 0;
};

using SettingsView = std::function<VoiceSettings()>;
using RecogniserChoice = std::function<Result<std::shared_ptr<const Recogniser>>()>;

struct DictationPorts {
  SettingsView settings;
  RecogniserChoice recogniser;
  AudioSource& microphone;
  DesktopAccess& desktop;
  Correction& correction;
  // For the text steps of a retried dictation.
  platform::SecretStore& secrets;
  HistorySink& history;
  KeptAudio& kept_audio;
  SpeedMemory& speed;
  SessionOverlay& overlay;
  EventBus& events;
  Runtime& runtime;
};

struct CommandPorts {
  SettingsView settings;
  RecogniserChoice recogniser;
  AudioSource& microphone;
  DesktopAccess& desktop;
  platform::SecretStore& secrets;
  SessionOverlay& overlay;
  EventBus& events;
  Runtime& runtime;
  // After a session whose text went out: what counts it is brought up to date.
  std::function<void()> on_finished;
};

}  // namespace ulo::app
