/*
 * Runs one dictation at a time on its own thread, from opening the microphone to storing the
 * result. start() reserves the slot, opens the capture, copies the settings into a snapshot and
 * launches the worker. Stopping, confirming and cancelling each take the handle out of the slot,
 * send the stop signal and let finish() wait for the worker and report. Work that must not block
 * its caller goes through in_background(), whose count shut_down() waits on. The slot, the cancel
 * flag and the background count each have their own mutex.
 */
#include "sessions/dictation_controller.hpp"

#include <pthread.h>

#include "events/event_bus.hpp"
#include "overlay/overlay_states.hpp"
#include "runtime/runtime.hpp"
#include "services/cleanup.hpp"
#include "ulo/llm/cleanup_prompt.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"
#include "sessions/recogniser_choice.hpp"
#include "sessions/elapsed.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

}  // namespace

// The promise is settled on both paths, by a value or by the exception, so wait() cannot hang on a
// body that threw.
SessionWorker::SessionWorker(std::function<Outcome()> body)
    : thread_([this, body = std::move(body)] {
        pthread_setname_np(pthread_self(), "ulo-voice-dictee");
        try {
          promise_.set_value(body());
        } catch (...) {
          promise_.set_exception(std::current_exception());
        }
      }) {}

// Joins the thread, so whoever drops the last reference to a worker blocks until its body has
// returned.
SessionWorker::~SessionWorker() {
  if (thread_.joinable()) thread_.join();
}

bool SessionWorker::completed() const { return outcome_.wait_for(0s) == std::future_status::ready; }

// The result has two layers: the outer error means the worker threw, while the Outcome inside
// carries the dictation's own success or failure.
std::expected<SessionWorker::Outcome, std::string> SessionWorker::wait() {
  try {
    return outcome_.get();
  } catch (const std::exception& crash) {
    return std::unexpected(std::string("dictation worker crashed: ") + crash.what());
  } catch (...) {
    return std::unexpected(std::string("dictation worker crashed"));
  }
}

DictationController::DictationController(DictationPorts ports) : ports_(std::move(ports)) {}

DictationController::~DictationController() { shut_down(); }

void DictationController::set_recogniser_source(RecogniserSource source) {
  std::lock_guard lock(source_mutex_);
  recogniser_source_ = std::move(source);
}

Result<std::shared_ptr<const Recogniser>> DictationController::recogniser() const {
  {
    std::lock_guard lock(source_mutex_);
    if (recogniser_source_) return recogniser_source_();
  }
  return ports_.recogniser();
}

// Counted from the post until the work has run or the pool dropped it
// unrun (at shut-down): either way the count comes down.
class DictationController::BackgroundTicket {
 public:
  explicit BackgroundTicket(DictationController& owner) : owner_(owner) {
    std::lock_guard lock(owner_.background_mutex_);
    ++owner_.background_running_;
  }
  ~BackgroundTicket() {
    // The count drops and the waiter is notified under the lock, so shut_down() cannot return, and
    // the controller go away, while the ticket is still using the mutex.
    std::lock_guard lock(owner_.background_mutex_);
    --owner_.background_running_;
    owner_.background_done_.notify_all();
  }
  BackgroundTicket(const BackgroundTicket&) = delete;
  BackgroundTicket& operator=(const BackgroundTicket&) = delete;

 private:
  DictationController& owner_;
};

void DictationController::in_background(std::function<void()> work) {
  // Counted before the post, so shut_down() cannot see zero while work is on its way to the pool.
  // Copies of the closure share this one ticket and count once.
  auto ticket = std::make_shared<BackgroundTicket>(*this);
  ports_.runtime.post_blocking([ticket, work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& error) {
      log::error(log_targets::dictation, "background dictation work failed", {{"error", error.what()}});
    }
  });
}

// The order matters: new starts are refused first, then the cancel flag is set so that the worker
// finds it when the stop signal arrives. Background work is waited for last, because it uses this
// controller and its ports.
void DictationController::shut_down() {
  {
    std::lock_guard lock(slot_mutex_);
    closed_ = true;
  }
  {
    std::lock_guard lock(cancel_mutex_);
    if (cancel_flag_) cancel_flag_->store(true);
  }
  if (auto handle = take_if([](const SessionHandle&) { return true; })) {
    handle->stop->send();
    (void)handle->worker->wait();
  }
  std::unique_lock lock(background_mutex_);
  background_done_.wait(lock, [this] { return background_running_ == 0; });
}

