// The settings record one window edits: loaded once, replaced by what the back
// end answers to each update, never changed locally before that answer.
import { errorMessage, invoke, toCommandError, type CommandError } from "../ipc";
import type { VoiceSettings } from "../shared/types";

export interface SettingsState {
  settings: VoiceSettings | null;
  loading: boolean;
  error: string | null;
}

type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

export class SettingsStore {
  private state: SettingsState = { settings: null, loading: false, error: null };
  private readonly listeners = new Set<(state: SettingsState) => void>();

  constructor(private readonly call: Invoke = invoke) {}

  get current(): SettingsState {
    return this.state;
  }

  subscribe(listener: (state: SettingsState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  async load(): Promise<void> {
    this.set({ loading: true });
    try {
      this.set({ settings: await this.call<VoiceSettings>("get_settings"), loading: false, error: null });
    } catch (failure) {
      this.set({ loading: false, error: errorMessage(failure, "Failed to load settings") });
    }
  }

  /** Saves the whole record; on failure keeps the previous one and rethrows the {code, message} (with its reason). */
  update(record: VoiceSettings): Promise<VoiceSettings> {
    return this.replaceWith("update_settings", { settings: record }, "Failed to update settings");
  }

  reset(): Promise<VoiceSettings> {
    return this.replaceWith("reset_settings", {}, "Failed to reset settings");
  }

  /** Takes a record the back end broadcast ("settings:updated"). */
  receive(record: VoiceSettings): void {
    this.set({ settings: record });
  }

  private async replaceWith(command: string, args: Record<string, unknown>, fallback: string) {
    try {
      const record = await this.call<VoiceSettings>(command, args);
      this.set({ settings: record, error: null });
      return record;
    } catch (failure) {
      const error: CommandError = toCommandError(failure);
      const message = errorMessage(failure, fallback);
      this.set({ error: message });
      throw { ...error, message };
    }
  }

  private set(change: Partial<SettingsState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener(this.state);
  }
}
