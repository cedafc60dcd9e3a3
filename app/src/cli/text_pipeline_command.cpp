/*
 * Gathers stored settings, standard input and the secret store, then passes them through
 * run_text_pipeline in a single call. The settings come first, so unreadable ones are reported
 * without waiting for input. Standard output receives only the final text.
 */
#include "cli/text_pipeline_command.hpp"

#include <iostream>

#include "cli/standard_input.hpp"
#include "cli/stored_settings.hpp"
#include "services/text_pipeline.hpp"
#include "ulo/platform/secret_service.hpp"

namespace ulo::app {

int run_pipeline_step(const TextPipelineOptions& options) {
  const auto settings = stored_settings();
  if (!settings) {
    std::cerr << "ulo-voice text pipeline: " << settings.error() << '\n';
    return exit_bad_input;
  }
  const auto input = read_standard_input();
  if (!input) {
    std::cerr << "ulo-voice text pipeline: " << input.error() << '\n';
    return exit_bad_input;
  }
  // The service and key as a dictation finds them: the secret store, then the environment.
  const auto secrets = platform::make_secret_service_store();
  // Progress goes to standard error, which keeps it out of the text a pipe receives.
  const auto progress = [](const std::string& text) { std::cerr << "progress: " << text << '\n'; };
  const auto result = run_text_pipeline({*input, options.bundle_id, options.cleanup}, *settings, *secrets, progress);
  if (result.cleanup_failure) std::cerr << result.cleanup_failure->detail() << '\n';
  std::cout << result.text << std::flush;
  return EXIT_SUCCESS;
}

}  // namespace ulo::app
