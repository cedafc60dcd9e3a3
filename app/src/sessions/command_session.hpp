#pragma once
// The command-mode session: at most one at a time, held in its slot from the
// start until a stop takes it out. A start keeps the slot reserved until its
// handle is stored, so two overlapping starts never both record.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "command_mode/command_run.hpp"
#include "command_mode/model_request.hpp"
#include "sessions/dictation_worker.hpp"
#include "services/recogniser.hpp"
#include "sessions/session_ports.hpp"
#include "ulo/error.hpp"

namespace ulo::app {

class DictationController;

struct CommandSessionHandle {
  std::shared_ptr<StopSignal> stop;
  std::uint64_t epoch = 0;
  std::shared_future<Result<command::CommandResult>> task;
  std::chrono::steady_clock::time_point started_at;
};

class CommandSession {
 public:
  using RecogniserSource = std::function<std::shared_ptr<const Recogniser>()>;

  // A command never starts while `dictation` records; its finishing runs
  // among the dictation's background work.
  CommandSession(CommandPorts ports, DictationController& dictation);
  ~CommandSession();
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;

  // Refuses, or starts a session whose task runs on the blocking pool; the
  // overlay epoch is returned.
  Result<std::uint64_t> start();
  // Takes the session out of its slot, signals it and shows "processing".
  Result<CommandSessionHandle> stop();
  // Waits for the taken session and reports its outcome.
  Result<command::CommandResult> finish(const CommandSessionHandle& handle);
  // True while the slot holds a session, ended or not.
  bool running() const;
  // The overlay's cancel: the running session pastes nothing.
  void cancel();
  // Drops the session of this epoch (a press that turned out to be typing).
  void abandon(std::uint64_t epoch);
  // Refuses new sessions and ends the running one without reporting it; the
  // application is going away.
  void shut_down();

  // Test seams: where the recogniser comes from and where the model is.
  void set_recogniser_source(RecogniserSource source);
  void set_connection(command::Connection connection);

 private:
  struct Inputs;
  Result<command::CommandResult> run(const Inputs& inputs);
  Result<command::CommandResult> record_and_complete(const Inputs& inputs, const command::SelectionCapture& capture,
                                                     const std::optional<platform::FocusedApp>& target);
  Result<std::shared_ptr<const Recogniser>> recogniser() const;
  command::Connection model_connection() const;
  AppError show_failure(std::uint64_t epoch, AppError error);
  Result<std::uint64_t> refuse_start(std::uint64_t epoch, AppError error);

  const CommandPorts ports_;
  DictationController& dictation_;
  mutable std::mutex slot_mutex_;
  std::optional<CommandSessionHandle> slot_;
  bool starting_ = false;
  bool closed_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_flag_;
  mutable std::mutex seams_mutex_;
  RecogniserSource recogniser_source_;
  std::optional<command::Connection> connection_;
};

}  // namespace ulo::app
