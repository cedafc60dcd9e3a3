import { describe, expect, it } from "vitest";
import {
  addressNote,
  asksForKey,
  correctionDescription,
  correctionNote,
  correctionState,
  customUrlChange,
  modelToAdopt,
  presetChange,
  presetOf,
  modelsText,
  reasonText,
  testResultText,
  type LlmStatus,
  type PresetId,
} from "../../src/settings/llm-provider";
import type { Settings } from "../../src/settings/record";

const record = (changes: Partial<Settings>): Settings =>
  ({ llmProvider: "anthropic", llmBaseUrl: "", llmModel: "", cleanupEnabled: true, localOnly: false, ...changes }) as Settings;

const status = (changes: Partial<LlmStatus>): LlmStatus => ({
  provider: "openai",
  configured: true,
  route: "openai",
  reason: null,
  reach: "internet",
  cleartext: false,
  proxyAvailable: false,
  key: { configured: false, fromKeychain: false, fromEnvironment: false },
  ...changes,
});

describe("the correction's service", () => {
  it("recognises the stored service among the presets", () => {
    const table: [Settings["llmProvider"], string, PresetId][] = [
      ["anthropic", "", "anthropic"],
      // An address of its own (a Messages server elsewhere) still reads as Anthropic.
      ["anthropic", "http://127.0.0.1:11434/v1", "anthropic"],
      ["openai", "http://127.0.0.1:11434/v1", "ollama"],
      ["openai", "http://127.0.0.1:11434/v1/", "ollama"],
      ["openai", "http://127.0.0.1:1234/v1", "lmstudio"],
      ["openai", "http://127.0.0.1:8080/v1", "llamacpp"],
      ["openai", "https://api.mistral.ai/v1", "mistral"],
      ["openai", "https://api.openai.com/v1", "openai"],
      ["openai", "http://192.168.1.20:11434/v1", "custom"],
      ["openai", "", "custom"],
    ];
    for (const [llmProvider, llmBaseUrl, preset] of table) {
      expect(presetOf({ llmProvider, llmBaseUrl }), `${llmProvider} ${llmBaseUrl}`).toBe(preset);
    }
  });

  it("saves provider and address for a preset, dropping a model the new server cannot know", () => {
    const onOllama = record({ llmProvider: "openai", llmBaseUrl: "http://127.0.0.1:11434/v1", llmModel: "qwen2.5:3b" });
    const table: [string, Settings, Exclude<PresetId, "custom">, Partial<Settings>][] = [
      ["same server keeps its model", onOllama, "ollama", { llmProvider: "openai", llmBaseUrl: "http://127.0.0.1:11434/v1", llmModel: "qwen2.5:3b" }],
      ["another local server", onOllama, "lmstudio", { llmProvider: "openai", llmBaseUrl: "http://127.0.0.1:1234/v1", llmModel: "" }],
      ["a hosted service gets its suggested model", onOllama, "mistral", { llmProvider: "openai", llmBaseUrl: "https://api.mistral.ai/v1", llmModel: "mistral-small-latest" }],
      ["from Anthropic", record({}), "openai", { llmProvider: "openai", llmBaseUrl: "https://api.openai.com/v1", llmModel: "gpt-4o-mini" }],
      // An address would stand in for Anthropic's own.
      ["Anthropic clears the address", onOllama, "anthropic", { llmProvider: "anthropic", llmBaseUrl: "" }],
    ];
    for (const [name, settings, preset, change] of table) expect(presetChange(preset, settings), name).toEqual(change);
    expect(customUrlChange(" https://llm.exemple.fr/v1 ", onOllama)).toEqual({
      llmProvider: "openai",
      llmBaseUrl: "https://llm.exemple.fr/v1",
      llmModel: "",
    });
    expect(customUrlChange("http://127.0.0.1:11434/v1", onOllama)).toBeNull();
  });

  it("adopts a server's first model only when none is chosen", () => {
    expect(modelToAdopt("", ["qwen2.5:3b", "llama3.2"])).toBe("qwen2.5:3b");
    expect(modelToAdopt("llama3.2", ["qwen2.5:3b", "llama3.2"])).toBeNull();
    expect(modelToAdopt("", [])).toBeNull();
  });

  it("asks for a key for every service but the model servers of this machine", () => {
    const table: [PresetId, boolean][] = [
      ["ollama", false],
      ["lmstudio", false],
      ["llamacpp", false],
      ["mistral", true],
      ["openai", true],
      ["anthropic", true],
      // A team's gateway may run here and still want its key.
      ["custom", true],
    ];
    for (const [preset, asks] of table) expect(asksForKey(preset), preset).toBe(asks);
  });

  it("words every reason in French from its code, never from the English message", () => {
    const codes = [
      "not_configured",
      "model_missing",
      "invalid_url",
      "insecure_url",
      "refused_by_privacy",
      "unreachable",
      "unauthorized",
      "model_not_found",
      "timeout",
      "bad_response",
    ];
    const texts = codes.map(reasonText);
    expect(new Set(texts).size).toBe(codes.length);
    expect(texts).not.toContain(reasonText("something_new"));
    expect(reasonText("insecure_url")).toMatch(/en clair/);
    expect(reasonText("refused_by_privacy")).toMatch(/mode local strict/);
    expect(testResultText({ ok: false, reason: "unauthorized", message: "Incorrect API key provided" })).toBe(reasonText("unauthorized"));
    expect(testResultText({ ok: true, model: "qwen2.5:3b", firstTokenMs: 182.4, totalMs: 1450 })).toBe(
      "Connexion réussie avec qwen2.5:3b : premier mot en 182 ms, réponse complète en 1\u202f450 ms.",
    );
  });
});

