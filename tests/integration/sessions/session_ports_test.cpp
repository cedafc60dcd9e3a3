// A dictation session on its own, wired to small stand-ins of what it uses:
// no application, no desktop and no model. What it records, recognises,
// corrects, inserts, stores and shows comes out of its ports only.

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "audio_signals.hpp"
#include "event_recorder.hpp"
#include "fake_desktop_input.hpp"
#include "file_audio_host.hpp"
#include "overlay/overlay_states.hpp"
#include "runtime/runtime.hpp"
#include "scripted_recogniser.hpp"
#include "sessions/dictation_controller.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;

std::vector<float> sine_tone(double seconds) {
  return test::sine(220.0, 16'000.0, static_cast<std::size_t>(seconds * 16'000), 0.3);
}

// Plays its samples once, as fast as they are read.
class PlayedMicrophone final : public app::AudioSource {
 public:
  void play(const std::vector<float>& samples) {
    platform::VirtualInput device;
    device.name = "micro";
    device.config = {1, 16'000, platform::SampleFormat::F32};
    device.bytes = platform::encode_samples(samples, platform::SampleFormat::F32);
    host_ = std::make_shared<platform::FileAudioHost>(std::vector<platform::VirtualInput>{std::move(device)}, 0);
  }
  Result<services::AudioStream> open() override {
    if (!host_) return fail(ErrorKind::audio_device, "nothing was played");
    return services::AudioStream::open(host_, std::nullopt);
  }

 private:
  std::shared_ptr<platform::AudioHost> host_;
};

class RecordedOverlay final : public app::SessionOverlay {
 public:
  std::uint64_t surface() override {
    std::lock_guard lock(mutex_);
    return ++epoch_;
  }
  std::uint64_t epoch() const override {
    std::lock_guard lock(mutex_);
    return epoch_;
  }
  void show(std::uint64_t epoch, std::string_view state) override {
    std::lock_guard lock(mutex_);
    shown_[epoch].emplace_back(state);
  }
  void dismiss_after(std::uint64_t epoch, std::chrono::milliseconds delay) override {
    std::lock_guard lock(mutex_);
    dismissals_[epoch] = delay;
  }
  void dismiss(std::uint64_t) override {}

  std::vector<std::string> shown(std::uint64_t epoch) const {
    std::lock_guard lock(mutex_);
    return shown_.contains(epoch) ? shown_.at(epoch) : std::vector<std::string>{};
  }
  std::optional<std::chrono::milliseconds> dismissal(std::uint64_t epoch) const {
    std::lock_guard lock(mutex_);
    return dismissals_.contains(epoch) ? std::optional(dismissals_.at(epoch)) : std::nullopt;
  }

 private:
  mutable std::mutex mutex_;
  std::uint64_t epoch_ = 0;
  std::map<std::uint64_t, std::vector<std::string>> shown_;
  std::map<std::uint64_t, std::chrono::milliseconds> dismissals_;
};

class ScriptedDesktop final : public app::DesktopAccess {
 public:
  platform::DesktopInput& input() override { return input_; }
  bool own_application_focused() override { return false; }
  std::future<void> return_focus(const std::optional<platform::FocusedApp>&) override {
    std::promise<void> done;
    done.set_value();
    return done.get_future();
  }
  FakeDesktopInput input_;
};

// Marks what it corrected, so the pasted text shows it went through.
class MarkingCorrection final : public app::Correction {
 public:
  bool prepare(const llm::ModelChoice&) override { return true; }
  Result<std::string> clean(const cleanup::Piece& piece, const cleanup::ProgressSink&) override {
    return "[" + piece.text + "]";
  }
};

class HistoryList final : public app::HistorySink {
 public:
  void store(const app::DictationResult& result) override {
    std::lock_guard lock(mutex_);
    stored_.push_back(result);
  }
  std::vector<app::DictationResult> stored() const {
    std::lock_guard lock(mutex_);
    return stored_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<app::DictationResult> stored_;
};

class KeptInMemory final : public app::KeptAudio {
 public:
  Result<void> keep(const std::vector<std::int16_t>& samples) override {
    std::lock_guard lock(mutex_);
    kept_ = samples;
    return {};
  }
  bool kept() const override {
    std::lock_guard lock(mutex_);
    return kept_.has_value();
  }
  std::optional<std::vector<std::int16_t>> read() const override {
    std::lock_guard lock(mutex_);
    return kept_;
  }
  void forget() override {
    std::lock_guard lock(mutex_);
    kept_.reset();
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::vector<std::int16_t>> kept_;
};

class NoSpeedYet final : public app::SpeedMemory {
 public:
  std::optional<std::uint32_t> estimate_ms() override { return std::nullopt; }
  void observe(std::size_t, std::chrono::milliseconds) override {}
};

class NoSecrets final : public platform::SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> load(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::expected<void, std::string> store(std::string_view, std::string_view, std::string_view) override {
    return {};
  }
  std::expected<void, std::string> remove(std::string_view, std::string_view) override { return {}; }
};

class SessionPortsTest : public testing::Test {
 protected:
  SessionPortsTest() {
    desktop.input_.front = platform::FocusedApp{"org.gnome.TextEditor", "Éditeur de texte", 7};
    settings.cleanup_enabled = false;
  }
  ~SessionPortsTest() override { dictation.shut_down(); }

