/*
 * Runs a spoken command on text selected in another application. start() refuses or reserves the
 * slot, then spawns a task that reads the selection, records until the stop signal, transcribes
 * and hands the text to complete_command(). stop() empties the slot and signals the task, and
 * finish() waits for its outcome and shows it, so the two are called in that order with the same
 * handle. The slot, the reservation and the cancel flag share slot_mutex_; the task reads its own
 * Inputs instead, and the overlay epoch ties each display change to its session.
 */
#include "sessions/command_session.hpp"

#include <thread>

#include <fmt/format.h>

#include "events/event_bus.hpp"
#include "overlay/overlay_states.hpp"
#include "runtime/runtime.hpp"
#include "services/audio_stream.hpp"
#include "services/cleanup.hpp"
#include "sessions/capture_loop.hpp"
#include "sessions/dictation_controller.hpp"
#include "ulo/audio/levels.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"
#include "sessions/recogniser_choice.hpp"
#include "sessions/elapsed.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 30 s at 16 kHz: ordinary instructions never grow the buffer while recording.
constexpr std::size_t recording_capacity = 480'000;

namespace state_name {
constexpr std::string_view listening = "command-listening";
constexpr std::string_view processing = "command-processing";
constexpr std::string_view done = "command-done";
constexpr std::string_view error = "command-error";
}  // namespace state_name

constexpr std::string_view switched_off =
    "Le Mode commande est désactivé. Activez-le dans Réglages, onglet Commande.";
constexpr std::string_view strict_local =
    "Mode local strict actif : le Mode commande a besoin de l'IA. Désactivez-le dans Réglages, onglet Général.";
constexpr std::string_view no_service =
    "Aucun service d'IA utilisable pour le Mode commande : choisissez-en un dans Réglages, onglet Dictée.";
constexpr std::string_view dictation_running = "Une dictée est déjà en cours. Relâchez d'abord ce raccourci.";
constexpr std::string_view own_focus = "Ulo Voice a le focus. Passez dans l'app cible et réessayez.";

// A zero wait only polls the future, so this can be called with slot_mutex_ held.
bool has_ended(const CommandSessionHandle& handle) { return handle.task.wait_for(0s) == std::future_status::ready; }

// Every block until the stop signal (or until the capture ends by itself);
// blocks the capture delivered before the stop are part of the instruction.
std::vector<std::int16_t> record(EventBus& events, services::AudioStream stream, StopSignal& stop) {
  std::vector<std::int16_t> samples;
  samples.reserve(recording_capacity);
  // The receiver is taken out before the stream is moved into the capture below.
  auto blocks = *stream.take_receiver();
  services::OpenCapture capture{std::move(stream), std::move(blocks)};
  take_blocks_until_stop(capture, stop, [&](const audio::AudioBlock& block) {
    const auto levels = audio::block_levels(block);
    events.emit("audio:volume", {{"rms", levels.rms},
                                 {"peak", levels.peak},
                                 {"f0", levels.f0 ? nlohmann::ordered_json(*levels.f0) : nullptr}});
    samples.insert(samples.end(), block.begin(), block.end());
    // Never ends the recording early: only the stop signal or the end of the capture does.
    return true;
  });
  // The shared loop leaves the capture running, so its owner has to stop it here.
  capture.stream.stop();
  return samples;
}

}  // namespace

// What the session task owns, copied at the start.
struct CommandSession::Inputs {
  std::string language;
  std::vector<std::string> vocabulary;
  std::shared_ptr<const Recogniser> recogniser;
  // Shared with cancel_flag_, so a cancel still reaches the task after stop() has emptied the
  // slot.
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::uint64_t epoch = 0;
  std::shared_ptr<StopSignal> stop;
  command::Connection connection;
  llm::ModelChoice service{};
};

CommandSession::CommandSession(CommandPorts ports, DictationController& dictation)
    : ports_(std::move(ports)), dictation_(dictation) {}

CommandSession::~CommandSession() { shut_down(); }

void CommandSession::set_recogniser_source(RecogniserSource source) {
  std::lock_guard lock(seams_mutex_);
  recogniser_source_ = std::move(source);
}

void CommandSession::set_connection(command::Connection connection) {
  std::lock_guard lock(seams_mutex_);
  connection_ = std::move(connection);
}

// A null recogniser counts as a value here, not as an error, so start() has to test for both.
Result<std::shared_ptr<const Recogniser>> CommandSession::recogniser() const {
  {
    std::lock_guard lock(seams_mutex_);
    if (recogniser_source_) return recogniser_source_();
  }
  return ports_.recogniser();
}

command::Connection CommandSession::model_connection() const {
  std::lock_guard lock(seams_mutex_);
  return connection_ ? *connection_ : command::Connection{};
}

// Gives the error back after showing it, so that callers can report and return it in one
// expression.
AppError CommandSession::show_failure(std::uint64_t epoch, AppError error) {
  ports_.events.emit("app:error", error.to_json());
  ports_.overlay.show(epoch, state_name::error);
  ports_.overlay.dismiss_after(epoch, overlay_dismissal::after_error);
  return error;
}

