// The onboarding's other way past the model step: a recognition server the
// user already runs (whisper.cpp's whisper-server, an OpenAI-compatible
// service), tested before it is chosen.
import type { Settings } from "../settings/record";

export type ServerKind = Settings["recognizerKind"];

export interface ServerChoice {
  url: string;
  kind: ServerKind;
  model: string;
}

export interface ServerTestAnswer {
  roundTripMs: number;
  text: string;
}

/** The settings a tested server is saved as. The model is only the OpenAI protocol's. */
export function serverSettings(choice: ServerChoice): Partial<Settings> {
  const chosen: Partial<Settings> = { recognizer: "server", recognizerUrl: choice.url.trim(), recognizerKind: choice.kind };
  const model = choice.model.trim();
  return choice.kind === "openai" && model ? { ...chosen, recognizerModel: model } : chosen;
}

/** What `recognizer_test` is asked with: the fields typed, not yet saved. */
export function testArguments(choice: ServerChoice): Record<string, string> {
  const model = choice.model.trim();
  const args: Record<string, string> = { url: choice.url.trim(), kind: choice.kind };
  return choice.kind === "openai" && model ? { ...args, model } : args;
}

export function serverReadyText(answer: ServerTestAnswer): string {
  return `Serveur prêt : aller-retour de ${answer.roundTripMs} ms`;
}
