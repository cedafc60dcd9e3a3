// A dictation whose recognition failed keeps its audio on this computer; the
// overlay and the history offer to recognise it again (`retry_dictation`).
import { invoke } from "../ipc";

export interface KeptDictation {
  kept: boolean;
  durationMs: number;
}

export interface RetryAnswer {
  text: string;
}

const none: KeptDictation = { kept: false, durationMs: 0 };

/** What the back end keeps; an unreadable answer offers nothing to retry. */
export function readKeptDictation(): Promise<KeptDictation> {
  return invoke<KeptDictation>("kept_dictation_status").then(
    (status) => (status?.kept ? status : none),
    () => none,
  );
}

/** "Une dictée de 4 s …": whole seconds, at least one. */
export function keptDescription(durationMs: number): string {
  const seconds = Math.max(1, Math.round(durationMs / 1000));
  return `Une dictée de ${seconds} s n'a pas pu être transcrite. Son audio est gardé sur cet ordinateur.`;
}

/** The result of a retry, as the page says it. */
export function retryOutcome(answer: RetryAnswer): string {
  const text = answer.text.trim();
  return text ? `Dictée transcrite : « ${text} »` : "Dictée réessayée : aucun texte reconnu.";
}
