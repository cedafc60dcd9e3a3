// Whole command-mode sessions in the application: the start refusals in
// their order, the overlay states, the commands, the overlay buttons and the
// shortcut events, with a scripted recogniser, a microphone playing prepared
// audio, a scriptable clipboard and a stand-in model server.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app_hotkey_actions.hpp"
#include "../sessions/dictation_fixture.hpp"
#include "fake_desktop_input.hpp"
#include "commands/command_table.hpp"
#include "commands/router.hpp"
#include "loopback_model_server.hpp"
#include "shortcuts/hotkey_actions.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::testing_support {
namespace {

using namespace std::chrono_literals;
using app::Json;

class CommandSessionTest : public DictationFixture {
 protected:
  static void SetUpTestSuite() { shared_server = std::make_unique<LoopbackModelServer>(); }
  static void TearDownTestSuite() { shared_server.reset(); }

  CommandSessionTest() {
    server.reset();
    ::setenv("ANTHROPIC_API_KEY", "sk-ant-test", 1);
    auto input = std::make_unique<FakeDesktopInput>();
    input->front = platform::FocusedApp{"org.example.Editor", "Editor", 7};
    desktop = input.get();
    state().platform.input = std::move(input);
    state().command_session.set_recogniser_source([this] { return recogniser; });
    command::Connection connection;
    connection.endpoints = {server.base_url(), server.base_url(), std::string(48, 'a')};
    connection.timeouts.read_silence = 500ms;
    state().command_session.set_connection(connection);
    state().settings.update([](VoiceSettings& settings) { settings.command_mode_enabled = true; });
  }
  ~CommandSessionTest() override {
    state().command_session.shut_down();
    server.release();
    ::unsetenv("ANTHROPIC_API_KEY");
  }

  Result<Json> call(std::string_view name) {
    auto outcome = router.invoke(name, Json::object(), state());
    if (!outcome) return fail(ErrorKind::internal, outcome.error().message);
    return *outcome;
  }

  // Starts, lets the microphone play `samples`, and stops.
  Result<Json> command(const std::vector<float>& samples) {
    play(samples);
    if (auto started = call("command_mode_start"); !started) return started;
    wait_for_blocks();
    return call("command_mode_stop");
  }

  std::vector<RecordedRequest> model_requests() const {
    std::vector<RecordedRequest> out;
    for (auto& request : server.requests()) {
      if (!request.body.empty()) out.push_back(std::move(request));
    }
    return out;
  }

  static inline std::unique_ptr<LoopbackModelServer> shared_server;
  LoopbackModelServer& server = *shared_server;
  FakeDesktopInput* desktop = nullptr;
  app::CommandRouter router = app::build_command_table();
};

struct RefusalCase {
  std::string name;
  bool enabled;
  bool local_only;
  std::string message;
};

class StartRefusalTest : public CommandSessionTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(StartRefusalTest, SettingsRefuseBeforeTheOverlayShows) {
  state().settings.update([](VoiceSettings& settings) {
    settings.command_mode_enabled = GetParam().enabled;
    settings.local_only = GetParam().local_only;
  });
  const auto started = call("command_mode_start");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), AppError(ErrorKind::settings, GetParam().message));
  EXPECT_TRUE(events.states().empty());
  EXPECT_EQ(events.count("app:error"), 0u);
  EXPECT_EQ(call("command_mode_is_running"), Json(false));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, StartRefusalTest,
    testing::Values(
        RefusalCase{"switched_off_wins", false, true,
                    "Le Mode commande est désactivé. Activez-le dans Réglages, onglet Commande."},
        RefusalCase{"strict_local", true, true,
                    "Mode local strict actif : le Mode commande a besoin de l'IA. Désactivez-le dans Réglages, "
                    "onglet Général."}),
    [](const auto& info) { return info.param.name; });

TEST_F(CommandSessionTest, RewritesTheSelectionAndPastesTheAnswer) {
  desktop->hold({{"UTF8_STRING", "abc"}});
  desktop->selection = "salut";
  recogniser->set_default_text(" rends ça plus formel ");
  server.stream(events::answer({"« Bonjour, ", "Madame. »"}), 2ms);

  const auto result = command(speech(0.5));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ((*result)["instruction"], "rends ça plus formel");
  EXPECT_EQ((*result)["output"], "Bonjour, Madame.");
  EXPECT_EQ((*result)["hadSelection"], true);
  const auto pastes = desktop->pastes();
  ASSERT_EQ(pastes.size(), 1u);
  EXPECT_EQ(pastes[0].text, "Bonjour, Madame.");
  EXPECT_EQ(desktop->held().at(0).data, "abc");
  const auto requests = model_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find("TEXTE SÉLECTIONNÉ :\\n---\\nsalut\\n---"), std::string::npos);
  EXPECT_EQ(recogniser->requested_lengths().size(), 1u);
  // Counted before sending, then drained into the store by the finish.
  EXPECT_EQ(privacy::pending_text_bytes(), 0u);
  EXPECT_EQ(events.states(), (std::vector<std::string>{"command-listening", "command-processing", "command-done"}));
  EXPECT_GT(events.count("audio:volume"), 0u);
  const auto partials = events.payloads("transcription:partial");
  ASSERT_FALSE(partials.empty());
  EXPECT_EQ(partials.back()["text"], "Bonjour, Madame.");
  EXPECT_EQ(call("command_mode_is_running"), Json(false));
}

