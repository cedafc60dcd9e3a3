// Where the correction's language model runs: the services the page offers,
// what the back end says about the chosen one, and how each answer reads in
// French. No rendering here, so the rules can be checked without a browser.
import type { Settings } from "./record";

export type LlmReason =
  | "not_configured"
  | "model_missing"
  | "invalid_url"
  | "insecure_url"
  | "refused_by_privacy"
  | "unreachable"
  | "unauthorized"
  | "model_not_found"
  | "timeout"
  | "bad_response";

export interface LlmKeyStatus {
  configured: boolean;
  fromKeychain: boolean;
  fromEnvironment: boolean;
}

/** `llm_status`: whether a dictation would call a model, and where that traffic goes. */
export interface LlmStatus {
  provider: Settings["llmProvider"];
  configured: boolean;
  route: "provider" | "proxy" | "openai" | null;
  reason: LlmReason | null;
  reach: "loopback" | "private_network" | "internet" | null;
  cleartext: boolean;
  proxyAvailable: boolean;
  key: LlmKeyStatus;
}

export type LlmModels = { ok: true; models: string[] } | { ok: false; reason: string; message: string };

export type LlmTest =
  | { ok: true; model: string; firstTokenMs: number; totalMs: number }
  | { ok: false; reason: string; message: string };

export type PresetId = "ollama" | "lmstudio" | "llamacpp" | "mistral" | "openai" | "anthropic" | "custom";

export interface Preset {
  id: PresetId;
  label: string;
  /** The service's own name, for sentences. */
  name: string;
  provider: Settings["llmProvider"];
  /** Empty for Anthropic (its address is the app's own) and for a service the user names. */
  baseUrl: string;
  /** A model server on this machine: no key, nothing leaves the computer. */
  onThisMachine: boolean;
  /** A model that suits the correction, for hosted services whose lists are long. */
  suggestedModel?: string;
}

function localServer(id: PresetId, name: string, port: number, label = name): Preset {
  return { id, label, name, provider: "openai", baseUrl: `http://127.0.0.1:${port}/v1`, onThisMachine: true };
}

function hosted(id: PresetId, name: string, baseUrl: string, suggestedModel: string): Preset {
  return { id, label: name, name, provider: "openai", baseUrl, onThisMachine: false, suggestedModel };
}

export const presets: readonly Preset[] = [
  localServer("ollama", "Ollama", 11434, "Sur cette machine (Ollama)"),
  localServer("lmstudio", "LM Studio", 1234),
  localServer("llamacpp", "llama.cpp", 8080),
  hosted("mistral", "Mistral", "https://api.mistral.ai/v1", "mistral-small-latest"),
  hosted("openai", "OpenAI", "https://api.openai.com/v1", "gpt-4o-mini"),
  { id: "anthropic", label: "Anthropic", name: "Anthropic", provider: "anthropic", baseUrl: "", onThisMachine: false },
  {
    id: "custom",
    label: "Autre service compatible OpenAI",
    name: "ce service",
    provider: "openai",
    baseUrl: "",
    onThisMachine: false,
  },
];

export const loopbackPresets = presets.filter((preset) => preset.onThisMachine);

export function presetById(id: PresetId): Preset {
  return presets.find((preset) => preset.id === id) ?? presets[presets.length - 1];
}

/** The preset the stored settings stand for; any other address is "Autre service". */
export function presetOf(settings: Pick<Settings, "llmProvider" | "llmBaseUrl">): PresetId {
  if (settings.llmProvider === "anthropic") return "anthropic";
  const url = settings.llmBaseUrl.trim().replace(/\/+$/, "");
  return presets.find((preset) => preset.baseUrl && preset.baseUrl === url)?.id ?? "custom";
}

/**
 * What choosing a preset saves. A model id means nothing on another server,
 * so a new address drops it (or takes the service's suggested one). For
 * Anthropic an address would replace the service's own: it is cleared.
 */
export function presetChange(id: Exclude<PresetId, "custom">, settings: Settings): Partial<Settings> {
  const preset = presetById(id);
  if (preset.provider === "anthropic") return { llmProvider: "anthropic", llmBaseUrl: "" };
  const sameServer = settings.llmProvider === "openai" && settings.llmBaseUrl === preset.baseUrl;
  return {
    llmProvider: "openai",
    llmBaseUrl: preset.baseUrl,
    llmModel: sameServer ? settings.llmModel : (preset.suggestedModel ?? ""),
  };
}

/** What a URL typed for "Autre service" saves, or null when nothing changes. */
export function customUrlChange(typed: string, settings: Settings): Partial<Settings> | null {
  const url = typed.trim();
  if (settings.llmProvider === "openai" && settings.llmBaseUrl === url) return null;
  return { llmProvider: "openai", llmBaseUrl: url, llmModel: "" };
}

/**
 * The model servers of this machine take no key; any other service may (a
 * team's gateway on this machine too, hence a key for every other address).
 */
export function asksForKey(id: PresetId): boolean {
  return !presetById(id).onThisMachine;
}

/** The model to save once a server's list is known: its first one, when none is chosen yet. */
export function modelToAdopt(current: string, models: string[]): string | null {
  return current.trim() === "" && models.length > 0 ? models[0] : null;
}

