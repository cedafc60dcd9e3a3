// What a failure says to the user. The back end answers {code, message}: the
// kind's code and its own wording, often technical. A refusal the pages word
// themselves adds a stable `reason` code and the `args` its text names. The
// text comes from the reason, else from the kind's code; only a code this page
// does not know yet shows the back end's message.
import { toCommandError } from "../ipc/errors";
import { acceleratorLabel } from "./accelerator-label";

type Args = Record<string, string>;

const typingKeyText = (role: string) =>
  `Une touche qui sert à écrire ne peut pas être seule (ou avec Maj) le raccourci ${role} : elle ne s'écrirait plus ` +
  "dans aucune application. Ajoutez Ctrl, Alt ou Super, ou choisissez une touche de fonction (F13 à F24).";

const byReason: Record<string, (args: Args) => string> = {
  record_shortcut_types_text: () => typingKeyText("de dictée"),
  command_shortcut_types_text: () => typingKeyText("du mode commande"),
  shortcut_registration_failed: () =>
    "L'enregistrement des raccourcis a échoué — la touche est peut-être déjà prise par une autre application ou par le bureau.",
  // Said inside "GNOME n'a pas pu l'ajouter (…)."
  desktop_shortcuts_unavailable: () => "ses réglages de raccourcis sont introuvables ici",
  desktop_shortcut_not_a_key: ({ binding }) => `« ${binding} » n'est pas un raccourci clavier`,
  desktop_shortcut_chosen_twice: ({ binding }) => `${acceleratorLabel(binding)} ne peut pas servir aux deux raccourcis`,
  desktop_shortcut_taken: ({ binding, other }) => `${acceleratorLabel(binding)} sert déjà au raccourci « ${other} »`,
  model_in_use: () => "Ce modèle est en cours d'utilisation : choisissez-en un autre avant de le supprimer.",
  model_not_loaded: () => "Modèle Whisper non chargé. Téléchargez-le dans Réglages, onglet Général.",
  recognition_key_empty: () => "Clé du serveur de reconnaissance vide",
  anthropic_key_empty: () => "Clé Anthropic vide",
  anthropic_key_format: () => "Le réglage n'a pas pu être enregistré.",
  llm_key_empty: () => "Clé vide",
  llm_address_invalid: () => "Adresse du service invalide : la clé n'est pas enregistrée",
  llm_provider_unknown: ({ provider }) => `Fournisseur inconnu : ${provider}`,
  permission_pane_unknown: ({ pane }) => `volet de permission inconnu : ${pane}`,
  system_settings_unavailable: ({ why }) => `impossible d'ouvrir les réglages du système : ${why}`,
  sample_app_missing: ({ app }) => `impossible d'ouvrir ${app} : aucune application installée`,
  accessibility_missing: () =>
    "Permission Accessibilité manquante : autorise Aurelo dans Réglages Système › Confidentialité et sécurité › Accessibilité.",
  recognition_server_unreachable: () => "Serveur de reconnaissance injoignable.",
  recognition_server_refused: ({ refusal }) => `Serveur de reconnaissance refusé : ${refusal}`,
  nothing_to_retry: () => "Aucune dictée à réessayer",
  own_focus_insert_skipped: () => "Aurelo a le focus, insertion ignorée.",
  command_mode_off: () => "Le Mode commande est désactivé. Activez-le dans Réglages, onglet Commande.",
  command_mode_strict_local: () =>
    "Mode local strict actif : le Mode commande a besoin de l'IA. Désactivez-le dans Réglages, onglet Général.",
  command_mode_no_service: () =>
    "Aucun service d'IA utilisable pour le Mode commande : choisissez-en un dans Réglages, onglet Dictée.",
  command_mode_dictation_running: () => "Une dictée est déjà en cours. Relâchez d'abord ce raccourci.",
  command_mode_own_focus: () => "Ulo Voice a le focus. Passez dans l'app cible et réessayez.",
  command_answer_too_long: () => "Réponse trop longue, coupée en route — reformule plus court",
  command_answer_incomplete: () => "commande incomplète (stream interrompu)",
};

const byCode: Record<string, string> = {
  audio: "Le microphone ne répond pas. Vérifiez qu'il est branché et choisi dans les réglages du son.",
  transcription: "La transcription a échoué. Réessayez.",
  keyboard: "Le texte n'a pu être ni collé ni tapé dans l'application active.",
  shortcut: "Le raccourci n'a pas pu être enregistré : la touche est peut-être déjà prise par une autre application.",
  window: "La fenêtre n'a pas pu s'ouvrir.",
  settings: "Le réglage n'a pas pu être enregistré.",
  auth: "La connexion au compte a échoué.",
  keyring: "Le trousseau du système ne répond pas.",
  io: "Le fichier n'a pas pu être lu ou écrit. Vérifiez l'espace disque et les droits du dossier.",
  json: "Des données enregistrées sont illisibles.",
  network: "Le réseau ne répond pas. Réessayez dans un instant.",
  cleanup: "La correction IA n'a pas abouti : le texte brut a été utilisé.",
  not_found: "L'élément demandé est introuvable.",
  invalid_input: "La demande n'est pas valide.",
  shell: "La demande n'a pas été comprise par l'application.",
  internal: "Une erreur interne est survenue. Réessayez.",
};

/** The reasons this page words, for checking them against the back end's list. */
export const knownReasons = Object.keys(byReason);

/** The page's text for a refusal among `reasons` (any when none are given), or undefined. */
export function refusalText(failure: unknown, reasons?: readonly string[]): string | undefined {
  const { reason, args } = toCommandError(failure);
  if (!reason || (reasons && !reasons.includes(reason))) return undefined;
  return byReason[reason]?.({ ...args });
}

export function failureText(failure: unknown): string {
  const { code, message, reason } = toCommandError(failure);
  if (reason) return refusalText(failure) ?? message;
  return byCode[code] ?? message;
}
