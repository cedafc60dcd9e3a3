// The back-end records the pages read (field names as the commands send them).

export interface AppProfile {
  bundleId: string;
  label: string;
  [key: string]: unknown;
}

export interface VoiceSettings {
  language: string;
  overlayPosition: string;
  shortcutRecord: string;
  theme?: string;
  appProfiles?: AppProfile[];
  [key: string]: unknown;
}

export interface DailyStats {
  date: string;
  words: number;
  dictations: number;
  speakingMs: number;
}

export interface AppUsage {
  appContext: string;
  dictations: number;
  words: number;
}

export interface WordCount {
  word: string;
  count: number;
}

export interface UsageStats {
  totalWords: number;
  totalDictations: number;
  totalSpeakingMs: number;
  averageWpm: number;
  wordsToday: number;
  currentStreakDays: number;
  firstDictationAt: string | null;
  activeDaysFirstWeek: number;
  daily: DailyStats[];
  topApps: AppUsage[];
  activity: number[][];
  topWords: WordCount[];
}

export interface ModelStatus {
  status: string;
  path: string;
  variant: string;
  [key: string]: unknown;
}

export interface PermissionsStatus {
  microphone: "granted" | "undetermined" | "denied";
  accessibility: boolean;
  inputMonitoring: boolean;
}

// How far paste and shortcuts reach in this desktop session (Linux).
export type Reach = "all" | "xwayland" | "none";
export interface PermissionsGuidance {
  session: "wayland" | "x11" | "none";
  desktop: "gnome" | "kde" | "wlroots" | "other";
  pasteReach: Reach;
  shortcutReach: Reach;
  inputGroupMember: boolean;
  inputGroupActive: boolean;
  toggleCommand: string;
  commandToggleCommand: string;
  // Where the app can add the toggle commands to the desktop's shortcuts.
  desktopShortcuts: "gnome" | "none";
}

// desktop_shortcuts_add: each of our shortcuts, and what became of it.
export interface DesktopShortcutsAdded {
  desktop: "gnome";
  shortcuts: { id: string; binding: string; outcome: "added" | "updated" | "unchanged" | "users" }[];
}
