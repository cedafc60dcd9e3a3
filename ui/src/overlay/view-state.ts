// What the overlay shows, driven only by the back end's events.

export type OverlayState =
  | "idle"
  | "listening"
  | "processing"
  | "done"
  | "error"
  | "command-listening"
  | "command-processing"
  | "command-done"
  | "command-error";

export type StateGroup = "idle" | "listening" | "processing" | "done" | "error";

/** Command-mode states behave exactly like their dictation twins. */
export function stateGroup(state: string): StateGroup {
  const base = state.startsWith("command-") ? state.slice("command-".length) : state;
  switch (base) {
    case "listening":
    case "processing":
    case "done":
    case "error":
      return base;
    default:
      return "idle";
  }
}

export interface ViewState {
  partial: string;
  final: string;
  state: string;
  error: string | null;
  startedAt: number | null;
}

export const initialView: ViewState = { partial: "", final: "", state: "idle", error: null, startedAt: null };

export function setPartial(view: ViewState, text: string): ViewState {
  return { ...view, partial: text };
}

export function appendFinal(view: ViewState, text: string): ViewState {
  return { ...view, final: view.final ? `${view.final} ${text}` : text, partial: "" };
}

export function setState(view: ViewState, state: string, now: number): ViewState {
  const entersListening = state === "listening" && view.state !== "listening";
  return { ...view, state, startedAt: entersListening ? now : view.startedAt };
}

export function setError(view: ViewState, message: string | null): ViewState {
  return { ...view, error: message, state: message ? "error" : "idle" };
}

/** "recording:state": a new dictation starts from a clean view. */
export function onRecordingState(view: ViewState, state: string, now: number): ViewState {
  if (state === "idle") return initialView;
  const base = stateGroup(state) === "listening" ? initialView : view;
  return setState(base, state, now);
}

/** "transcription:final" is ignored while the user is still speaking. */
export function onFinal(view: ViewState, text: string): ViewState {
  return stateGroup(view.state) === "listening" ? view : appendFinal(view, text);
}

/**
 * A kept dictation recognised again from the error state: its text, as a
 * finished dictation. An overlay dismissed meanwhile, or on to a new
 * dictation, stays as it is.
 */
export function afterRetry(view: ViewState, text: string, now: number): ViewState {
  if (stateGroup(view.state) !== "error") return view;
  return { ...setState(view, "done", now), final: text.trim(), partial: "", error: null };
}

/** `overlay_current_state` on load or when visible again. */
export function onCurrentState(view: ViewState, state: string, now: number): ViewState {
  return state === "idle" ? initialView : setState(view, state, now);
}

/** Badge text of a language code: "fr-FR" gives "FR"; none for "auto" or empty. */
export function languageBadge(language: string | undefined): string | null {
  if (!language || language === "auto") return null;
  const head = language.split("-")[0];
  return head ? head.toUpperCase() : null;
}

/** The tail of a long live transcript, so the latest words stay visible. */
export function livePartial(text: string): string {
  const characters = Array.from(text);
  return characters.length > 25 ? `…${characters.slice(-24).join("")}` : text;
}
