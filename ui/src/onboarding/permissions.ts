// The rows of the onboarding's permissions step: what each one says and what
// its button does, from the permissions and, on Linux, from how far paste and
// shortcuts reach in the session. A row never offers a settings panel where
// nothing can be granted (Wayland): it says what works instead.
import type { PermissionsGuidance, PermissionsStatus } from "../shared/types";
import { microphoneAction } from "./steps";
import { texts } from "./texts";

export type RowAction =
  | { kind: "prompt" }
  | { kind: "settings"; pane: string }
  | { kind: "copy"; command: string }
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

const desktopSettings: Record<PermissionsGuidance["desktop"], string> = {
  gnome: "Réglages › Clavier › Raccourcis personnalisés",
  kde: "Configuration du système › Raccourcis › Ajouter une commande",
  wlroots: "la configuration de votre compositeur (bindsym pour Sway)",
  other: "les réglages de raccourcis de votre bureau",
};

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
    granted: guidance.shortcutReach === "all",
    action: { kind: "none" },
    actionLabel: "",
  };
  if (row.granted) return row;
  if (guidance.inputGroupMember && !guidance.inputGroupActive) {
    return { ...row, text: "Vous êtes dans le groupe input : déconnectez-vous puis reconnectez-vous pour qu'il compte." };
  }
  return {
    ...row,
    text:
      "Ajoutez-vous au groupe input (sudo usermod -aG input $USER, puis reconnectez-vous), " +
      `ou liez cette commande à un raccourci dans ${desktopSettings[guidance.desktop]} :`,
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
