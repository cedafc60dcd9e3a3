import { describe, expect, it } from "vitest";
import {
  capturedShortcut,
  keyCapLabel,
  keyCaps,
  loneModifier,
  loneModifierCaption,
  rightAltIsAltGr,
  shortcutName,
  blocksTyping,
} from "../../src/settings/shortcut";

describe("captured shortcut text", () => {
  it.each([
    ["lone right Alt", ["AltRight"], "AltRight", "AltRight"],
    ["lone left Control", ["ControlLeft"], "ControlLeft", "ControlLeft"],
    ["Super keys named OS by the browser", ["OSRight"], "OSRight", "MetaRight"],
    ["Super+Shift+K", ["MetaLeft", "ShiftLeft", "KeyK"], "KeyK", "Shift+Command+KeyK"],
    ["modifier order is fixed", ["ShiftRight", "MetaLeft", "AltLeft", "ControlRight", "Digit5"], "Digit5", "Control+Alt+Shift+Command+Digit5"],
    ["both sides count once", ["ShiftLeft", "ShiftRight", "Semicolon"], "Semicolon", "Shift+Semicolon"],
    ["a plain function key", ["F18"], "F18", "F18"],
    ["keys released earlier are not held", ["KeyA", "F19"], "F19", "F19"],
    ["a modifier added to another", ["ControlLeft", "ShiftLeft"], "ShiftLeft", "Control+ShiftLeft"],
    ["the same modifier on both sides", ["AltLeft", "AltRight"], "AltRight", "AltRight"],
  ])("%s", (_, held, code, text) => expect(capturedShortcut(held, code)).toBe(text));
});

describe("key caps", () => {
  it.each([
    ["Super", "Super"],
    ["Meta", "Super"],
    ["Command", "Super"],
    ["Shift", "Maj"],
    ["Alt", "Alt"],
    ["Option", "Alt"],
    ["Control", "Ctrl"],
    ["Ctrl", "Ctrl"],
    ["Space", "Espace"],
    ["Enter", "↩"],
    ["Semicolon", ";"],
    ["Comma", ","],
    ["Period", "."],
    ["Slash", "/"],
    ["Quote", "'"],
    ["Backquote", "`"],
    ["Minus", "-"],
    ["Equal", "="],
    ["BracketLeft", "["],
    ["BracketRight", "]"],
    ["KeyK", "K"],
    ["Digit5", "5"],
    ["Numpad7", "7"],
    ["F18", "F18"],
    ["Tab", "Tab"],
  ])("%s → %s", (part, label) => expect(keyCapLabel(part)).toBe(label));

  it("splits a combination into caps", () => {
    expect(keyCaps("Super+Shift+Semicolon")).toEqual(["Super", "Maj", ";"]);
  });
});

describe("lone modifiers", () => {
  it.each([
    ["AltRight", true, "La touche Alt Gr, à droite du clavier. Rien d'autre à presser."],
    ["AltRight", false, "La touche Alt, à droite du clavier. Rien d'autre à presser."],
    ["AltLeft", true, "La touche Alt, à gauche du clavier. Rien d'autre à presser."],
    ["ControlRight", true, "La touche Ctrl, à droite du clavier. Rien d'autre à presser."],
    ["ShiftLeft", true, "La touche Maj, à gauche du clavier. Rien d'autre à presser."],
    ["MetaRight", true, "La touche Super, à droite du clavier. Rien d'autre à presser."],
  ])("%s (AltGr layout: %s)", (shortcut, altGr, caption) => {
    expect(loneModifierCaption(loneModifier(shortcut, altGr)!)).toBe(caption);
  });

  it.each(["F18", "Super+Shift+KeyK", "Alt"])("%s is not a lone modifier", (shortcut) => {
    expect(loneModifier(shortcut, true)).toBeNull();
  });

  it("the right Alt reads AltGr unless a capture saw otherwise or the layout is US", () => {
    const memory = new Map<string, string>();
    const storage = { getItem: (key: string) => memory.get(key) ?? null } as Storage;
    expect(rightAltIsAltGr(storage, "fr-FR")).toBe(true);
    expect(rightAltIsAltGr(storage, "en-US")).toBe(false);
    memory.set("ulo.rightAltIsAltGr", "1");
    expect(rightAltIsAltGr(storage, "en-US")).toBe(true);
  });
});

describe("keys that would stop typing, alone or with Shift", () => {
  it.each([
    ["KeyA", true],
    ["Digit5", true],
    ["Space", true],
    ["Enter", true],
    ["Semicolon", true],
    ["Numpad7", true],
    ["ArrowLeft", true],
    ["Backspace", true],
    ["Shift+KeyA", true],
    ["Shift+Digit1", true],
    ["Control+Shift+KeyA", false],
    ["Shift+F5", false],
    ["Super+Space", false],
    ["AltRight", false],
    ["ControlLeft", false],
    ["F18", false],
    ["F1", false],
    ["Pause", false],
  ])("%s refused: %s", (shortcut, refused) => expect(blocksTyping(shortcut)).toBe(refused));
});

describe("shortcut names", () => {
  it.each([
    ["AltRight", true, "Alt Gr"],
    ["AltRight", false, "Alt (droite)"],
    ["AltLeft", true, "Alt (gauche)"],
    ["ControlRight", true, "Ctrl (droite)"],
    ["MetaLeft", true, "Super (gauche)"],
    ["F18", true, "F18"],
    ["Super+Shift+Semicolon", true, "Super Maj ;"],
    ["Control+Alt+Shift+Command+KeyK", true, "Ctrl Alt Maj Super K"],
  ])("%s (AltGr layout: %s) → %s", (shortcut, altGr, name) => expect(shortcutName(shortcut, altGr)).toBe(name));
});
