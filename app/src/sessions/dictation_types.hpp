#pragma once
// What a dictation reads once at its start and what it yields at its end.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/recogniser.hpp"
#include "ulo/llm/model_service.hpp"
#include "ulo/platform/desktop_input.hpp"
#include "ulo/settings/voice_settings.hpp"
#include "ulo/text/french_text_plan.hpp"

namespace ulo::app {

// Read once when the dictation starts; later settings changes do not reach it.
struct SessionSnapshot {
  std::string language;
  bool auto_punctuation = true;
  std::vector<std::string> custom_vocabulary;
  std::vector<Snippet> snippets;
  bool live_transcription = true;
  CleanupModel cleanup_model = CleanupModel::haiku;
  llm::ModelChoice cleanup_service;
  // Switched on and served: with no usable service nothing is asked at all.
  bool cleanup_on = false;
  std::uint32_t typing_delay_ms = 0;
  // The application that had the focus when the dictation began.
  std::optional<platform::FocusedApp> focused;
  // From the matching application profile.
  std::optional<std::string> profile_label;
  std::optional<std::string> context_line;
  french_text::Plan french_text;
  std::shared_ptr<const Recogniser> recogniser;

  std::optional<std::string> app_context() const {
    return focused ? std::optional<std::string>(focused->bundle_id) : std::nullopt;
  }
};

struct DictationResult {
  std::string text;      // inserted text; empty when nothing was to be inserted
  std::int64_t duration_ms = 0;
  std::string language;
  std::optional<std::string> app_context;
  std::string raw_text;  // after the text steps, before cleanup
  bool operator==(const DictationResult&) const = default;
};

inline nlohmann::ordered_json to_json(const DictationResult& result) {
  return {{"text", result.text},
          {"durationMs", result.duration_ms},
          {"language", result.language},
          {"appContext", result.app_context ? nlohmann::ordered_json(*result.app_context) : nullptr},
          {"rawText", result.raw_text}};
}

}  // namespace ulo::app