// For refusals made after the slot was reserved. Without clearing starting_, each later start
// would be told that Command Mode is already running.
Result<std::uint64_t> CommandSession::refuse_start(std::uint64_t epoch, AppError error) {
  {
    std::lock_guard lock(slot_mutex_);
    starting_ = false;
  }
  return std::unexpected(show_failure(epoch, std::move(error)));
}

// The checks before the reservation return a refusal without touching the overlay. Once starting_
// is set, a refusal has to go through refuse_start(), which frees the slot and shows the error on
// the epoch just surfaced.
Result<std::uint64_t> CommandSession::start() {
  const auto settings = ports_.settings();
  if (!settings.command_mode_enabled) return fail(Refusal::command_mode_off, std::string(switched_off));
  const auto connection = model_connection();
  const auto choice = llm::ModelChoice::of(settings);
  const auto service = llm::find_model_service(choice, ports_.secrets, connection.endpoints);
  if (!service) {
    const bool private_only = settings.local_only && service.error().reason == "refused_by_privacy";
    return private_only ? fail(Refusal::command_mode_strict_local, std::string(strict_local))
                        : fail(Refusal::command_mode_no_service, std::string(no_service));
  }
  // Posted to the pool with its own copies, so start() does not wait for the warm-up. It goes out
  // before the remaining checks, which may still refuse the session.
  ports_.runtime.post_blocking(
      [service = *service, timeouts = connection.timeouts] { cleanup::warm_up(service, timeouts); });
  // Asked before slot_mutex_ is taken, so this lock and the dictation's own are not held together.
  if (dictation_.is_recording()) {
    return fail(Refusal::command_mode_dictation_running, std::string(dictation_running));
  }
  {
    std::lock_guard lock(slot_mutex_);
    if (closed_) return fail(ErrorKind::internal, "the application is quitting");
    // A session that ended by itself stays in the slot until someone takes it; it does not block a
    // new start.
    if (starting_ || (slot_ && !has_ended(*slot_))) return fail(ErrorKind::internal, "Command Mode already running");
    slot_.reset();  // an ended session's result is dropped
    starting_ = true;
  }

  const auto epoch = ports_.overlay.surface();
  ports_.overlay.show(epoch, state_name::listening);
  if (ports_.desktop.own_application_focused()) {
    return refuse_start(epoch, AppError(Refusal::command_mode_own_focus, std::string(own_focus)));
  }
  auto chosen = recogniser();
  if (!chosen) return refuse_start(epoch, chosen.error());
  auto engine = std::move(*chosen);
  if (!engine) return refuse_start(epoch, AppError(Refusal::model_not_loaded, std::string(kNoModelMessage)));

  // The values follow the field order of Inputs. The last braces leave the connection empty until
  // the next lines fill in the connection and service that were checked above.
  auto inputs = std::make_shared<Inputs>(Inputs{settings.language, settings.custom_vocabulary, std::move(engine),
                                                std::make_shared<std::atomic<bool>>(false), epoch,
                                                std::make_shared<StopSignal>(), {}});
  inputs->connection = connection;
  inputs->service = choice;
  CommandSessionHandle handle{inputs->stop, epoch, {}, Clock::now()};
  // The closure shares ownership of the inputs, which therefore outlive start(). The future is
  // made shared so that copies of the handle can poll it and wait on it.
  handle.task = ports_.runtime.spawn_blocking([this, inputs] { return run(*inputs); }).share();
  std::lock_guard lock(slot_mutex_);
  // The flag, the handle and the end of the reservation change under one lock. Clearing starting_
  // any earlier would let a second start see a free slot.
  cancel_flag_ = inputs->cancelled;
  slot_ = std::move(handle);
  starting_ = false;
  return epoch;
}

// Runs on the blocking pool. The frontmost application is noted before the selection is captured
// and before the user speaks, since the focus may have moved by the time the answer is ready.
Result<command::CommandResult> CommandSession::run(const Inputs& inputs) {
  auto& input = ports_.desktop.input();
  const auto frontmost = input.frontmost_application();
  auto capture = command::capture_selection(input);
  if (!capture) return std::unexpected(show_failure(inputs.epoch, capture.error()));
  return record_and_complete(inputs, *capture, frontmost);
}

