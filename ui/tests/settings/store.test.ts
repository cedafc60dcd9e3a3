import { describe, expect, it } from "vitest";
import { SettingsStore } from "../../src/settings/store";
import type { VoiceSettings } from "../../src/shared/types";

const record = (language: string) => ({ language, overlayPosition: "notch", shortcutRecord: "AltRight" }) as VoiceSettings;

/** A back end answering from a table; a missing entry fails with `failure`. */
function backEnd(answers: Record<string, unknown>, failure: unknown = { code: "settings", message: "disk full" }) {
  const calls: [string, unknown][] = [];
  const call = async <T>(command: string, args?: Record<string, unknown>) => {
    calls.push([command, args]);
    if (command in answers) return answers[command] as T;
    throw failure;
  };
  return { call, calls };
}

describe("settings store", () => {
  it("loads the record and clears loading", async () => {
    const { call } = backEnd({ get_settings: record("fr-FR") });
    const store = new SettingsStore(call);
    const seen: boolean[] = [];
    store.subscribe((state) => seen.push(state.loading));
    await store.load();
    expect(store.current).toEqual({ settings: record("fr-FR"), loading: false, error: null });
    expect(seen).toEqual([true, false]);
  });

  it.each([
    ["a command error keeps its message", { code: "settings", message: "bad file" }, "bad file"],
    ["a failure without a message gets the default", {}, "Failed to load settings"],
    ["a thrown Error keeps its text", new Error("bridge down"), "bridge down"],
  ])("load failure: %s", async (_, failure, expected) => {
    const store = new SettingsStore(backEnd({}, failure).call);
    await store.load();
    expect(store.current).toEqual({ settings: null, loading: false, error: expected });
  });

  it("update sends the whole record and keeps what the back end answers", async () => {
    const answered = { ...record("en-US"), customVocabulary: [] };
    const { call, calls } = backEnd({ get_settings: record("fr-FR"), update_settings: answered });
    const store = new SettingsStore(call);
    await store.load();
    await store.update(record("en-US"));
    expect(calls[1]).toEqual(["update_settings", { settings: record("en-US") }]);
    expect(store.current.settings).toEqual(answered);
  });

  it.each([
    ["update", (store: SettingsStore) => store.update(record("de-DE")), "Failed to update settings"],
    ["reset", (store: SettingsStore) => store.reset(), "Failed to reset settings"],
  ])("a failed %s keeps the previous record, stores and passes on the error", async (_, act, fallback) => {
    for (const [failure, message] of [
      [{ code: "settings", message: "could not save settings store: read-only" }, "could not save settings store: read-only"],
      [null, fallback],
    ] as const) {
      const store = new SettingsStore(backEnd({ get_settings: record("fr-FR") }, failure).call);
      await store.load();
      await expect(act(store)).rejects.toMatchObject({ message });
      expect(store.current.settings).toEqual(record("fr-FR"));
      expect(store.current.error).toBe(message);
    }
  });

  it("a refused update passes on the refusal's reason and values, which the page's text comes from", async () => {
    const refusal = { code: "settings", message: "settings error: …", reason: "permission_pane_unknown", args: { pane: "camera" } };
    const store = new SettingsStore(backEnd({ get_settings: record("fr-FR") }, refusal).call);
    await store.load();
    await expect(store.update(record("de-DE"))).rejects.toEqual(refusal);
  });

  it("reset replaces the record with the defaults the back end returns", async () => {
    const { call } = backEnd({ get_settings: record("de-DE"), reset_settings: record("fr-FR") });
    const store = new SettingsStore(call);
    await store.load();
    await store.reset();
    expect(store.current.settings).toEqual(record("fr-FR"));
  });
});
