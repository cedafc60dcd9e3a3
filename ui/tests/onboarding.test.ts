import { describe, expect, it } from "vitest";
import { initialModelView, modelReducer, type ModelAction } from "../src/shared/model-download";
import { afterDesktopShortcuts, permissionRows } from "../src/onboarding/permissions";
import type { PermissionsGuidance } from "../src/shared/types";
import { gnomeWaylandGuidance } from "./guidance-fixture";
import { localServerSettings, pickLocalServer } from "../src/onboarding/local-model";
import type { LlmModels } from "../src/settings/llm-provider";
import { serverSettings, testArguments, type ServerChoice } from "../src/onboarding/recognition-server";
import {
  canLeaveModel,
  initialTrial,
  microphoneAction,
  nextStep,
  shortcutLabel,
  trialReducer,
  type TrialEvent,
} from "../src/onboarding/steps";

describe("onboarding steps", () => {
  it("walks the steps in order and stays on the last", () => {
    expect(nextStep("welcome")).toBe("model");
    expect(nextStep("model")).toBe("correction");
    expect(nextStep("correction")).toBe("permissions");
    expect(nextStep("permissions")).toBe("dictation");
    expect(nextStep("dictation")).toBe("dictation");
    expect(canLeaveModel("ready", false)).toBe(true);
    expect(canLeaveModel("not-downloaded", false)).toBe(false);
    expect(canLeaveModel("not-downloaded", true)).toBe(true);
  });

  it("offers the first local model server that lists a model", () => {
    const refused: LlmModels = { ok: false, reason: "unreachable", message: "connection refused" };
    const empty: LlmModels = { ok: true, models: [] };
    const listing: LlmModels = { ok: true, models: ["qwen2.5:3b", "llama3.2:1b"] };
    // Answers in the order Ollama, LM Studio, llama.cpp.
    const table: [string, (LlmModels | null)[], string | null][] = [
      ["nothing runs", [refused, refused, refused], null],
      ["a server with no model is not offered", [empty, refused, null], null],
      ["llama.cpp alone", [refused, null, listing], "llama.cpp"],
      ["Ollama first when both answer", [listing, listing, refused], "Ollama"],
    ];
    for (const [name, answers, found] of table) expect(pickLocalServer(answers)?.preset.name ?? null, name).toBe(found);
    const server = pickLocalServer([refused, listing, refused])!;
    expect(localServerSettings(server)).toEqual({
      llmProvider: "openai",
      llmBaseUrl: "http://127.0.0.1:1234/v1",
      llmModel: "qwen2.5:3b",
    });
  });

  it("labels the recording shortcut", () => {
    // On Linux the same names as the settings window; the right Alt is Alt Gr on French layouts.
    const table: [string | undefined, string, string, string][] = [
      ["AltRight", "⌥ droite", "Alt Gr", "Alt (droite)"],
      ["AltLeft", "⌥ gauche", "Alt (gauche)", "Alt (gauche)"],
      ["ControlRight", "⌃ droite", "Ctrl (droite)", "Ctrl (droite)"],
      ["ControlLeft", "⌃ gauche", "Ctrl (gauche)", "Ctrl (gauche)"],
      ["Control+Shift+Space", "Control+Shift+Space", "Ctrl Maj Espace", "Ctrl Maj Espace"],
      [undefined, "le raccourci", "le raccourci", "le raccourci"],
    ];
    for (const [shortcut, mac, altGr, usLayout] of table) {
      expect(shortcutLabel(shortcut, true, true), String(shortcut)).toBe(mac);
      expect(shortcutLabel(shortcut, false, true), String(shortcut)).toBe(altGr);
      expect(shortcutLabel(shortcut, false, false), String(shortcut)).toBe(usLayout);
    }
  });

  it("asks for the microphone only while undetermined", () => {
    expect(microphoneAction("undetermined")).toBe("prompt");
    expect(microphoneAction("denied")).toBe("settings");
  });

  it("never offers a settings panel where a Wayland desktop grants nothing", () => {
    const granted = { microphone: "granted", accessibility: true, inputMonitoring: true } as const;
    const wayland = (changes: Partial<PermissionsGuidance>): PermissionsGuidance =>
      gnomeWaylandGuidance({ desktop: "wlroots", pasteReach: "all", shortcutReach: "all", desktopShortcuts: "none", ...changes });
    // [case, guidance, granted per row, action kind per row, text of a row to find]
    const table: [string, PermissionsGuidance | null, boolean[], string[], string][] = [
      ["X11", null, [true, true, true], ["settings", "settings", "settings"], ""],
      ["Sway with event devices", wayland({}), [true, true, true], ["settings", "none", "none"], ""],
      [
        "GNOME without the input group",
        wayland({ desktop: "gnome", pasteReach: "xwayland", shortcutReach: "xwayland" }),
        [true, false, false],
        ["settings", "none", "copy"],
        "Raccourcis personnalisés",
      ],
      [
        "GNOME with its custom shortcuts",
        wayland({ desktop: "gnome", pasteReach: "xwayland", shortcutReach: "none", desktopShortcuts: "gnome" }),
        [true, false, false],
        ["settings", "none", "desktop-shortcuts"],
        "Super+Alt+D",
      ],
      [
        "KDE, group joined but not yet logged in again",
        wayland({ desktop: "kde", shortcutReach: "none", inputGroupMember: true }),
        [true, true, false],
        ["settings", "none", "none"],
        "reconnectez-vous",
      ],
      ["no keys at all", wayland({ pasteReach: "none" }), [true, false, true], ["settings", "none", "none"], "historique"],
    ];
    for (const [name, guidance, grantedRows, actions, text] of table) {
      const rows = permissionRows(granted, guidance);
      expect(rows.map((row) => row.granted), name).toEqual(grantedRows);
      expect(rows.map((row) => row.action.kind), name).toEqual(actions);
      if (text) expect(rows.some((row) => row.text.includes(text)), name).toBe(true);
    }
    const copy = permissionRows(granted, wayland({ shortcutReach: "none" }))[2];
    expect(copy.action).toEqual({ kind: "copy", command: "/usr/bin/ulo-voice toggle" });
    expect(permissionRows(null, null)[0].action).toEqual({ kind: "prompt" });
  });

  it("says what became of the shortcuts added to GNOME", () => {
    const guidance = gnomeWaylandGuidance();
    const row = permissionRows(null, guidance)[2];
    const added = afterDesktopShortcuts(row, guidance, {
      added: {
        desktop: "gnome",
        shortcuts: [
          { id: "ulo-voice-toggle", binding: "<Super>F8", outcome: "users" },
          { id: "ulo-voice-command-toggle", binding: "<Primary><Alt>c", outcome: "added" },
        ],
      },
    });
    expect(added.granted).toBe(true);
    expect(added.action.kind).toBe("none");
    expect(added.text).toContain("Super+F8 démarre et arrête la dictée, Ctrl+Alt+C le mode commande");
    const refused = afterDesktopShortcuts(row, guidance, { error: "déjà utilisé par « Notes »" });
    expect(refused.granted).toBe(false);
    expect(refused.text).toContain("« Notes »");
    expect(refused.action).toEqual({ kind: "copy", command: "/usr/bin/ulo-voice toggle" });
  });

  it("shows the paste note after a failed paste, then the success card", () => {
    const run = (events: TrialEvent[]) => events.reduce(trialReducer, initialTrial);
    const failed = run([
      { type: "recording", state: "listening" },
      { type: "error", code: "keyboard" },
      { type: "final", text: "Bonjour" },
    ]);
    expect(failed).toEqual({ pasteFailed: false, showPasteNote: true, successText: null });

    const retried = run([
      { type: "error", code: "keyboard" },
      { type: "final", text: "  " },
      { type: "recording", state: "listening" },
      { type: "final", text: "  Bonjour à tous  " },
    ]);
    expect(retried).toEqual({ pasteFailed: false, showPasteNote: false, successText: "Bonjour à tous" });

    expect(run([{ type: "error", code: "cleanup" }, { type: "final", text: "ok" }]).successText).toBe("ok");
  });
});

