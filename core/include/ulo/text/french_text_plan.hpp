#pragma once
// Which French text steps a dictation runs, decided once when it starts:
// spoken formatting commands (`spokenFormatting`) and French typography
// (`frenchTypography`), both only for a French dictation. With "auto" the
// commands are written only where the language-model correction does not
// rewrite the text: when it does not run, or when it gave no answer.

#include <optional>
#include <string>
#include <string_view>

#include "ulo/settings/voice_settings.hpp"

namespace ulo::french_text {

struct Plan {
  // Commands written as marks in the text the correction receives, or that
  // is pasted when no correction runs.
  bool format_commands = false;
  // Commands written as marks in the text pasted when the correction was
  // asked for but gave no answer.
  bool format_uncorrected = false;
  // Narrow no-break spaces in the pasted text.
  bool typography = false;
  bool operator==(const Plan&) const = default;
};

// `app_id` is the focused application's identifier, when one is known.
Plan plan_for(const VoiceSettings& settings, bool correction_runs, std::optional<std::string_view> app_id);

// The text after snippets, before the correction.
std::string before_correction(const Plan& plan, std::string text);
// The text pasted in place of a correction that gave no answer (`processed`
// is what before_correction returned).
std::string uncorrected(const Plan& plan, std::string processed);
// The text about to be pasted, corrected or not.
std::string for_pasting(const Plan& plan, std::string text);

}  // namespace ulo::french_text
