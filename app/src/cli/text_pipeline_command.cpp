#include "cli/text_pipeline_command.hpp"

#include <iostream>
#include <iterator>

#include "cli/stored_settings.hpp"
#include "services/text_pipeline.hpp"
#include "ulo/platform/secret_service.hpp"
#include "ulo/unicode.hpp"

namespace ulo::app {
namespace {

constexpr int kExitBadInput = 2;

std::expected<std::string, std::string> read_stdin() {
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  if (std::cin.bad()) return std::unexpected("cannot read standard input");
  if (!unicode::is_valid_utf8(text)) return std::unexpected("standard input is not valid UTF-8");
  return text;
}

}  // namespace

int run_pipeline_step(const TextPipelineOptions& options) {
  const auto settings = stored_settings();
  if (!settings) {
    std::cerr << "ulo-voice text pipeline: " << settings.error() << '\n';
    return kExitBadInput;
  }
  const auto input = read_stdin();
  if (!input) {
    std::cerr << "ulo-voice text pipeline: " << input.error() << '\n';
    return kExitBadInput;
  }
  // The service and key as a dictation finds them: the secret store, then the environment.
  const auto secrets = platform::make_secret_service_store();
  const auto progress = [](const std::string& text) { std::cerr << "progress: " << text << '\n'; };
  const auto result = run_text_pipeline({*input, options.bundle_id, options.cleanup}, *settings, *secrets, progress);
  if (result.cleanup_failure) std::cerr << result.cleanup_failure->detail() << '\n';
  std::cout << result.text << std::flush;
  return EXIT_SUCCESS;
}

}  // namespace ulo::app
