/*
 * Turns a spoken instruction, with or without selected text, into the body of a model request.
 * Whether the selection holds more than blanks decides between rewriting it and generating new
 * text, and that choice sets both the system prompt and the shape of the user message. The
 * resulting prompt can then be serialised for either of two protocols, which carry the same two
 * texts and the same token limit. Both serialisers return an error text instead of a body when
 * they fail.
 */
#include "ulo/llm/command_prompt.hpp"

#include <nlohmann/json.hpp>

#include "ulo/llm/chat_request.hpp"
#include "ulo/llm/unicode_text.hpp"

namespace ulo::command {
namespace {

// Used by request_body alone; chat_body takes its model name from the caller.
constexpr std::string_view kModel = "claude-haiku-4-5";
constexpr int kMaxTokens = 2048;
// Sent with chat requests only; the body built by request_body names no temperature, which leaves
// it to the server.
constexpr double kChatTemperature = 0.2;

// Rewriting the text the user selected.
constexpr std::string_view kRewritePrompt =
    R"(Tu es Ulo Voice en mode commande. L'utilisateur a sélectionné un bout de texte dans son app et te dicte une instruction à voix : tu reçois les deux et tu réécris la sélection selon l'instruction.

RÈGLES :
- Renvoie UNIQUEMENT le texte transformé, prêt à coller. Aucun préfixe, aucune introduction ("Voici…"), aucun guillemet d'encadrement, aucun markdown autour de la réponse.
- Garde la même langue que la sélection d'origine, sauf si l'instruction demande explicitement une traduction.
- Garde la longueur cohérente avec l'instruction. "Rends formel" → même longueur. "Résume" → plus court. "Détaille" → plus long.
- Préserve le formatage technique (code, URLs, emails, noms propres) sauf si l'instruction dit le contraire.
- Si l'instruction est ambiguë, fais le choix qui change le moins le texte.
- N'ajoute jamais de signature, de salutation, ou de "Cordialement" que l'utilisateur n'a pas demandé.)";

// Generating text at the cursor when nothing was selected.
constexpr std::string_view kGeneratePrompt =
    R"(Tu es Ulo Voice en mode commande. L'utilisateur n'a rien sélectionné — il te dicte une demande de génération à voix et tu produis le contenu prêt à coller au curseur.

RÈGLES :
- Renvoie UNIQUEMENT le contenu généré, prêt à coller. Aucun préfixe ("Voici votre email :"), aucune introduction, aucun guillemet d'encadrement, aucun markdown autour de la réponse.
- Réponds dans la langue de l'instruction. Si l'instruction est en français, génère en français. Si elle mélange FR/EN, garde le mélange.
- Match la longueur implicite de la demande. "Email court de relance" → 3-5 phrases. "Réponds non poliment" → 1-2 phrases. "Rédige un brief détaillé" → plusieurs paragraphes.
- Adopte un ton professionnel et naturel par défaut, modifie selon les mots-clés de l'instruction ("casual", "formel", "sec", "chaleureux").)";

}  // namespace

std::string_view rewrite_prompt() { return kRewritePrompt; }

std::string_view generate_prompt() { return kGeneratePrompt; }

// A selection of spaces or line breaks counts as none, so the model is not asked to rewrite blank
// text.
bool is_usable_selection(const std::optional<std::string>& selection) {
  return selection && !llm::trim(*selection).empty();
}

// The branch taken here must match the system prompt: the rewrite rules speak of a selection, the
// generation rules of there being none. For "Résume" with "abc" selected, the message is the
// instruction line, a blank line, the heading, then "abc" between two "---" lines. With nothing
// selected, only the instruction line is sent.
Prompt build_prompt(std::string_view instruction, const std::optional<std::string>& selection) {
  if (!is_usable_selection(selection)) {
    return {kGeneratePrompt, "INSTRUCTION : " + std::string(instruction)};
  }
  // The selection goes out exactly as copied: its spacing may matter to the rewrite.
  return {kRewritePrompt,
          "INSTRUCTION : " + std::string(instruction) + "\n\nTEXTE SÉLECTIONNÉ :\n---\n" + *selection + "\n---"};
}

std::expected<std::string, std::string> request_body(const Prompt& prompt) {
  // The ordered variant writes members in the order they are added, where the default JSON type
  // would sort them by key.
  nlohmann::ordered_json body;
  body["model"] = kModel;
  body["max_tokens"] = kMaxTokens;
  body["system"] = prompt.system;
  body["stream"] = true;
  // The explicit array call makes this a list holding one message object, which nested braces
  // alone would leave to the library to guess.
  body["messages"] = nlohmann::ordered_json::array({{{"role", "user"}, {"content", prompt.user_message}}});
  try {
    // By default dump throws on a string that is not valid UTF-8, which a selection or an
    // instruction could contain. Catching it here turns that into an ordinary error for the
    // caller.
    return body.dump();
  } catch (const nlohmann::json::exception& error) {
    // The message is copied into the returned string, so it outlives the exception.
    return std::unexpected(error.what());
  }
}

// The braces fill the request by position, so their order must follow the declaration of its
// fields.
std::expected<std::string, std::string> chat_body(const Prompt& prompt, std::string_view model) {
  return llm::chat_request_body({model, prompt.system, prompt.user_message, kChatTemperature, kMaxTokens});
}

}  // namespace ulo::command
