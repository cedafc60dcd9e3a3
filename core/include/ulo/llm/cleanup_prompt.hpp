#pragma once
// What the cleanup model is told: the fixed French base prompt, the context
// line of the focused application's profile, the user's vocabulary, the text
// already typed earlier in the same dictation, and the wrapped dictation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ulo/settings/voice_settings.hpp"

namespace ulo::cleanup {

// The fixed base prompt (program data).
std::string_view base_prompt();

// The profile for `bundle_id`: exact (case-sensitive) match first, then the
// "default" profile, else none. No focused application means no profile.
const AppProfile* matching_profile(const std::vector<AppProfile>& profiles,
                                   std::optional<std::string_view> bundle_id);

// The matching profile's `promptAddon`, trimmed; none when that is empty.
std::optional<std::string> select_profile(const std::vector<AppProfile>& profiles,
                                          std::optional<std::string_view> bundle_id);

// Base prompt, then the context line, the vocabulary block and the
// continuation block, each only when it has something to say.
std::string system_prompt(std::optional<std::string_view> context_line, const std::vector<std::string>& vocabulary,
                          std::string_view earlier_cleaned);

// "<transcription>{text trimmed}</transcription>"
std::string user_message(std::string_view text);

}  // namespace ulo::cleanup
