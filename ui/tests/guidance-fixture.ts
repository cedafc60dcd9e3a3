import type { PermissionsGuidance } from "../src/shared/types";

/** What a GNOME Wayland session's guidance says, with `changes` over it. */
export const gnomeWaylandGuidance = (changes: Partial<PermissionsGuidance> = {}): PermissionsGuidance => ({
  session: "wayland",
  desktop: "gnome",
  pasteReach: "xwayland",
  shortcutReach: "none",
  inputGroupMember: false,
  inputGroupActive: false,
  toggleCommand: "/usr/bin/ulo-voice toggle",
  commandToggleCommand: "/usr/bin/ulo-voice command-toggle",
  desktopShortcuts: "gnome",
  ...changes,
});
