import { describe, expect, it } from "vitest";
import { downloadLine, formatBytes, historyDescription, historyMeta, modelSize } from "../../src/settings/format";

describe("byte counter", () => {
  it.each([
    [-5, "0 octet"],
    [0, "0 octet"],
    [1, "1 octets"],
    [1023, "1023 octets"],
    [1024, "1,0 Ko"],
    [1536, "1,5 Ko"],
    [1048575, "1024,0 Ko"],
    [1048576, "1,0 Mo"],
    [5 * 1048576 + 104858, "5,1 Mo"],
  ])("%d bytes → %s", (bytes, text) => expect(formatBytes(bytes)).toBe(text));
});

describe("history entry metadata line", () => {
  const utc = new Intl.DateTimeFormat("fr-FR", {
    day: "2-digit",
    month: "short",
    hour: "2-digit",
    minute: "2-digit",
    timeZone: "UTC",
  });
  const profiles = [{ bundleId: "com.tinyspeck.slackmacgap", label: "Slack" }];
  const createdAt = "2026-03-05T09:07:00.000+00:00";
  it.each([
    ["time only", {}, "05 mars, 09:07"],
    ["language and duration", { language: "fr-FR", durationMs: 3250 }, "05 mars, 09:07 · fr-FR · 3,3 s"],
    ["a zero duration is known", { durationMs: 0 }, "05 mars, 09:07 · 0,0 s"],
    ["profile label", { appContext: "com.tinyspeck.slackmacgap" }, "05 mars, 09:07 · Slack"],
    ["unknown app: last part", { appContext: "org.gnome.TextEditor" }, "05 mars, 09:07 · TextEditor"],
    ["plain app name", { appContext: "xterm", language: null, durationMs: null }, "05 mars, 09:07 · xterm"],
  ])("%s", (_, extra, line) => {
    expect(historyMeta({ id: "1", text: "x", createdAt, ...extra }, profiles, utc)).toBe(line);
  });

  it.each([
    [0, "Aucune transcription pour l'instant"],
    [1, "1 transcription · corrigez un texte, le vocabulaire s'enrichit tout seul"],
    [2, "2 transcriptions · corrigez un texte, le vocabulaire s'enrichit tout seul"],
  ])("description for %d", (total, text) => expect(historyDescription(total)).toBe(text));
});

describe("model download card", () => {
  it.each([
    [0, 0, "ggml-large-v3-turbo-q5_0", "0,0 / 547 Mo", "~550 Mo"],
    [0, 0, "ggml-large-v3-turbo", "0,0 / 1638 Mo", "~1,6 Go"],
    [12.34 * 1048576, 574 * 1048576, "ggml-large-v3-turbo-q5_0", "12,3 / 574 Mo", "~550 Mo"],
  ])("%d of %d (%s)", (done, total, variant, line, size) => {
    expect(downloadLine(done, total, variant)).toBe(line);
    expect(modelSize(variant)).toBe(size);
  });
});
