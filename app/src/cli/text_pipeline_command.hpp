#pragma once

#include <optional>
#include <string>

namespace ulo::app {

// `text pipeline [--app BUNDLE_ID] [--cleanup]`
struct TextPipelineOptions {
  std::optional<std::string> bundle_id;  // chooses the profile
  bool cleanup = false;
};

// Standard input through the dictation's text path with the stored settings.
// Exit 0 (also when cleanup failed and the uncleaned text was printed), or 2
// when the input or the settings cannot be read.
int run_pipeline_step(const TextPipelineOptions& options);

}  // namespace ulo::app