TEST_F(CommandSessionTest, StrictLocalModeRewritesThroughAServerOnThisMachine) {
  state().settings.update([this](VoiceSettings& settings) {
    settings.local_only = true;
    settings.llm_provider = LlmProvider::openai;
    settings.llm_base_url = server.base_url() + "/v1";
    settings.llm_model = "qwen2.5:3b";
  });
  desktop->selection = "salut";
  recogniser->set_default_text("rends ça plus formel");
  server.stream(testing_support::chat_events::answer({"Bonjour, ", "Madame."}), 2ms);

  const auto result = command(speech(0.5));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ((*result)["output"], "Bonjour, Madame.");
  ASSERT_EQ(desktop->pastes().size(), 1u);
  EXPECT_EQ(desktop->pastes()[0].text, "Bonjour, Madame.");
  const auto requests = model_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/chat/completions");
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["messages"][1]["content"], "INSTRUCTION : rends ça plus formel\n\nTEXTE SÉLECTIONNÉ :\n---\nsalut\n---");
  EXPECT_EQ(server.requests().size(), 1u) << "no warm-up for a server on this machine";
}

TEST_F(CommandSessionTest, NoUsableServiceRefusesBeforeTheOverlayShows) {
  ::unsetenv("ANTHROPIC_API_KEY");
  state().command_session.set_connection(command::Connection{{server.base_url(), "", ""}, {}});
  const auto started = call("command_mode_start");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind(), ErrorKind::settings);
  EXPECT_TRUE(events.states().empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CommandSessionTest, ReleaseBeforeSpeakingSendsNothing) {
  desktop->selection = "  ";
  const auto result = command({});
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ((*result)["instruction"], "");
  EXPECT_EQ((*result)["output"], "");
  EXPECT_EQ((*result)["hadSelection"], true);
  EXPECT_TRUE(model_requests().empty());
  EXPECT_TRUE(recogniser->requested_lengths().empty());
  EXPECT_TRUE(events.wait_for_state("command-done"));
}

TEST_F(CommandSessionTest, ModelFailureIsReportedByTheStop) {
  recogniser->set_default_text("écris une relance");
  server.stream({events::text("Bon"), events::stop_reason("max_tokens"), events::message_stop()});
  const auto result = command(speech(0.3));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            AppError(ErrorKind::network, "Réponse trop longue, coupée en route — reformule plus court"));
  EXPECT_TRUE(desktop->pastes().empty());
  EXPECT_EQ(events.count("app:error"), 1u);
  EXPECT_EQ(events.states().back(), "command-error");
}

TEST_F(CommandSessionTest, StopWithoutSessionAndStopTwiceFail) {
  const AppError none(ErrorKind::internal, "no command mode session in progress");
  EXPECT_EQ(call("command_mode_stop").error(), none);
  recogniser->set_default_text("");
  ASSERT_TRUE(command(speech(0.2)));
  EXPECT_EQ(call("command_mode_stop").error(), none);
}

TEST_F(CommandSessionTest, SecondStartIsRefusedWhileTheFirstRuns) {
  play({});
  ASSERT_TRUE(call("command_mode_start"));
  const auto second = call("command_mode_start");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), AppError(ErrorKind::internal, "Command Mode already running"));
  EXPECT_EQ(call("command_mode_is_running"), Json(true));
  ASSERT_TRUE(call("command_mode_stop"));
}

TEST_F(CommandSessionTest, StartWhileADictationRecordsIsRefusedAfterTheWarmUp) {
  play(speech(5.0));
  ASSERT_TRUE(state().dictation.start());
  const auto started = call("command_mode_start");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), AppError(ErrorKind::internal, "Une dictée est déjà en cours. Relâchez d'abord ce raccourci."));
  EXPECT_TRUE(state().dictation.is_recording());
  for (int poll = 0; poll < 300 && server.requests().empty(); ++poll) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.requests().size(), 1u);
  // The body-less warm-up (its header lines are checked as sent by the cleanup client's tests).
  EXPECT_TRUE(server.requests().front().body.empty());
  (void)state().dictation.stop();
}

