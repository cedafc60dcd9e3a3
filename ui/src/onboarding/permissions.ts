// The rows of the onboarding's permissions step: what each one says and what
// its button does, from the permissions and, on Linux, from how far paste and
// shortcuts reach in the session. A row never offers a settings panel where
// nothing can be granted (Wayland): it says what works instead.
import type { DesktopShortcutsAdded, PermissionsGuidance, PermissionsStatus } from "../shared/types";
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
  if (guidance.desktopShortcuts === "gnome") {
    return {
      ...row,
      text:
        "Ajoutez à GNOME les raccourcis Super+Alt+D (dictée : une pression démarre, une autre arrête) " +
        "et Super+Alt+C (mode commande). Pour maintenir une touche, rejoignez plutôt le groupe input " +
        "(sudo usermod -aG input $USER, puis reconnectez-vous).",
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

// "<Super><Alt>d" as the user reads it: "Super+Alt+D".
export function acceleratorLabel(binding: string): string {
  const modifiers = [...binding.matchAll(/<([^>]+)>/g)].map(([, name]) =>
    name === "Primary" || name === "Control" ? "Ctrl" : name,
  );
  const key = binding.replace(/<[^>]+>/g, "");
  return [...modifiers, key.length === 1 ? key.toUpperCase() : key].join("+");
}

export type DesktopShortcutsOutcome = { added: DesktopShortcutsAdded } | { error: string };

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
  const bindings = outcome.added.shortcuts.map(({ binding }) => acceleratorLabel(binding));
  return {
    ...row,
    granted: true,
    text: `Ajouté à GNOME : ${bindings[0]} démarre et arrête la dictée, ${bindings[1]} le mode commande.`,
    action: { kind: "none" },
    actionLabel: "",
  };
}
