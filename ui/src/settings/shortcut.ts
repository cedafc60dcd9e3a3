// Shortcut texts as the hotkey service stores them, and how they are drawn
// for a Linux keyboard. The stored texts keep the service's names ("Command",
// "Super", "AltRight"); only the drawing uses what the keys are labelled.

const modifierNames: Record<string, string> = {
  ControlLeft: "Control",
  ControlRight: "Control",
  AltLeft: "Alt",
  AltRight: "Alt",
  ShiftLeft: "Shift",
  ShiftRight: "Shift",
  MetaLeft: "Command",
  MetaRight: "Command",
  OSLeft: "Command",
  OSRight: "Command",
};

// Captured combinations are written Control, Alt, Shift, Command, the order
// stored texts use on every platform; the back end reads any order, so texts
// written Command first by earlier versions keep working.
const modifierOrder = ["Control", "Alt", "Shift", "Command"];

export function isModifierCode(code: string): boolean {
  return code in modifierNames;
}

/** Browsers name the Super keys "OS…" on some systems; the service knows "Meta…". */
function canonicalCode(code: string): string {
  return code.replace(/^OS(Left|Right)$/, "Meta$1");
}

/**
 * The text of a captured key press: `held` are the codes down at that moment
 * (including `code`). A modifier pressed alone is stored as its own code, so
 * the right Alt key is "AltRight" whatever the layout calls it; otherwise the
 * held modifiers come first, in a fixed order, then the key's code.
 */
export function capturedShortcut(held: Iterable<string>, code: string): string {
  const others = new Set<string>();
  for (const each of held) {
    if (each !== code && isModifierCode(each)) others.add(modifierNames[each]);
  }
  if (isModifierCode(code)) {
    others.delete(modifierNames[code]);
    if (others.size === 0) return canonicalCode(code);
  }
  const names = modifierOrder.filter((name) => others.has(name));
  return [...names, canonicalCode(code)].join("+");
}

const capLabels: Record<string, string> = {
  Super: "Super",
  Meta: "Super",
  Command: "Super",
  Shift: "Maj",
  Alt: "Alt",
  Option: "Alt",
  Control: "Ctrl",
  Ctrl: "Ctrl",
  Space: "Espace",
  Enter: "↩",
  Semicolon: ";",
  Comma: ",",
  Period: ".",
  Slash: "/",
  Quote: "'",
  Backquote: "`",
  Minus: "-",
  Equal: "=",
  BracketLeft: "[",
  BracketRight: "]",
};

/** The label printed on one key cap: "KeyK" → "K", "Shift" → "Maj". */
export function keyCapLabel(part: string): string {
  if (part in capLabels) return capLabels[part];
  const prefixed = /^(Key|Digit|Numpad)(.+)$/.exec(part);
  return prefixed ? prefixed[2] : part;
}

export function keyCaps(shortcut: string): string[] {
  return shortcut.split("+").filter(Boolean).map(keyCapLabel);
}

const editingKeys = new Set([
  "Space", "Enter", "Tab", "Escape", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
  "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "CapsLock", "Minus", "Equal", "BracketLeft", "BracketRight",
  "Backslash", "Semicolon", "Quote", "Backquote", "Comma", "Period", "Slash", "IntlBackslash", "IntlRo", "IntlYen",
]);

/**
 * A key that types or edits text, pressed alone or with Shift only (Shift+A
 * types "A"): grabbed for the whole desktop it could no longer be typed
 * anywhere. The back end refuses the same keys.
 */
export function blocksTyping(shortcut: string): boolean {
  const parts = shortcut.split("+");
  const key = parts.pop() ?? "";
  if (parts.some((modifier) => modifier !== "Shift")) return false;
  return editingKeys.has(key) || /^(Key|Digit|Numpad)/.test(key);
}

export function typingKeyRefusal(shortcut: string): string {
  return `« ${keyCaps(shortcut).join(" ")} » ne peut pas servir de raccourci : cette touche ne s'écrirait plus dans vos applications. Ajoutez Ctrl, Alt ou Super, ou prenez une touche de fonction.`;
}

export interface LoneModifier {
  name: string;
  side: "à gauche" | "à droite";
}

/**
 * A shortcut made of one modifier key, drawn with its keyboard name; the right
 * Alt key reads "Alt Gr" on layouts that make it AltGr.
 */
export function loneModifier(shortcut: string, rightAltIsAltGr: boolean): LoneModifier | null {
  const match = /^(Alt|Control|Shift|Meta)(Left|Right)$/.exec(shortcut);
  if (!match) return null;
  const [, family, side] = match;
  const names: Record<string, string> = { Alt: "Alt", Control: "Ctrl", Shift: "Maj", Meta: "Super" };
  const name = family === "Alt" && side === "Right" && rightAltIsAltGr ? "Alt Gr" : names[family];
  return { name, side: side === "Left" ? "à gauche" : "à droite" };
}

export function loneModifierCaption(modifier: LoneModifier): string {
  return `La touche ${modifier.name}, ${modifier.side} du clavier. Rien d'autre à presser.`;
}

/**
 * A shortcut in words, the same on every page: "Alt Gr", "Ctrl (droite)",
 * "Super Maj K".
 */
export function shortcutName(shortcut: string, rightAltIsAltGr: boolean): string {
  const lone = loneModifier(shortcut, rightAltIsAltGr);
  if (lone?.name === "Alt Gr") return lone.name;
  if (lone) return `${lone.name} (${lone.side === "à gauche" ? "gauche" : "droite"})`;
  return keyCaps(shortcut).join(" ");
}

export interface ShortcutChoice {
  value: string;
  label: string;
  hint?: string;
}

export function recordingChoices(rightAltIsAltGr: boolean): ShortcutChoice[] {
  return ["AltRight", "ControlRight", "F18", "F19", "Super+Shift+Semicolon", "Super+Alt+KeyD", "Super+Shift+KeyV"].map(
    (value) => ({ value, label: shortcutName(value, rightAltIsAltGr) }),
  );
}

export const commandChoices: ShortcutChoice[] = [
  { value: "AltLeft", label: shortcutName("AltLeft", false), hint: "défaut" },
  ...["ControlLeft", "F17", "Super+Shift+KeyK", "Super+Alt+KeyK"].map((value) => ({ value, label: shortcutName(value, false) })),
];

const altGraphKey = "ulo.rightAltIsAltGr";

/** Whether the right Alt key acts as AltGr here: last seen in a capture, else the locale's usual layout. */
export function rightAltIsAltGr(storage: Storage | undefined, language: string): boolean {
  const seen = storage?.getItem(altGraphKey);
  if (seen === "1" || seen === "0") return seen === "1";
  return !language.toLowerCase().startsWith("en-us");
}

/** The same, for this page's own storage and language. */
export function layoutRightAltIsAltGr(): boolean {
  try {
    return rightAltIsAltGr(window.localStorage, navigator.language);
  } catch {
    return rightAltIsAltGr(undefined, navigator.language);
  }
}

export function rememberRightAlt(storage: Storage | undefined, key: string): void {
  try {
    storage?.setItem(altGraphKey, key === "AltGraph" ? "1" : "0");
  } catch {
    // Only a drawing preference: without storage the locale decides.
  }
}