// Used for a session that ended without being stopped; finish() still stores its result in the
// history.
void DictationController::reap(SessionHandle handle) {
  handle.stop->send();
  in_background([this, handle = std::move(handle)] {
    if (auto finished = finish(handle); !finished) {
      log::warn(log_targets::dictation, "reaped session finished with error", {{"error", finished.error().message()}});
    }
  });
}

void DictationController::hand_back_unused(PressCapture capture) {
  in_background([this, capture = std::move(capture)] {
    // A microphone that failed to open left an error here, and then there is nothing to hand back.
    if (*capture) ports_.microphone.hand_back(std::move((*capture)->capture));
  });
}

// Reads the settings once, so a change made during the dictation does not affect it. Fails only
// when there is no recogniser, and has then already shown the error on the given epoch.
Result<SessionSnapshot> DictationController::snapshot(std::uint64_t epoch) {
  const auto settings = ports_.settings();
  SessionSnapshot snapshot;
  snapshot.language = settings.language;
  snapshot.auto_punctuation = settings.auto_punctuation;
  snapshot.custom_vocabulary = settings.custom_vocabulary;
  snapshot.snippets = settings.snippets;
  snapshot.live_transcription = settings.live_transcription;
  snapshot.cleanup_model = settings.cleanup_model;
  snapshot.cleanup_service = llm::ModelChoice::of(settings);
  snapshot.typing_delay_ms = settings.typing_delay_ms;
  // prepare() is asked only when cleanup is enabled; if it declines, the dictation goes on without
  // cleanup.
  snapshot.cleanup_on = settings.cleanup_enabled && ports_.correction.prepare(snapshot.cleanup_service);
  auto chosen = recogniser();
  if (chosen) snapshot.recogniser = std::move(*chosen);
  if (!snapshot.recogniser) {
    // Two cases end here: the source reported an error, which is passed on, or it gave a null
    // recogniser, which becomes the "no model" refusal.
    const AppError error = chosen ? AppError(Refusal::model_not_loaded, std::string(kNoModelMessage)) : chosen.error();
    ports_.events.emit("app:error", error.to_json());
    ports_.overlay.show(epoch, overlay_state::error);
    ports_.overlay.dismiss_after(epoch, overlay_dismissal::after_error);
    return std::unexpected(error);
  }
  snapshot.focused = ports_.desktop.input().frontmost_application();
  const auto bundle_id = snapshot.app_context();
  if (const auto* profile = cleanup::matching_profile(settings.app_profiles, bundle_id)) {
    snapshot.profile_label = profile->label;
  }
  snapshot.context_line = cleanup::select_profile(settings.app_profiles, bundle_id);
  // Uses the cleanup decision made above, which can be off even though the setting is on.
  snapshot.french_text = french_text::plan_for(settings, snapshot.cleanup_on, bundle_id);
  return snapshot;
}

Result<std::uint64_t> DictationController::start() {
  {
    std::lock_guard lock(slot_mutex_);
    if (closed_) return fail(ErrorKind::internal, "the application is quitting");
    // A start in progress holds the slot too: two starts never both record.
    if (starting_ || (slot_ && !slot_->worker->completed())) {
      return fail(ErrorKind::transcription, "a recording session is already in progress");
    }
    // Only posts the finishing, so the lock is held briefly. It takes background_mutex_ while
    // slot_mutex_ is held, so no code may lock them in the opposite order.
    if (slot_) reap(*std::exchange(slot_, std::nullopt));
    starting_ = true;
  }
  // The microphone first: every moment spent before it opens is speech lost.
  auto capture = std::make_shared<Result<services::WarmStart>>(ports_.microphone.start_capture());
  const auto epoch = ports_.overlay.surface();
  ports_.overlay.show(epoch, overlay_state::listening);
  auto taken = snapshot(epoch);
  if (!taken) {
    // The microphone is already open at this point, so a failed snapshot has to give it back as
    // well as free the reservation.
    hand_back_unused(std::move(capture));
    std::lock_guard lock(slot_mutex_);
    starting_ = false;
    return std::unexpected(taken.error());
  }
  // Each dictation gets a new flag, so cancelling an earlier one cannot stop this one.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(cancel_mutex_);
    cancel_flag_ = cancelled;
  }
  auto context = std::make_shared<WorkerContext>(
      WorkerContext{std::move(*taken), epoch, std::make_shared<StopSignal>(), cancelled, std::move(capture)});
  SessionHandle handle{context->stop, epoch, nullptr, Clock::now()};
  // The closure shares ownership of the context, which lives as long as the worker needs it.
  handle.worker = std::make_shared<SessionWorker>(
      [this, context] { return run_dictation_worker(ports_, *context); });
  std::lock_guard lock(slot_mutex_);
  slot_ = std::move(handle);
  starting_ = false;
  return epoch;
}