const reasonTexts: Record<LlmReason, string> = {
  not_configured: "Aucun service n'est prêt : choisissez-en un et enregistrez sa clé s'il en demande une.",
  model_missing: "Choisissez un modèle.",
  invalid_url: "Cette adresse n'est pas valide : elle commence par http:// ou https:// et inclut /v1.",
  insecure_url:
    "Adresse refusée : en http:// simple, la clé et le texte dicté traverseraient Internet en clair. Utilisez une adresse https://.",
  refused_by_privacy: "Refusé par le mode local strict : seul un service sur cette machine est permis.",
  unreachable: "Le service ne répond pas à cette adresse. Vérifiez qu'il est lancé.",
  unauthorized: "Clé refusée par le service. Vérifiez-la ou enregistrez-en une autre.",
  model_not_found: "Ce modèle n'existe pas sur ce service.",
  timeout: "Le service a mis trop de temps à répondre.",
  bad_response: "Réponse inattendue : ce service ne parle pas comme une API compatible OpenAI.",
};

/** The French text of a reason code; never the back end's English message. */
export function reasonText(reason: string | null | undefined): string {
  return (reason && reasonTexts[reason as LlmReason]) || "La connexion au service a échoué.";
}

function milliseconds(value: number): string {
  return `${Math.round(value).toLocaleString("fr-FR")} ms`;
}

export function testResultText(result: LlmTest): string {
  if (!result.ok) return reasonText(result.reason);
  const first = milliseconds(result.firstTokenMs);
  return `Connexion réussie avec ${result.model} : premier mot en ${first}, réponse complète en ${milliseconds(result.totalMs)}.`;
}

/** Refusals made before any request: the card says them once, not again for each row. */
const refusedBeforeAsking: ReadonlySet<string> = new Set([
  "not_configured",
  "invalid_url",
  "insecure_url",
  "refused_by_privacy",
]);

export function modelsText(result: LlmModels): string {
  if (!result.ok && refusedBeforeAsking.has(result.reason)) return "Liste des modèles indisponible.";
  if (!result.ok) return `Liste des modèles indisponible. ${reasonText(result.reason)}`;
  if (result.models.length === 0) return "Ce service n'annonce aucun modèle : saisissez son nom.";
  const count = result.models.length;
  return count === 1 ? "1 modèle proposé par ce service." : `${count} modèles proposés par ce service.`;
}

/** What the "Correction automatique" row shows. */
export type CorrectionState =
  | { kind: "unknown" }
  | { kind: "refused" }
  | { kind: "off" }
  | { kind: "unconfigured"; reason: LlmReason | null }
  | { kind: "on"; onThisMachine: boolean };

export function correctionState(
  settings: Pick<Settings, "cleanupEnabled" | "localOnly">,
  status: LlmStatus | null,
): CorrectionState {
  if (!status) return { kind: "unknown" };
  if (status.reason === "refused_by_privacy") return { kind: "refused" };
  if (!settings.cleanupEnabled) return { kind: "off" };
  if (!status.configured) return { kind: "unconfigured", reason: status.reason };
  return { kind: "on", onThisMachine: status.reach === "loopback" };
}

const usualNote = "Ajoute ~500 ms avant la frappe. Active par défaut.";

/** The note under the switch row. */
export function correctionNote(state: CorrectionState, localOnly: boolean): string {
  switch (state.kind) {
    case "unknown":
      return localOnly
        ? "Neutralisée par le mode local strict (Réglages, onglet Général) : rien ne part de cet ordinateur."
        : usualNote;
    case "refused":
      return "Neutralisée par le mode local strict (Réglages, onglet Général) : seul un service sur cette machine est permis.";
    case "off":
      return usualNote;
    case "unconfigured":
      if (!state.reason || state.reason === "not_configured") {
        return "Aucun service prêt : le texte brut est tapé tel quel, sans attente.";
      }
      if (refusedBeforeAsking.has(state.reason)) return "L'adresse du service choisi est refusée : voir ci-dessous.";
      return reasonText(state.reason);
    case "on":
      if (!state.onThisMachine) return usualNote;
      return localOnly
        ? "Mode local strict : la correction tourne sur cette machine, rien ne part de cet ordinateur."
        : "La correction tourne sur cette machine : rien ne part de cet ordinateur.";
  }
}

/**
 * What the service's choice says about its address: plain http on a
 * network, or why the address is refused (the correction's own row says
 * that a strict local mode refuses it).
 */
export function addressNote(status: LlmStatus | null): string | null {
  if (!status) return null;
  if (status.reason === "invalid_url" || status.reason === "insecure_url") return reasonText(status.reason);
  if (status.cleartext && status.reach !== "loopback") {
    return "Adresse en http:// : le texte dicté circule en clair sur ce réseau.";
  }
  return null;
}

const descriptionTail =
  "Le ton s'adapte à l'app active (Slack décontracté, Mail formel). En cas d'échec, le texte brut est tapé sans bloquer.";

/** The group's description: the included service is named only when it is really there. */
export function correctionDescription(status: LlmStatus | null): string {
  if (status?.proxyAvailable) {
    return `La transcription passe par l'IA d'Aurelo pour corriger fautes, ponctuation et tournures avant la frappe. Incluse avec Aurelo, rien à configurer. ${descriptionTail}`;
  }
  return `La transcription passe par le modèle de langue de votre choix pour corriger fautes, ponctuation et tournures avant la frappe. ${descriptionTail}`;
}
