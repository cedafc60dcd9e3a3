// The onboarding's offer of a model server already running on this machine:
// one short model listing per known local address, the first that answers wins.
import { loopbackPresets, type LlmModels, type Preset } from "../settings/llm-provider";
import type { Settings } from "../settings/record";

export interface LocalServer {
  preset: Preset;
  models: string[];
}

type Call = <T>(command: string, args: Record<string, unknown>) => Promise<T>;

/** The first server, in the presets' order, that lists at least one model. */
export function pickLocalServer(answers: (LlmModels | null)[]): LocalServer | null {
  for (const [index, answer] of answers.entries()) {
    if (answer?.ok && answer.models.length > 0) return { preset: loopbackPresets[index], models: answer.models };
  }
  return null;
}

/** Every address is asked at once: a machine with none of them waits for one time-out, not three. */
export async function findLocalServer(call: Call): Promise<LocalServer | null> {
  const answers = await Promise.all(
    loopbackPresets.map((preset) => call<LlmModels>("llm_models", { baseUrl: preset.baseUrl }).catch(() => null)),
  );
  return pickLocalServer(answers);
}

export function localServerSettings(server: LocalServer): Pick<Settings, "llmProvider" | "llmBaseUrl" | "llmModel"> {
  return { llmProvider: "openai", llmBaseUrl: server.preset.baseUrl, llmModel: server.models[0] };
}
