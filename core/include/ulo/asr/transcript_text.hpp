#pragma once
// Clean-up of the recogniser's raw text: Unicode white-space trimming and the
// filter for phrases the model invents on silence or noise.

#include <string>
#include <string_view>

namespace ulo::asr {

// Without leading and trailing Unicode white space.
std::string_view trim_whitespace(std::string_view text);

bool is_valid_utf8(std::string_view text);

// True when the text, trimmed, stripped of trailing ".", "!" and spaces and
// lower-cased, is one of the subtitle credits and sign-offs the model is known
// to produce from silence (an empty result, e.g. "...", counts too).
bool is_known_hallucination(std::string_view text);

}  // namespace ulo::asr