  app::DictationPorts ports() {
    return {[this] { return settings; },
            [this]() -> Result<std::shared_ptr<const app::Recogniser>> { return recogniser; },
            microphone,
            desktop,
            correction,
            secrets,
            history,
            kept_audio,
            speed,
            overlay,
            bus,
            runtime};
  }

  // Records `samples` whole, then stops.
  Result<app::DictationResult> dictate(const std::vector<float>& samples) {
    microphone.play(samples);
    const auto metered = events.count("audio:volume");
    auto started = dictation.start();
    if (!started) return std::unexpected(started.error());
    epoch = *started;
    EXPECT_TRUE(events.wait_until([&](const auto& all) {
      return std::ranges::count_if(all, [](const auto& event) { return event.name == "audio:volume"; }) >=
             static_cast<std::ptrdiff_t>(metered + samples.size() / 1'600);
    }));
    return dictation.stop();
  }

  VoiceSettings settings;
  std::shared_ptr<ScriptedRecogniser> recogniser = std::make_shared<ScriptedRecogniser>();
  PlayedMicrophone microphone;
  ScriptedDesktop desktop;
  MarkingCorrection correction;
  NoSecrets secrets;
  HistoryList history;
  KeptInMemory kept_audio;
  NoSpeedYet speed;
  RecordedOverlay overlay;
  app::EventBus bus;
  EventRecorder events{bus};
  app::Runtime runtime;
  app::DictationController dictation{ports()};
  std::uint64_t epoch = 0;
};

TEST_F(SessionPortsTest, SpeechIsRecognisedCorrectedPastedAndStored) {
  settings.cleanup_enabled = true;
  recogniser->set_default_text("bonjour à tous");

  auto result = dictate(sine_tone(0.8));

  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->text, "[bonjour à tous]");
  EXPECT_EQ(result->raw_text, "bonjour à tous");
  EXPECT_EQ(result->app_context, "org.gnome.TextEditor");
  EXPECT_EQ(desktop.input_.pasted(), std::vector<std::string>{"[bonjour à tous]"});
  ASSERT_EQ(history.stored().size(), 1u);
  EXPECT_EQ(history.stored().front(), *result);
  EXPECT_EQ(overlay.shown(epoch), (std::vector<std::string>{"listening", "processing", "done"}));
  EXPECT_EQ(events.count("transcription:final"), 1u);
  EXPECT_FALSE(kept_audio.kept());
}

TEST_F(SessionPortsTest, AFailedRecognitionKeepsTheAudioUntilARetrySucceeds) {
  recogniser->push({AppError(ErrorKind::transcription, "serveur injoignable")});

  auto failed = dictate(sine_tone(0.5));

  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(desktop.input_.pasted().empty());
  EXPECT_TRUE(history.stored().empty());
  EXPECT_EQ(overlay.shown(epoch).back(), "error");
  EXPECT_EQ(overlay.dismissal(epoch), app::overlay_dismissal::after_kept_failure);
  ASSERT_TRUE(kept_audio.read().has_value());
  EXPECT_EQ(kept_audio.read()->size(), recogniser->requested_lengths().back());

  recogniser->set_default_text("c'est reparti");
  auto retried = dictation.retry_kept();

  ASSERT_TRUE(retried.has_value()) << retried.error().message();
  EXPECT_EQ(retried->text, "c'est reparti");
  EXPECT_EQ(desktop.input_.pasted(), std::vector<std::string>{"c'est reparti"});
  EXPECT_EQ(history.stored().size(), 1u);
  EXPECT_FALSE(kept_audio.kept());
  EXPECT_EQ(dictation.retry_kept().error().kind(), ErrorKind::not_found);
}

TEST_F(SessionPortsTest, NoRecogniserRefusesTheStartAndShowsWhy) {
  recogniser = nullptr;

  auto started = dictation.start();

  ASSERT_FALSE(started.has_value());
  EXPECT_NE(started.error().message().find("Modèle Whisper non chargé"), std::string::npos);
  EXPECT_EQ(overlay.shown(1), (std::vector<std::string>{"listening", "error"}));
  EXPECT_EQ(events.count("app:error"), 1u);
  EXPECT_FALSE(dictation.is_recording());
}

}  // namespace
}  // namespace ulo::testing_support