describe("the correction switch", () => {
  it("says what a dictation will really do", () => {
    const table: [string, Partial<Settings>, LlmStatus | null, string, RegExp][] = [
      ["back end without the command", {}, null, "unknown", /Ajoute ~500 ms/],
      ["no service at all", {}, status({ configured: false, reason: "not_configured", reach: null }), "unconfigured", /Aucun service prêt/],
      ["a server without a model", {}, status({ configured: false, reason: "model_missing" }), "unconfigured", /Choisissez un modèle/],
      ["switched off by the user", { cleanupEnabled: false }, status({ configured: false }), "off", /Ajoute ~500 ms/],
      ["hosted service", {}, status({}), "on", /Ajoute ~500 ms/],
      ["local server", {}, status({ reach: "loopback" }), "on", /^La correction tourne sur cette machine/],
      ["local server under strict local mode", { localOnly: true }, status({ reach: "loopback" }), "on", /^Mode local strict : la correction tourne sur cette machine/],
      ["refused address", {}, status({ configured: false, reason: "insecure_url" }), "unconfigured", /voir ci-dessous/],
      ["hosted service under strict local mode", { localOnly: true }, status({ configured: false, reason: "refused_by_privacy" }), "refused", /seul un service sur cette machine/],
    ];
    for (const [name, settings, answer, kind, note] of table) {
      const state = correctionState(record(settings), answer);
      expect(state.kind, name).toBe(kind);
      expect(correctionNote(state, record(settings).localOnly), name).toMatch(note);
    }
  });

  it("names the included service only when it is there", () => {
    expect(correctionDescription(status({ proxyAvailable: true }))).toContain("Incluse avec Aurelo, rien à configurer.");
    for (const answer of [status({}), null]) expect(correctionDescription(answer)).not.toContain("Incluse avec Aurelo");
  });

  it("notes plain http on a network and a refused address beside the service", () => {
    const table: [LlmStatus | null, RegExp | null][] = [
      [null, null],
      [status({}), null],
      // Plain http to this machine crosses no network.
      [status({ reach: "loopback", cleartext: true }), null],
      [status({ reach: "private_network", cleartext: true }), /circule en clair sur ce réseau/],
      [status({ configured: false, reason: "insecure_url", reach: "internet" }), /traverseraient Internet en clair/],
      // Said by the switch's own note.
      [status({ configured: false, reason: "refused_by_privacy" }), null],
    ];
    for (const [answer, note] of table) {
      const shown = addressNote(answer);
      if (note) expect(shown, `${answer?.reach} ${answer?.reason}`).toMatch(note);
      else expect(shown, `${answer?.reach} ${answer?.reason}`).toBeNull();
    }
    // The model list does not say it a second time.
    expect(modelsText({ ok: false, reason: "insecure_url", message: "" })).toBe("Liste des modèles indisponible.");
    expect(modelsText({ ok: false, reason: "unauthorized", message: "" })).toMatch(/^Liste des modèles indisponible\. Clé refusée/);
  });
});
