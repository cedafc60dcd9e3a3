/*
 * Builds the two texts sent to the cleanup model: a system prompt and the tagged dictation. The
 * system prompt grows from the fixed base prompt by up to three optional blocks, in a fixed order:
 * the line for the current application, the personal vocabulary, and the part of the dictation
 * already typed. A block whose input is empty leaves no trace, so the model never sees a heading
 * with nothing under it. The application line comes from the caller, who can get it by looking up
 * a profile here first. Nothing is kept between calls.
 */
#include "ulo/llm/cleanup_prompt.hpp"

#include <algorithm>

#include "ulo/llm/unicode_text.hpp"

namespace ulo::cleanup {
namespace {

// Counted after blank entries are dropped, so blanks do not use up places.
constexpr std::size_t kMaxVocabularyEntries = 60;

constexpr std::string_view kVocabularyHeader = "\n\nVOCABULAIRE PERSONNEL À RESPECTER À LA LETTRE :\n";

// Opens with a blank line because the terms before it end without a line break.
constexpr std::string_view kVocabularyRules =
    "\n\nCes graphies sont PRIORITAIRES sur toute autre correction, y compris les homophones. La reconnaissance "
    "vocale déforme ces termes phonétiquement : compare à l'oreille, pas à l'écrit. Quand un mot de la "
    "transcription sonne comme un terme de la liste, ou presque (par exemple \"Kévine\" pour \"Kevin\", "
    "\"Dubois-Lagarde\" entendu \"du bois la garde\"), rétablis EXACTEMENT la graphie de la liste, majuscules, "
    "accents et ponctuation interne compris. Ne les traduis jamais, ne les mets jamais au pluriel sauf s'ils "
    "sont listés ainsi, ne les modifie jamais. Ne les complète jamais : un prénom dit seul ne reçoit pas le nom "
    "de famille de la liste.";

// Ends with the opening tag, so the earlier text must follow directly and kContinuationEnd must
// close it.
constexpr std::string_view kContinuationHeader =
    "\n\nDICTÉE EN COURS : le début a déjà été nettoyé et tapé, le voici entre balises pour ta cohérence "
    "(pronoms, sujets, reprises). Ne le répète JAMAIS, ne le modifie jamais : réécris UNIQUEMENT la "
    "transcription reçue, comme la suite directe de ce début. IMPORTANT : si la transcription CONTREDIT ou "
    "corrige quelque chose du début (déjà tapé, impossible à effacer), garde la correction EXPLICITE dans ta "
    "sortie (« Non, en fait pas X : plutôt Y ») pour que le texte final reste vrai à la lecture.\n<deja_nettoye>";

constexpr std::string_view kContinuationEnd = "</deja_nettoye>";

// The last 60 entries that are not blank, trimmed, in list order.
std::vector<std::string_view> vocabulary_terms(const std::vector<std::string>& vocabulary) {
  // The terms are views into the caller's strings and must not outlive the vocabulary;
  // append_vocabulary_block copies them into the prompt before it returns.
  std::vector<std::string_view> terms;
  for (const auto& entry : vocabulary) {
    if (const auto term = llm::trim(entry); !term.empty()) terms.push_back(term);
  }
  if (terms.size() > kMaxVocabularyEntries) {
    // Drops from the front, so the entries nearest the end of the list win: with 75 terms the
    // first 15 go and terms 16 to 75 stay.
    terms.erase(terms.begin(), terms.end() - static_cast<std::ptrdiff_t>(kMaxVocabularyEntries));
  }
  return terms;
}

void append_vocabulary_block(std::string& prompt, const std::vector<std::string>& vocabulary) {
  const auto terms = vocabulary_terms(vocabulary);
  // Without this return, a vocabulary of blank entries would still add the header and rules around
  // an empty list.
  if (terms.empty()) return;
  prompt += kVocabularyHeader;
  for (std::size_t index = 0; index < terms.size(); ++index) {
    if (index > 0) prompt += ", ";
    prompt += terms[index];
  }
  prompt += kVocabularyRules;
}

}  // namespace

const AppProfile* matching_profile(const std::vector<AppProfile>& profiles,
                                   std::optional<std::string_view> bundle_id) {
  // An unknown application gets no profile at all, not even the "default" one; that fallback is
  // for an id that is known but has no profile of its own.
  if (!bundle_id) return nullptr;
  const auto with_id = [&](std::string_view id) {
    // With duplicate ids the first profile in the list wins. The pointer refers into the caller's
    // vector and is valid only while that vector is left unchanged.
    const auto found = std::ranges::find(profiles, id, &AppProfile::bundle_id);
    return found == profiles.end() ? nullptr : &*found;
  };
  if (const auto* exact = with_id(*bundle_id)) return exact;
  return with_id("default");
}

std::optional<std::string> select_profile(const std::vector<AppProfile>& profiles,
                                          std::optional<std::string_view> bundle_id) {
  const auto* profile = matching_profile(profiles, bundle_id);
  if (!profile) return std::nullopt;
  const auto line = llm::trim(profile->prompt_addon);
  // A matched profile with a blank addon means no line: the search does not go on to "default", so
  // an empty profile can switch the default line off for one application.
  if (line.empty()) return std::nullopt;
  return std::string(line);
}

std::string system_prompt(std::optional<std::string_view> context_line, const std::vector<std::string>& vocabulary,
                          std::string_view earlier_cleaned) {
  std::string prompt(base_prompt());
  // Only an empty line is skipped here; the text is not trimmed, which select_profile has already
  // done for the lines it returns.
  if (context_line && !context_line->empty()) {
    prompt += "\n\n";
    prompt += *context_line;
  }
  append_vocabulary_block(prompt, vocabulary);
  // Comes last, so the already typed text stands closest to the transcription it continues.
  if (const auto earlier = llm::trim(earlier_cleaned); !earlier.empty()) {
    prompt += kContinuationHeader;
    prompt += earlier;
    prompt += kContinuationEnd;
  }
  return prompt;
}

// The tags are written even around an empty dictation, the case for which the base prompt asks for
// "∅".
std::string user_message(std::string_view text) {
  std::string message = "<transcription>";
  message += llm::trim(text);
  message += "</transcription>";
  return message;
}

}  // namespace ulo::cleanup
