// The onboarding's steps and the small rules that move between them.
import { shortcutName } from "../settings/shortcut";
import type { PermissionsStatus } from "../shared/types";

export const steps = ["welcome", "model", "correction", "permissions", "dictation"] as const;
export type Step = (typeof steps)[number];

export function nextStep(step: Step): Step {
  const index = steps.indexOf(step);
  return steps[Math.min(index + 1, steps.length - 1)];
}

/** Past the model step with a local model ready, or a recognition server tested and chosen. */
export function canLeaveModel(status: string, serverChosen: boolean): boolean {
  return status === "ready" || serverChosen;
}

export function microphoneAction(state: PermissionsStatus["microphone"]): "prompt" | "settings" {
  return state === "undetermined" ? "prompt" : "settings";
}

const macShortcutLabels: Record<string, string> = {
  AltRight: "⌥ droite",
  AltLeft: "⌥ gauche",
  ControlRight: "⌃ droite",
  ControlLeft: "⌃ gauche",
};

/** The shortcut's name, as the settings window says it on Linux ("Alt Gr", "Super Maj K"). */
export function shortcutLabel(shortcut: string | undefined, mac: boolean, rightAltIsAltGr: boolean): string {
  if (shortcut === undefined) return "le raccourci";
  if (mac) return macShortcutLabels[shortcut] ?? shortcut;
  return shortcutName(shortcut, rightAltIsAltGr);
}

/** What the first-dictation step shows. */
export interface TrialState {
  pasteFailed: boolean;
  showPasteNote: boolean;
  successText: string | null;
}

export const initialTrial: TrialState = { pasteFailed: false, showPasteNote: false, successText: null };

export type TrialEvent =
  | { type: "recording"; state: string }
  | { type: "error"; code: string }
  | { type: "final"; text: string };

export function trialReducer(trial: TrialState, event: TrialEvent): TrialState {
  switch (event.type) {
    case "recording":
      return event.state === "listening" ? { ...trial, pasteFailed: false } : trial;
    case "error":
      return event.code === "keyboard" ? { ...trial, pasteFailed: true } : trial;
    case "final": {
      const text = event.text.trim();
      if (!text) return trial;
      if (trial.pasteFailed) return { ...trial, pasteFailed: false, showPasteNote: true };
      return { ...trial, showPasteNote: false, successText: text };
    }
  }
}
