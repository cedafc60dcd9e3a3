/*
 * Tidies and judges recognised text: trims it, checks its encoding and tells whether the whole of
 * it is a stock phrase that a model utters over silence. The comparison uses trimmed, lower-cased
 * text without closing marks, so a phrase in the table has to be written in lower case to match.
 */
#include "ulo/asr/transcript_text.hpp"

#include <array>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "ulo/unicode.hpp"

namespace ulo::asr {
namespace {

// Said by the model over silence: subtitle credits and video sign-offs.
constexpr std::array<std::string_view, 11> kKnownHallucinations = {
    "sous-titrage société radio-canada",
    "sous-titrage st' 501",
    "sous-titres réalisés par la communauté d'amara.org",
    "sous-titres réalisés para la communauté d'amara.org",
    "merci d'avoir regardé",
    "merci d'avoir regardé cette vidéo",
    "abonnez-vous",
    "n'oubliez pas de vous abonner",
    "thanks for watching",
    "...",
    "…",
};

std::string_view strip_trailing_marks(std::string_view text) {
  while (!text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  return text;
}

// ICU also lowers accented capitals such as É, and the root locale keeps the result independent of
// the user's language settings.
std::string lower_case(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string lowered;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

}  // namespace

std::string_view trim_whitespace(std::string_view text) { return unicode::trim(text); }

bool is_valid_utf8(std::string_view text) { return unicode::is_valid_utf8(text); }

bool is_known_hallucination(std::string_view text) {
  const auto candidate = lower_case(strip_trailing_marks(trim_whitespace(text)));
  for (const auto entry : kKnownHallucinations) {
    // The entry is stripped as well, so "..." becomes empty and matches text made only of dots,
    // exclamation marks and spaces.
    if (candidate == strip_trailing_marks(entry)) return true;
  }
  return false;
}

}  // namespace ulo::asr