TEST_F(CommandSessionTest, MicrophoneThatCannotOpenFailsWithItsAudioError) {
  platform::VirtualInput broken;
  broken.name = "micro";
  broken.config = {1, 16'000, platform::SampleFormat::F32};
  broken.build_error = "device unplugged";
  state().platform.audio = std::make_shared<platform::FileAudioHost>(std::vector<platform::VirtualInput>{broken}, 0);
  desktop->selection = "salut";
  ASSERT_TRUE(call("command_mode_start"));
  const auto stopped = call("command_mode_stop");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), AppError(ErrorKind::audio_device, "cannot build input stream: device unplugged"));
  // Shown when the capture fails, while the user still holds the shortcut, and again at the stop.
  EXPECT_EQ(events.count("app:error"), 2u);
  EXPECT_TRUE(model_requests().empty());
  EXPECT_TRUE(desktop->pastes().empty());
}

TEST_F(CommandSessionTest, OwnFocusShowsTheErrorAndFails) {
  desktop->own_focus = true;
  const auto started = call("command_mode_start");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), AppError(ErrorKind::keyboard, "Ulo Voice a le focus. Passez dans l'app cible et réessayez."));
  EXPECT_EQ(events.states(), (std::vector<std::string>{"command-listening", "command-error"}));
  EXPECT_EQ(events.count("app:error"), 1u);
  EXPECT_EQ(call("command_mode_is_running"), Json(false));
}

TEST_F(CommandSessionTest, NoRecogniserShowsTheErrorAndFails) {
  state().command_session.set_recogniser_source([] { return nullptr; });
  const auto started = call("command_mode_start");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind(), ErrorKind::transcription);
  EXPECT_EQ(events.states().back(), "command-error");
}

TEST_F(CommandSessionTest, FailedCaptureKeepsTheSessionUntilStopped) {
  desktop->hold({{"UTF8_STRING", "abc"}});
  desktop->trusted = false;
  ASSERT_TRUE(call("command_mode_start"));
  ASSERT_TRUE(events.wait_until([](const auto& all) {
    for (const auto& event : all) {
      if (event.name == "app:error") return true;
    }
    return false;
  }));
  EXPECT_EQ(call("command_mode_is_running"), Json(true));
  EXPECT_EQ(desktop->held().at(0).data, "abc");
  const auto stopped = call("command_mode_stop");
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind(), ErrorKind::keyboard);
  EXPECT_EQ(events.count("app:error"), 2u);
  EXPECT_EQ(call("command_mode_is_running"), Json(false));
}

TEST_F(CommandSessionTest, OverlayCancelDuringRecognitionSkipsTheRequestAndThePaste) {
  recogniser->push({std::string("traduis en anglais"), 300ms});
  play(speech(0.3));
  ASSERT_TRUE(call("command_mode_start"));
  wait_for_blocks();
  auto handle = state().command_session.stop();
  ASSERT_TRUE(handle);
  ASSERT_TRUE(call("overlay_cancel"));
  const auto result = state().command_session.finish(*handle);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->instruction, "");
  EXPECT_EQ(result->output, "");
  EXPECT_TRUE(model_requests().empty());
  EXPECT_TRUE(desktop->pastes().empty());
}

TEST_F(CommandSessionTest, OverlayConfirmStopsTheCommandAndFinishesInTheBackground) {
  recogniser->set_default_text("écris une relance");
  server.stream(events::answer({"Relance."}));
  play(speech(0.3));
  ASSERT_TRUE(call("command_mode_start"));
  wait_for_blocks();
  ASSERT_TRUE(call("overlay_confirm"));
  EXPECT_EQ(call("command_mode_is_running"), Json(false));
  ASSERT_TRUE(events.wait_for_state("command-done"));
  EXPECT_EQ(desktop->pastes().at(0).text, "Relance.");
}

TEST_F(CommandSessionTest, ShortcutPressAndReleaseRunACommand) {
  recogniser->set_default_text("écris une relance");
  server.stream(events::answer({"Relance."}));
  play(speech(0.3));
  auto actions = hotkey_actions_of(state());
  actions.handle(app::HotkeyEvent::CommandPressed);
  EXPECT_EQ(call("command_mode_is_running"), Json(true));
  wait_for_blocks();
  actions.handle(app::HotkeyEvent::CommandReleased);
  ASSERT_TRUE(events.wait_for_state("command-done"));
  EXPECT_EQ(desktop->pastes().at(0).text, "Relance.");
}

TEST_F(CommandSessionTest, InterruptedPressDropsTheCommand) {
  auto actions = hotkey_actions_of(state());
  actions.handle(app::HotkeyEvent::CommandPressed);
  actions.handle(app::HotkeyEvent::CommandInterrupted);
  EXPECT_EQ(call("command_mode_is_running"), Json(false));
  state().dictation.shut_down();
  EXPECT_TRUE(desktop->pastes().empty());
  EXPECT_TRUE(model_requests().empty());
}

}  // namespace
}  // namespace ulo::testing_support
