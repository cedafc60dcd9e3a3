// The settings record with the fields the settings window edits.
import type { AppProfile, VoiceSettings } from "../shared/types";

export interface Snippet {
  id: string;
  trigger: string;
  expansion: string;
}

export interface CommandRecipe {
  id: string;
  label: string;
  prompt: string;
  isBuiltin?: boolean;
}

export interface Settings extends VoiceSettings {
  mode: "hold" | "toggle";
  customVocabulary: string[];
  vocabularyDenylist: string[];
  autoPunctuation: boolean;
  theme: "system" | "light" | "dark";
  launchAtStartup: boolean;
  showInMenuBar: boolean;
  cleanupEnabled: boolean;
  shortcutCommand: string;
  commandModeEnabled: boolean;
  commandRecipes: CommandRecipe[];
  appProfiles: AppProfile[];
  snippets: Snippet[];
  liveTranscription: boolean;
  cleanupModel: "haiku" | "sonnet";
  localOnly: boolean;
  selectedModel: string;
  gpuEnabled: boolean;
  /** The microphone (a sound-server source name), or null for the system default. */
  inputDevice?: string | null;
  llmProvider: "anthropic" | "openai";
  /** OpenAI-compatible base URL, `/v1` included. */
  llmBaseUrl: string;
  llmModel: string;
  spokenFormatting: "auto" | "on" | "off";
  frenchTypography: boolean;
  recognizer: "local" | "server";
  recognizerUrl: string;
  recognizerKind: "openai" | "whispercpp";
  recognizerModel: string;
  /** Minutes the microphone stays open after a dictation (0, 2, 10 or 30); 0 closes it at once. */
  keepMicrophoneOpenMinutes?: number;
}
