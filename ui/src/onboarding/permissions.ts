// The rows of the onboarding's permissions step: what each one says and what
// its button does, from the permissions and, on Linux, from how far paste and
// shortcuts reach in the session. A row never offers a settings panel where
// nothing can be granted (Wayland): it says what works instead.
import {
  acceleratorLabel,
  addedText,
  defaultGnomeBindings,
  desktopSettingsPlace,
  inputGroupAwaitsLogin,
  inputGroupSteps,
  reloginText,
  shortcutsNeedTheDesktop,
  type DesktopShortcutsOutcome,
} from "../shared/desktop-shortcuts";
import type { PermissionsGuidance, PermissionsStatus } from "../shared/types";
import { microphoneAction } from "./steps";
import { texts } from "./texts";

export type RowAction =
  | { kind: "prompt" }
  | { kind: "settings"; pane: string }
  | { kind: "copy"; command: string }
  | { kind: "desktop-shortcuts" }
  | { kind: "none" };

export interface PermissionRowModel {
  id: "microphone" | "keys" | "shortcuts";
  title: string;
  text: string;
  granted: boolean;
  action: RowAction;
  actionLabel: string;
  command?: string; // shown for the user to bind in the desktop's settings
}

const desktopNames: Record<PermissionsGuidance["desktop"], string> = {
  gnome: "GNOME",
  kde: "KDE Plasma",
  wlroots: "Ce compositeur",
  other: "Ce bureau",
};

function microphoneRow(status: PermissionsStatus | null): PermissionRowModel {
  const microphone = status?.microphone ?? "undetermined";
  const prompts = microphoneAction(microphone) === "prompt";
  return {
    id: "microphone",
    title: "Microphone",
    text: texts.microphone,
    granted: microphone === "granted",
    action: prompts ? { kind: "prompt" } : { kind: "settings", pane: "microphone" },
    actionLabel: prompts ? "Autoriser" : "Ouvrir les réglages",
  };
}

function waylandKeysRow(guidance: PermissionsGuidance): PermissionRowModel {
  const name = desktopNames[guidance.desktop];
  const text =
    guidance.pasteReach === "all"
      ? "Pour coller le texte dans l'app active à votre place."
      : guidance.pasteReach === "xwayland"
        ? `${name} ne laisse pas encore une app écrire dans les fenêtres Wayland natives : Aurelo colle dans les apps XWayland ; ailleurs, retrouvez le texte dans l'historique.`
        : `${name} ne laisse aucune app écrire dans une autre : retrouvez le texte dicté dans l'historique.`;
  return {
    id: "keys",
    title: "Coller dans les apps",
    text,
    granted: guidance.pasteReach === "all",
    action: { kind: "none" },
    actionLabel: "",
  };
}

function waylandShortcutsRow(guidance: PermissionsGuidance): PermissionRowModel {
  const row: PermissionRowModel = {
    id: "shortcuts",
    title: "Raccourci dans toutes les apps",
    text: "Pour capter le raccourci de dictée dans toutes les apps.",
    granted: !shortcutsNeedTheDesktop(guidance),
    action: { kind: "none" },
    actionLabel: "",
  };
  if (row.granted) return row;
  if (inputGroupAwaitsLogin(guidance)) return { ...row, text: reloginText };
  if (guidance.desktopShortcuts === "gnome") {
    return {
      ...row,
      text:
        `Ajoutez à GNOME les raccourcis ${acceleratorLabel(defaultGnomeBindings.toggleBinding)} ` +
        "(dictée : une pression démarre, une autre arrête) " +
        `et ${acceleratorLabel(defaultGnomeBindings.commandToggleBinding)} (mode commande). ` +
        `Pour maintenir une touche, rejoignez plutôt le groupe input (${inputGroupSteps}).`,
      action: { kind: "desktop-shortcuts" },
      actionLabel: "Ajouter le raccourci à GNOME",
    };
  }
  return copyCommandRow(row, guidance);
}

function copyCommandRow(row: PermissionRowModel, guidance: PermissionsGuidance): PermissionRowModel {
  return {
    ...row,
    text:
      `Ajoutez-vous au groupe input (${inputGroupSteps}), ` +
      `ou liez cette commande à un raccourci dans ${desktopSettingsPlace(guidance)} :`,
    action: { kind: "copy", command: guidance.toggleCommand },
    actionLabel: "Copier la commande",
    command: guidance.toggleCommand,
  };
}

export function permissionRows(
  status: PermissionsStatus | null,
  guidance: PermissionsGuidance | null,
): PermissionRowModel[] {
  if (guidance?.session === "wayland") {
    return [microphoneRow(status), waylandKeysRow(guidance), waylandShortcutsRow(guidance)];
  }
  return [
    microphoneRow(status),
    {
      id: "keys",
      title: "Accessibilité",
      text: "Pour coller le texte dans l'app active à votre place.",
      granted: !!status?.accessibility,
      action: { kind: "settings", pane: "accessibility" },
      actionLabel: "Ouvrir les réglages",
    },
    {
      id: "shortcuts",
      title: "Surveillance de l'entrée",
      text: "Pour capter le raccourci de dictée dans toutes les apps.",
      granted: !!status?.inputMonitoring,
      action: { kind: "settings", pane: "input-monitoring" },
      actionLabel: "Ouvrir les réglages",
    },
  ];
}

// The shortcuts row once the app tried to add the shortcuts to GNOME: done,
// or what GNOME refused and the command to bind by hand instead.
export function afterDesktopShortcuts(
  row: PermissionRowModel,
  guidance: PermissionsGuidance,
  outcome: DesktopShortcutsOutcome,
): PermissionRowModel {
  if ("error" in outcome) {
    const fallback = copyCommandRow(row, guidance);
    return { ...fallback, text: `GNOME n'a pas pu l'ajouter (${outcome.error}). ${fallback.text}` };
  }
  return {
    ...row,
    granted: true,
    text: addedText(outcome.added),
    action: { kind: "none" },
    actionLabel: "",
  };
}
