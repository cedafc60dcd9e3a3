// The toggle commands a Wayland desktop's own shortcut settings run where the
// app cannot catch its keys in every window: when the onboarding and the
// settings window offer them, the GNOME accelerators asked for, and what GNOME
// answered, in the user's words.
import { acceleratorLabel } from "./accelerator-label";
import { refusalText } from "./failure-text";
import type { DesktopShortcutsAdded, PermissionsGuidance } from "./types";

export { acceleratorLabel };

/** GNOME's accelerators the back end binds when asked for none. */
export const defaultGnomeBindings = { toggleBinding: "<Super><Alt>d", commandToggleBinding: "<Super><Alt>c" };

export type GnomeBindings = typeof defaultGnomeBindings;

/**
 * A Wayland session where the app's own grab misses some windows: the
 * shortcut has to come from the desktop (or from the input group).
 */
export function shortcutsNeedTheDesktop(guidance: PermissionsGuidance | null): guidance is PermissionsGuidance {
  return guidance?.session === "wayland" && guidance.shortcutReach !== "all";
}

/** The group membership was granted but counts only from the next login. */
export function inputGroupAwaitsLogin(guidance: PermissionsGuidance): boolean {
  return guidance.inputGroupMember && !guidance.inputGroupActive;
}

export const inputGroupSteps = "sudo usermod -aG input $USER, puis reconnectez-vous";

export const reloginText = "Vous êtes dans le groupe input : déconnectez-vous puis reconnectez-vous pour qu'il compte.";

const desktopSettingsPlaces: Record<PermissionsGuidance["desktop"], string> = {
  gnome: "Réglages › Clavier › Raccourcis personnalisés",
  kde: "Configuration du système › Raccourcis › Ajouter une commande",
  wlroots: "la configuration de votre compositeur (bindsym pour Sway)",
  other: "les réglages de raccourcis de votre bureau",
};

/** Where the user binds a command to a key on this desktop. */
export function desktopSettingsPlace(guidance: PermissionsGuidance): string {
  return desktopSettingsPlaces[guidance.desktop];
}

const gnomeModifiers: Record<string, string> = {
  Control: "<Control>",
  Alt: "<Alt>",
  Shift: "<Shift>",
  Command: "<Super>",
  Super: "<Super>",
  Meta: "<Super>",
};

const gnomeKeys: Record<string, string> = {
  Space: "space",
  Insert: "Insert",
  Delete: "Delete",
  Home: "Home",
  End: "End",
  PageUp: "Page_Up",
  PageDown: "Page_Down",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
};

function gnomeKey(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1].toLowerCase();
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code)) return code;
  return gnomeKeys[code] ?? null;
}

/**
 * A stored shortcut ("Super+Alt+KeyD") as a GNOME accelerator
 * ("<Super><Alt>d"), or null where GNOME cannot bind it: a lone modifier
 * (Alt Gr) is no accelerator, and punctuation and digits are named after
 * the layout's symbols there, not after the key's place.
 */
export function gnomeAccelerator(shortcut: string): string | null {
  const parts = shortcut.split("+");
  const key = gnomeKey(parts.pop() ?? "");
  if (key === null || parts.some((part) => !(part in gnomeModifiers))) return null;
  return parts.map((part) => gnomeModifiers[part]).join("") + key;
}

/** The user's shortcuts where GNOME can bind them, else the defaults; never one key for both. */
export function gnomeBindings(recordShortcut: string, commandShortcut: string): GnomeBindings {
  const chosen = {
    toggleBinding: gnomeAccelerator(recordShortcut) ?? defaultGnomeBindings.toggleBinding,
    commandToggleBinding: gnomeAccelerator(commandShortcut) ?? defaultGnomeBindings.commandToggleBinding,
  };
  return chosen.toggleBinding === chosen.commandToggleBinding ? defaultGnomeBindings : chosen;
}

export type DesktopShortcutsOutcome = { added: DesktopShortcutsAdded } | { error: string };

export function addedText(added: DesktopShortcutsAdded): string {
  const [toggle, command] = added.shortcuts.map(({ binding }) => acceleratorLabel(binding));
  return `Ajouté à GNOME : ${toggle} démarre et arrête la dictée, ${command} le mode commande.`;
}

const gnomeReasons = [
  "desktop_shortcuts_unavailable",
  "desktop_shortcut_not_a_key",
  "desktop_shortcut_chosen_twice",
  "desktop_shortcut_taken",
];

/** Why GNOME did not take the shortcuts, in French: "Super+Alt+D sert déjà au raccourci « Notes »". */
export function gnomeRefusal(failure: unknown): string {
  return refusalText(failure, gnomeReasons) ?? "raison inconnue";
}