describe("model download view", () => {
  const ready = { status: "ready", path: "/m/ggml.bin", variant: "q5_0" };
  it("has no status until the first one arrives", () => {
    expect(initialModelView.status).toBe("unknown");
  });
  it("follows status, progress, completion and failure", () => {
    const table: [ModelAction[], Partial<typeof initialModelView>][] = [
      [[{ type: "status", status: { status: "not-downloaded", path: "/m/x", variant: "q5_0" } }], { status: "not-downloaded", path: "/m/x" }],
      [[{ type: "failed", message: "boom" }, { type: "started", id: null }], { downloading: true, error: null }],
      [
        [{ type: "started", id: null }, { type: "progress", bytesDownloaded: 10, totalBytes: 40, percent: 25 }],
        { downloading: true, bytesDownloaded: 10, totalBytes: 40, percent: 25 },
      ],
      [[{ type: "started", id: null }, { type: "downloaded", status: ready }], { status: "ready", percent: 100, downloading: false }],
      // A retry of a failed variant download names the variant and starts from zero.
      [
        [{ type: "progress", bytesDownloaded: 5, totalBytes: 9, percent: 55 }, { type: "failed", message: "cut" }, { type: "started", id: "small" }],
        { downloading: true, downloadingId: "small", bytesDownloaded: 0, percent: 0, error: null },
      ],
      [[{ type: "started", id: null }, { type: "failed", message: "network error: refused" }], { downloading: false, error: "network error: refused" }],
      [
        [{ type: "failed", message: "x" }, { type: "progress", bytesDownloaded: 1, totalBytes: 2, percent: 50 }, { type: "complete", path: "/m/y", bytes: 99 }],
        { status: "ready", path: "/m/y", bytesDownloaded: 99, totalBytes: 99, percent: 100, downloading: false, error: null },
      ],
    ];
    for (const [actions, expected] of table) {
      expect(actions.reduce(modelReducer, initialModelView)).toMatchObject(expected);
    }
  });
});

describe("onboarding's recognition server", () => {
  it("saves and tests only what the protocol uses", () => {
    const table: [ServerChoice, Record<string, unknown>, Record<string, string>][] = [
      [
        { url: " http://192.168.1.20:8080 ", kind: "whispercpp", model: "large-v3" },
        { recognizer: "server", recognizerUrl: "http://192.168.1.20:8080", recognizerKind: "whispercpp" },
        { url: "http://192.168.1.20:8080", kind: "whispercpp" },
      ],
      [
        { url: "https://api.example.org/v1", kind: "openai", model: " whisper-large " },
        {
          recognizer: "server",
          recognizerUrl: "https://api.example.org/v1",
          recognizerKind: "openai",
          recognizerModel: "whisper-large",
        },
        { url: "https://api.example.org/v1", kind: "openai", model: "whisper-large" },
      ],
      [
        { url: "https://api.example.org/v1", kind: "openai", model: "" },
        { recognizer: "server", recognizerUrl: "https://api.example.org/v1", recognizerKind: "openai" },
        { url: "https://api.example.org/v1", kind: "openai" },
      ],
    ];
    for (const [choice, saved, tested] of table) {
      expect(serverSettings(choice)).toEqual(saved);
      expect(testArguments(choice)).toEqual(tested);
    }
  });
});
