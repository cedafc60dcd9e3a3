// Adding the toggle commands to GNOME's custom shortcuts, from any page: the
// outcome changes what the page says next.
import { useState } from "preact/hooks";
import { invoke } from "../ipc";
import { gnomeRefusal, type DesktopShortcutsOutcome, type GnomeBindings } from "./desktop-shortcuts";
import type { DesktopShortcutsAdded } from "./types";

export function useDesktopShortcuts() {
  const [outcome, setOutcome] = useState<DesktopShortcutsOutcome | null>(null);
  const add = (bindings: Partial<GnomeBindings> = {}) =>
    invoke<DesktopShortcutsAdded>("desktop_shortcuts_add", bindings)
      .then((added) => setOutcome({ added }))
      .catch((failure) => setOutcome({ error: gnomeRefusal(failure) }));
  return { outcome, add };
}