Result<command::CommandResult> CommandSession::record_and_complete(const Inputs& inputs,
                                                                   const command::SelectionCapture& capture,
                                                                   const std::optional<platform::FocusedApp>& target) {
  auto stream = ports_.microphone.open();
  if (!stream) return std::unexpected(show_failure(inputs.epoch, stream.error()));
  const auto samples = record(ports_.events, std::move(*stream), *inputs.stop);
  // Quitting (or the overlay's cancel) while listening: nothing more to do.
  if (samples.empty() || inputs.cancelled->load(std::memory_order_acquire)) return command::empty_result(capture);

  // Blocks until the whole recording is transcribed; nothing is transcribed while the user is
  // still speaking.
  auto transcript = inputs.recogniser->transcribe(TranscribeRequest{samples, inputs.vocabulary, inputs.language, true});
  if (!transcript) return std::unexpected(transcript.error());

  // The cancel flag goes along as a shared pointer, so a cancel sent after the check above is
  // still visible to the completion.
  command::RunServices services{ports_.desktop.input(), ports_.secrets, inputs.cancelled,
                                [this, epoch = inputs.epoch](const std::string& text) {
                                  send_partial(ports_.overlay, ports_.events, epoch, text);
                                },
                                inputs.connection,
                                [this](const std::optional<platform::FocusedApp>& origin) {
                                  // Waits until the focus request has completed before the caller
                                  // goes on.
                                  ports_.desktop.return_focus(origin).wait();
                                },
                                inputs.service};
  return command::complete_command(transcript->text, capture, target, services);
}

// Takes the handle under the lock, so of two overlapping stops one gets the session and the other
// an error. A session that already ended is taken too, which lets finish() deliver its result.
Result<CommandSessionHandle> CommandSession::stop() {
  std::optional<CommandSessionHandle> handle;
  {
    std::lock_guard lock(slot_mutex_);
    handle = std::exchange(slot_, std::nullopt);
  }
  if (!handle) return fail(ErrorKind::internal, "no command mode session in progress");
  handle->stop->send();
  ports_.overlay.show(handle->epoch, state_name::processing);
  return std::move(*handle);
}

Result<command::CommandResult> CommandSession::finish(const CommandSessionHandle& handle) {
  // Read before waiting for the task, so the processing that follows is not counted: finish()
  // called 5 s after the start reports about 5000, even if the answer takes 2 s more.
  const auto duration_ms = static_cast<std::uint64_t>(milliseconds_since(handle.started_at));
  auto& overlay = ports_.overlay;
  std::optional<Result<command::CommandResult>> outcome;
  try {
    // Rethrows whatever the task threw; a standard exception becomes an internal error, shown on
    // the overlay without an app:error event.
    outcome = handle.task.get();
  } catch (const std::exception& crash) {
    overlay.show(handle.epoch, state_name::error);
    overlay.dismiss_after(handle.epoch, overlay_dismissal::after_error);
    return fail(ErrorKind::internal, fmt::format("command mode task crashed: {}", crash.what()));
  }
  if (!*outcome) return std::unexpected(show_failure(handle.epoch, outcome->error()));
  overlay.show(handle.epoch, state_name::done);
  overlay.dismiss_after(handle.epoch, overlay_dismissal::after_done);
  // Called for successful sessions only, and only if a callback was given.
  if (ports_.on_finished) ports_.on_finished();
  // Moves from the local copy; the value held by the shared future stays intact for other handles.
  auto result = std::move(**outcome);
  result.duration_ms = duration_ms;
  return result;
}

bool CommandSession::running() const {
  std::lock_guard lock(slot_mutex_);
  return slot_.has_value();
}

// Sets the flag and nothing else: a recording in progress goes on until its stop signal. The flag
// is kept after a session ends, and the next start replaces it with a fresh one.
void CommandSession::cancel() {
  std::lock_guard lock(slot_mutex_);
  if (cancel_flag_) cancel_flag_->store(true, std::memory_order_release);
}

// Does nothing unless the slot holds this very epoch: abandon(4) leaves a session with epoch 5
// running.
void CommandSession::abandon(std::uint64_t epoch) {
  std::optional<CommandSessionHandle> handle;
  {
    std::lock_guard lock(slot_mutex_);
    if (!slot_ || slot_->epoch != epoch) return;
    // Set before the stop signal is sent, so the task finds it as soon as recording ends and skips
    // the transcription.
    if (cancel_flag_) cancel_flag_->store(true, std::memory_order_release);
    handle = std::exchange(slot_, std::nullopt);
  }
  handle->stop->send();
  ports_.overlay.dismiss(epoch);
  // finish() blocks until the task ends, so it runs on the pool and the caller returns at once.
  dictation_.in_background([this, handle = std::move(*handle)] {
    if (auto finished = finish(handle); !finished) {
      log::warn(log_targets::command, "abandoned command session ended with error",
                {{"error", finished.error().message()}});
    }
  });
}

// Can be called again, as the destructor does: the second call finds the slot empty and returns.
void CommandSession::shut_down() {
  std::optional<CommandSessionHandle> handle;
  {
    std::lock_guard lock(slot_mutex_);
    closed_ = true;
    if (cancel_flag_) cancel_flag_->store(true, std::memory_order_release);
    handle = std::exchange(slot_, std::nullopt);
  }
  if (!handle) return;
  handle->stop->send();
  // Waits without reading the outcome, so an exception thrown by the task does not surface here.
  // The task uses this object and must end first.
  handle->task.wait();
}

}  // namespace ulo::app
