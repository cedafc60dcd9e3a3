import { describe, expect, it } from "vitest";
import {
  acceleratorLabel,
  defaultGnomeBindings,
  gnomeAccelerator,
  gnomeBindings,
  gnomeRefusal,
  shortcutsNeedTheDesktop,
} from "../src/shared/desktop-shortcuts";
import type { PermissionsGuidance } from "../src/shared/types";
import { gnomeWaylandGuidance } from "./guidance-fixture";

const guidance = gnomeWaylandGuidance;

describe("shortcuts bound in the desktop's own settings", () => {
  it("are asked for only where the app's grab misses windows of a Wayland session", () => {
    const cases: [string, PermissionsGuidance | null, boolean][] = [
      ["no guidance yet", null, false],
      ["X11", guidance({ session: "x11", shortcutReach: "all" }), false],
      ["Wayland, event devices readable", guidance({ shortcutReach: "all" }), false],
      ["Wayland, XWayland windows only", guidance({ shortcutReach: "xwayland" }), true],
      ["Wayland, nothing", guidance({ shortcutReach: "none" }), true],
    ];
    for (const [name, given, expected] of cases) expect(shortcutsNeedTheDesktop(given), name).toBe(expected);
  });

  it("turn the stored shortcuts into GNOME accelerators where GNOME can bind them", () => {
    const cases: [string, string | null][] = [
      ["Super+Alt+KeyD", "<Super><Alt>d"],
      ["Control+Shift+KeyK", "<Control><Shift>k"],
      ["Command+Alt+KeyK", "<Super><Alt>k"],
      ["F18", "F18"],
      ["Control+Alt+Space", "<Control><Alt>space"],
      ["Super+PageDown", "<Super>Page_Down"],
      ["AltRight", null], // a lone modifier is no accelerator
      ["ControlLeft", null],
      ["Super+Shift+Semicolon", null], // named after the layout's symbol in GNOME
      ["Control+Digit1", null],
      ["Hyper+KeyD", null],
    ];
    for (const [stored, accelerator] of cases) expect(gnomeAccelerator(stored), stored).toBe(accelerator);
  });

  it("ask GNOME for the user's shortcuts, else the defaults, never one key twice", () => {
    const cases: [string, string, string, typeof defaultGnomeBindings][] = [
      ["both chosen", "Super+Alt+KeyD", "Super+Shift+KeyK", { toggleBinding: "<Super><Alt>d", commandToggleBinding: "<Super><Shift>k" }],
      ["Alt Gr and left Alt", "AltRight", "AltLeft", defaultGnomeBindings],
      ["only the command key", "AltRight", "F17", { toggleBinding: "<Super><Alt>d", commandToggleBinding: "F17" }],
      ["the dictation key on the default command key", "Super+Alt+KeyC", "AltLeft", defaultGnomeBindings],
    ];
    for (const [name, record, command, expected] of cases) expect(gnomeBindings(record, command), name).toEqual(expected);
  });

  it("say in French why GNOME refused", () => {
    const refused = (reason: string, args?: Record<string, string>) => ({
      code: "shortcut",
      message: "global shortcut error: in the back end's words",
      reason,
      args,
    });
    const cases: [ReturnType<typeof refused>, string][] = [
      [refused("desktop_shortcut_taken", { binding: "<Super><Alt>d", other: "Notes" }), "Super+Alt+D sert déjà au raccourci « Notes »"],
      [refused("desktop_shortcut_chosen_twice", { binding: "<Control><Alt>v" }), "Ctrl+Alt+V ne peut pas servir aux deux raccourcis"],
      [refused("desktop_shortcut_not_a_key", { binding: "not a key" }), "« not a key » n'est pas un raccourci clavier"],
      [refused("desktop_shortcuts_unavailable"), "ses réglages de raccourcis sont introuvables ici"],
      [refused("model_in_use"), "raison inconnue"],
      [refused("a_reason_from_a_newer_back_end"), "raison inconnue"],
    ];
    for (const [failure, text] of cases) expect(gnomeRefusal(failure), failure.reason).toBe(text);
    expect(gnomeRefusal({ code: "shortcut", message: "global shortcut error: « <Super>d » is chosen for two shortcuts" })).toBe(
      "raison inconnue",
    );
    expect(gnomeRefusal(new TypeError("Failed to fetch"))).toBe("raison inconnue");
  });

  it("read accelerators as the user does", () => {
    for (const [binding, label] of [
      ["<Super><Alt>d", "Super+Alt+D"],
      ["<Control><Alt>space", "Ctrl+Alt+space"],
      ["<Primary><Alt>c", "Ctrl+Alt+C"],
      ["<Super>F9", "Super+F9"],
    ]) {
      expect(acceleratorLabel(binding)).toBe(label);
    }
  });
});
