/*
 * Supplies the starting contents of the voice settings: instruction prompts for rewriting selected
 * text, and per-application prompts that set the tone of dictated text. default_settings assembles
 * both lists into one VoiceSettings value. The functions share no state and build new lists on
 * each call, so a caller can change its result without affecting a later one.
 */
#include "ulo/settings/voice_settings.hpp"

namespace ulo {

// The initializers are positional, so their order must match the members of CommandRecipe. A
// prompt is one string split over adjacent literals, which the compiler joins with nothing between
// them; the space before a closing quote keeps the words apart at the join.
std::vector<CommandRecipe> builtin_command_recipes() {
  return {
      {"formal", "Rendre formel",
       "Réécris le texte sélectionné dans un ton formel et professionnel. Garde le même contenu et la même "
       "longueur approximative. Pas de surenchère — reste naturel.",
       true},
      {"casual", "Rendre casual",
       "Réécris le texte sélectionné dans un ton casual, naturel, comme un message à un ami ou un collègue "
       "proche. Garde le même contenu.",
       true},
      {"summarize", "Résumer",
       "Résume le texte sélectionné en 1-3 phrases courtes. Garde uniquement les points importants. Réponds "
       "dans la langue du texte d'origine.",
       true},
      {"translate-en", "Traduire en anglais",
       "Translate the selected text to natural, idiomatic English. Preserve the tone and intent. Output only "
       "the translation.",
       true},
  };
}

// The first value of an entry is a macOS bundle identifier, except in the last one, where
// `default` names no application.
std::vector<AppProfile> builtin_app_profiles() {
  return {
      {"com.tinyspeck.slackmacgap", "Slack",
       "CONTEXTE : l'utilisateur dicte dans Slack. Adopte un ton casual, court, conversationnel. Les emojis "
       ":emoji: et le markdown léger (*gras*, _italique_, `code`) sont les bienvenus quand le contenu s'y "
       "prête. Ne signe jamais.",
       true},
      {"com.apple.mail", "Mail",
       "CONTEXTE : l'utilisateur dicte dans Mail. Adopte un ton professionnel et structuré. Pas d'emoji. Ne "
       "génère pas de signature ni de salutation que l'utilisateur n'a pas dictée.",
       true},
      {"com.apple.MobileSMS", "Messages",
       "CONTEXTE : l'utilisateur dicte un SMS. Très court, casual, sans capitalisation forcée si le message "
       "est très bref. Emojis OK.",
       true},
      {"com.microsoft.VSCode", "VS Code",
       "CONTEXTE : l'utilisateur dicte dans VS Code. Préserve le code, les noms de fonctions, les chemins de "
       "fichiers, et les blocs `code` mot pour mot. Si la dictée ressemble à un commentaire de code, garde la "
       "concision technique (pas de phrases redondantes).",
       true},
      {"com.todesktop.230313mzl4w4u92", "Cursor",
       "CONTEXTE : l'utilisateur dicte dans Cursor (éditeur IA). Préserve code, identifiants, chemins. Si la "
       "dictée ressemble à un prompt destiné à une IA, garde-la directive et précise.",
       true},
      {"com.apple.Notes", "Notes",
       "CONTEXTE : l'utilisateur prend une note rapide. Format télégraphique acceptable, pas besoin de phrases "
       "complètes pour les listes. Conserve les puces si l'utilisateur énumère.",
       true},
      {"default", "Par défaut", "", true},
  };
}

// Members other than the two lists keep whatever VoiceSettings initialises them to.
VoiceSettings default_settings() {
  VoiceSettings settings;
  settings.command_recipes = builtin_command_recipes();
  settings.app_profiles = builtin_app_profiles();
  return settings;
}

}  // namespace ulo
