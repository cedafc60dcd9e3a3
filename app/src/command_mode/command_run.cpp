/*
 * Carries a recognised spoken instruction through to pasted text: it trims the instruction, asks
 * the model with the captured selection, returns focus to the target application and pastes the
 * answer. Cancellation is polled on both sides of the model call and yields a result with empty
 * texts, not an error. Model and paste failures are returned as errors. The results built here
 * leave the duration at 0.
 */
#include "command_mode/command_run.hpp"

#include "services/model_service.hpp"
#include "ulo/llm/command_prompt.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::command {
namespace {

// Without a flag the run counts as never cancelled.
bool is_cancelled(const RunServices& services) {
  return services.cancelled && services.cancelled->load(std::memory_order_acquire);
}

// A supplied hook replaces the default entirely and is called even without a target. Otherwise a
// failed activation is only logged, and the paste still goes ahead.
void return_focus(const RunServices& services, const std::optional<platform::FocusedApp>& target) {
  if (services.return_focus) return services.return_focus(target);
  if (!target) return;
  if (const auto activated = services.input.activate(*target); !activated) {
    log::warn(app::log_targets::command, "focus return failed", {{"error", activated.error()}, {"bundle_id", target->bundle_id}});
  }
}

}  // namespace

nlohmann::ordered_json CommandResult::to_json() const {
  return {{"instruction", instruction}, {"output", output}, {"hadSelection", had_selection}, {"durationMs", duration_ms}};
}

CommandResult empty_result(const SelectionCapture& capture) {
  // Any captured text counts here, even blank: the user did select something.
  return CommandResult{{}, {}, capture.selection.has_value(), 0};
}

Result<CommandResult> complete_command(std::string_view recognised, const SelectionCapture& capture,
                                       const std::optional<platform::FocusedApp>& target, RunServices& services) {
  const auto instruction = std::string(llm::trim(recognised));
  if (instruction.empty()) return empty_result(capture);
  const auto key = llm::find_model_key(services.service.provider, services.service.base_url, services.secrets).key;
  // Stricter than empty_result, which counts any captured text: here the selection must also pass
  // is_usable_selection.
  const bool had_selection = is_usable_selection(capture.selection);
  const CommandResult cancelled_result{{}, {}, had_selection, 0};
  if (is_cancelled(services)) {
    log::info(app::log_targets::command, "commande annulée (avant Haiku) — génération et collage sautés");
    return cancelled_result;
  }

  auto output = ask_model(build_prompt(instruction, capture.selection), key, services.show_answer,
                          services.connection, services.service);
  if (!output) return std::unexpected(output.error());
  // Checked again because the user may cancel while the model answers; past this point the text is
  // pasted.
  if (is_cancelled(services)) {
    log::info(app::log_targets::command, "commande annulée (avant collage) — collage sauté");
    return cancelled_result;
  }

  // Must come before the paste, which is meant for the application the command started from.
  return_focus(services, target);
  if (const auto pasted = services.input.paste_text(*output, capture.saved); !pasted) {
    return std::unexpected(input_error(pasted.error()));
  }
  // The output is moved only now, since the paste above still needed it.
  return CommandResult{instruction, std::move(*output), had_selection, 0};
}

}  // namespace ulo::command
