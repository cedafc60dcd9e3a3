#pragma once
// What a command run does once the spoken instruction is recognised: choose
// the prompt, ask the model, and paste its answer into the application that
// had the focus when the run began, putting the user's clipboard back. A
// cancel before the request or before the paste ends the run with nothing
// pasted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "command_mode/model_request.hpp"
#include "command_mode/selection_capture.hpp"
#include "ulo/error.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/platform/secret_store.hpp"

namespace ulo::command {

struct CommandResult {
  std::string instruction;
  std::string output;
  bool had_selection = false;
  std::uint64_t duration_ms = 0;

  // {"instruction","output","hadSelection","durationMs"}
  nlohmann::ordered_json to_json() const;
};

struct RunServices {
  platform::DesktopInput& input;
  platform::SecretStore& secrets;
  std::shared_ptr<std::atomic<bool>> cancelled;
  ProgressSink show_answer;  // the answer so far, for the overlay
  Connection connection;
  // Brings the run's target back to the front; without it the desktop is
  // only asked to activate it.
  std::function<void(const std::optional<platform::FocusedApp>&)> return_focus;
  llm::ModelChoice service{};  // from the settings at the start
};

// A run with nothing to send: no samples, or nothing recognised.
CommandResult empty_result(const SelectionCapture& capture);

// From the recognised text to the pasted answer. `target` is the application
// that was frontmost when the run began (none: the focus is left alone).
Result<CommandResult> complete_command(std::string_view recognised, const SelectionCapture& capture,
                                       const std::optional<platform::FocusedApp>& target, RunServices& services);

}  // namespace ulo::command