// Turns false as soon as the handle is taken, even if the worker is still processing what it
// heard.
bool DictationController::is_recording() const {
  std::lock_guard lock(slot_mutex_);
  return slot_ && !slot_->worker->completed();
}

// The test and the removal happen under one lock, so only one caller ever gets a given handle. The
// predicate runs with slot_mutex_ held and must not call a method that locks it.
std::optional<SessionHandle> DictationController::take_if(const std::function<bool(const SessionHandle&)>& wanted) {
  std::lock_guard lock(slot_mutex_);
  if (!slot_ || !wanted(*slot_)) return std::nullopt;
  return std::exchange(slot_, std::nullopt);
}

std::optional<SessionHandle> DictationController::take() {
  auto handle = take_if([](const SessionHandle&) { return true; });
  if (!handle) return std::nullopt;
  handle->stop->send();
  ports_.overlay.show(handle->overlay_epoch, overlay_state::processing);
  return handle;
}

Result<DictationResult> DictationController::stop() {
  auto handle = take();
  if (!handle) return fail(ErrorKind::transcription, "no recording session in progress");
  return finish(*handle);
}

Result<DictationResult> DictationController::finish(const SessionHandle& handle) {
  auto& overlay = ports_.overlay;
  auto outcome = handle.worker->wait();
  if (!outcome || !*outcome) {
    // A worker that crashed emits no app:error event; its message is only returned to the caller.
    if (outcome) ports_.events.emit("app:error", outcome->error().to_json());
    overlay.show(handle.overlay_epoch, overlay_state::error);
    overlay.dismiss_after(handle.overlay_epoch, ports_.kept_audio.kept() ? overlay_dismissal::after_kept_failure
                                                                         : overlay_dismissal::after_error);
    if (!outcome) return fail(ErrorKind::internal, outcome.error());
    return std::unexpected(outcome->error());
  }
  auto result = std::move(**outcome);
  // Zero means the worker gave no duration. The time is taken after the wait, so it includes
  // processing: a worker done 6 s after the start gives about 6000.
  if (result.duration_ms == 0) result.duration_ms = milliseconds_since(handle.started_at);
  ports_.history.store(result);
  overlay.show(handle.overlay_epoch, overlay_state::done);
  overlay.dismiss_after(handle.overlay_epoch, overlay_dismissal::after_done);
  return result;
}

// True means a dictation was taken, not that it succeeded: its outcome comes later and a failure
// is only logged.
bool DictationController::confirm() {
  auto handle = take();
  if (!handle) return false;
  in_background([this, handle = std::move(*handle)] {
    if (auto finished = finish(handle); !finished) {
      log::warn(log_targets::dictation, "overlay_confirm dictation finish_stop failed",
                {{"error", finished.error().message()}});
    }
  });
  return true;
}

// The handle may be empty, as when cancel() finds no session; the overlay is dismissed all the
// same and false is returned.
bool DictationController::cancel_taken(std::optional<SessionHandle> handle, std::uint64_t epoch_before) {
  if (handle) {
    handle->stop->send();
    ports_.overlay.show(handle->overlay_epoch, overlay_state::processing);
    in_background([this, handle = std::move(*handle)] {
      if (auto finished = finish(handle); !finished) {
        log::warn(log_targets::dictation, "overlay_cancel dictation tail error",
                  {{"error", finished.error().message()}});
      }
    });
  }
  // A dictation surfaced since the cancel began keeps its overlay.
  ports_.overlay.dismiss(epoch_before);
  return handle.has_value();
}

bool DictationController::cancel() {
  // Read before anything is cancelled: if this gives 7 and a new dictation surfaces as 8
  // meanwhile, only 7 is dismissed.
  const auto epoch_before = ports_.overlay.epoch();
  {
    std::lock_guard lock(cancel_mutex_);
    if (cancel_flag_) cancel_flag_->store(true);
  }
  return cancel_taken(take_if([](const SessionHandle&) { return true; }), epoch_before);
}

bool DictationController::cancel_epoch(std::uint64_t epoch) {
  const auto epoch_before = ports_.overlay.epoch();
  // Matched before the flag is touched, so an outdated epoch returns false and leaves the running
  // dictation uncancelled.
  auto handle = take_if([epoch](const SessionHandle& running) { return running.overlay_epoch == epoch; });
  if (!handle) return false;
  {
    std::lock_guard lock(cancel_mutex_);
    if (cancel_flag_) cancel_flag_->store(true);
  }
  return cancel_taken(std::move(handle), epoch_before);
}

}  // namespace ulo::app
