#pragma once
// The text path of a dictation after recognition: vocabulary correction,
// normalisation, snippets (named after the focused application's profile),
// spoken formatting commands, then, when asked and served by a usable
// language-model service, the cleanup model; French typography last. A
// failed cleanup keeps the processed text.

#include <optional>
#include <string>

#include "services/cleanup.hpp"
#include "ulo/error.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::app {

struct PipelineRequest {
  std::string text;
  std::optional<std::string> bundle_id;  // the focused application
  bool cleanup = false;
};

struct PipelineResult {
  std::string text;                         // what would be inserted
  std::optional<AppError> cleanup_failure;  // set when cleanup failed and `text` is the processed text
};

PipelineResult run_text_pipeline(const PipelineRequest& request, const VoiceSettings& settings,
                                 platform::SecretStore& secrets, const cleanup::ProgressSink& progress,
                                 const cleanup::Connection& connection = {});

}  // namespace ulo::app
