#pragma once
// The dictation session controller: at most one dictation at a time, held in
// the session slot from its start until a stop takes it out. Stops take the
// handle out of the slot before signalling it, so two stops never finish the
// same dictation.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "sessions/dictation_worker.hpp"
#include "sessions/session_ports.hpp"

namespace ulo::app {

// The session worker's own thread and its outcome.
class SessionWorker {
 public:
  using Outcome = Result<DictationResult>;
  explicit SessionWorker(std::function<Outcome()> body);
  ~SessionWorker();
  SessionWorker(const SessionWorker&) = delete;
  SessionWorker& operator=(const SessionWorker&) = delete;

  bool completed() const;
  // Waits for the outcome; the error text describes a crash of the worker.
  std::expected<Outcome, std::string> wait();

 private:
  std::promise<Outcome> promise_;
  std::shared_future<Outcome> outcome_ = promise_.get_future().share();
  std::thread thread_;
};

struct SessionHandle {
  std::shared_ptr<StopSignal> stop;
  std::uint64_t overlay_epoch = 0;
  std::shared_ptr<SessionWorker> worker;
  std::chrono::steady_clock::time_point started_at;
};

class DictationController {
 public:
  using RecogniserSource = std::function<std::shared_ptr<const Recogniser>()>;

  explicit DictationController(DictationPorts ports);
  ~DictationController();
  DictationController(const DictationController&) = delete;
  DictationController& operator=(const DictationController&) = delete;

  // Starts a dictation; its overlay epoch is returned.
  Result<std::uint64_t> start();
  // Takes the dictation out of its slot and finishes it.
  Result<DictationResult> stop();
  // Takes the dictation out of its slot, signals it and shows "processing";
  // none when there is no dictation.
  std::optional<SessionHandle> take();
  // Waits for the taken dictation and stores, announces and closes it.
  Result<DictationResult> finish(const SessionHandle& handle);
  // A dictation whose recording has not ended.
  bool is_recording() const;

  // Recognises the kept audio of a failed dictation again, with the
  // recogniser the settings choose now, then the same text path, paste and
  // history entry as a dictation. Errors: not-found kind "Aucune dictée à
  // réessayer"; transcription kind "a recording session is already in
  // progress", the no-model message, or the recogniser's error (the audio
  // stays kept).
  Result<DictationResult> retry_kept();

  // The overlay's buttons: stop now, finishing in the background; or drop
  // everything. True when there was a dictation to act on.
  bool confirm();
  bool cancel();
  // Cancels the dictation of this epoch only, if it is still in the slot.
  bool cancel_epoch(std::uint64_t epoch);

  // Runs `work` on the blocking pool, counted until it ends.
  void in_background(std::function<void()> work);
  // Refuses new dictations, cancels the running one (nothing more is
  // recognised or pasted), and waits for it and the background work; the
  // application is going away.
  void shut_down();

  // Where the recogniser comes from (tests give a scripted one).
  void set_recogniser_source(RecogniserSource source);

 private:
  Result<std::shared_ptr<const Recogniser>> recogniser() const;
  std::optional<SessionHandle> take_if(const std::function<bool(const SessionHandle&)>& wanted);
  void reap(SessionHandle handle);
  // The capture of a start that failed goes back to the microphone off the
  // starting thread: stopping a device that is still opening waits for it.
  void hand_back_unused(PressCapture capture);
  Result<SessionSnapshot> snapshot(std::uint64_t epoch);
  bool cancel_taken(std::optional<SessionHandle> handle, std::uint64_t epoch_before);

  class BackgroundTicket;

  const DictationPorts ports_;
  mutable std::mutex slot_mutex_;
  std::optional<SessionHandle> slot_;
  bool starting_ = false;
  bool closed_ = false;
  std::mutex cancel_mutex_;
  std::shared_ptr<std::atomic<bool>> cancel_flag_;
  mutable std::mutex source_mutex_;
  RecogniserSource recogniser_source_;
  std::mutex background_mutex_;
  std::condition_variable background_done_;
  int background_running_ = 0;
};

}  // namespace ulo::app
