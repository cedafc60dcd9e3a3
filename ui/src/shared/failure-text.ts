// What a failure says to the user. The back end answers {code, message}; its
// message starts with an English kind prefix and often carries technical
// detail. The pages show its own French sentences as they are, and a French
// sentence for the kind otherwise.
import { toCommandError } from "../ipc/errors";

const prefixes = [
  "audio device error: ",
  "transcription error: ",
  "keyboard simulation error: ",
  "global shortcut error: ",
  "window error: ",
  "settings error: ",
  "auth error: ",
  "keyring error: ",
  "io error: ",
  "json error: ",
  "network error: ",
  "not found: ",
  "invalid input: ",
  "internal error: ",
];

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

/** The detail without the back end's English kind prefix nor its technical tail. */
function detailOf(message: string): string {
  const prefix = prefixes.find((each) => message.startsWith(each));
  return (prefix ? message.slice(prefix.length) : message).split(" Détail : ")[0];
}

/**
 * Our back end words some failures for the user, in French (a refused
 * shortcut, a missing text editor): those read as sentences with French
 * letters and no code-like `quotes`.
 */
function isUserWorded(detail: string): boolean {
  return !detail.includes("`") && /[àâçéèêëîïôûùœ«»’]/i.test(detail);
}

// French leads the back end puts before a technical tail in English (a
// transport's own message): the lead is what the user is told.
const frenchLeads = ["Serveur de reconnaissance injoignable"];

export function failureText(failure: unknown): string {
  const { code, message } = toCommandError(failure);
  const detail = detailOf(message);
  if (isUserWorded(detail)) return detail;
  const lead = frenchLeads.find((each) => detail.startsWith(each));
  if (lead) return `${lead}.`;
  return byCode[code] ?? byCode.internal;
}
