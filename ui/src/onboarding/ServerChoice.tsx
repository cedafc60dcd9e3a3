// "J'ai un serveur de reconnaissance": a thin machine need not download a
// model. The server is tested first and only then saved as the recogniser.
import { Check, Server } from "lucide-preact";
import { useState } from "preact/hooks";
import { invoke } from "../ipc";
import { failureText } from "../shared/failure-text";
import type { VoiceSettings } from "../shared/types";
import {
  serverReadyText,
  serverSettings,
  testArguments,
  type ServerChoice as Choice,
  type ServerKind,
  type ServerTestAnswer,
} from "./recognition-server";

const kinds: { value: ServerKind; label: string }[] = [
  { value: "whispercpp", label: "whisper.cpp" },
  { value: "openai", label: "Compatible OpenAI" },
];

async function testAndSave(choice: Choice, key: string): Promise<ServerTestAnswer> {
  if (key.trim()) await invoke("recognizer_set_key", { key: key.trim() });
  const answer = await invoke<ServerTestAnswer>("recognizer_test", testArguments(choice));
  const settings = await invoke<VoiceSettings>("get_settings");
  await invoke("update_settings", { settings: { ...settings, ...serverSettings(choice) } });
  return answer;
}

export function ServerChoice({ onChosen }: { onChosen: (chosen: boolean) => void }) {
  const [open, setOpen] = useState(false);
  const [choice, setChoice] = useState<Choice>({ url: "", kind: "whispercpp", model: "" });
  const [key, setKey] = useState("");
  const [testing, setTesting] = useState(false);
  const [ready, setReady] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const edit = (change: Partial<Choice>) => {
    setChoice({ ...choice, ...change });
    setReady(null);
    onChosen(false);
  };
  const test = () => {
    setTesting(true);
    setFailure(null);
    testAndSave(choice, key)
      .then((answer) => {
        setReady(serverReadyText(answer));
        onChosen(true);
      })
      .catch((failed) => setFailure(failureText(failed)))
      .finally(() => setTesting(false));
  };

  if (!open) {
    return (
      <button type="button" class="link-button" onClick={() => setOpen(true)}>
        <Server size={14} /> J'ai un serveur de reconnaissance
      </button>
    );
  }
  return (
    <div class="card server-choice" data-testid="server-choice">
      <strong>Serveur de reconnaissance</strong>
      <span class="muted">L'audio de chaque dictée partira vers ce serveur, et seulement lui.</span>
      <div class="server-kinds" role="radiogroup" aria-label="Protocole">
        {kinds.map((each) => (
          <button
            type="button"
            key={each.value}
            role="radio"
            aria-checked={choice.kind === each.value}
            class={choice.kind === each.value ? "button small active" : "button small"}
            onClick={() => edit({ kind: each.value })}
          >
            {each.label}
          </button>
        ))}
      </div>
      <input
        class="input"
        aria-label="Adresse du serveur"
        placeholder={choice.kind === "openai" ? "https://…/v1" : "http://192.168.1.20:8080"}
        value={choice.url}
        onInput={(event) => edit({ url: event.currentTarget.value })}
      />
      {choice.kind === "openai" && (
        <>
          <input
            class="input"
            aria-label="Modèle du serveur"
            placeholder="whisper-1"
            value={choice.model}
            onInput={(event) => edit({ model: event.currentTarget.value })}
          />
          <input
            class="input"
            type="password"
            autoComplete="off"
            aria-label="Clé d'API du serveur"
            placeholder="Clé d'API (facultative)"
            value={key}
            onInput={(event) => setKey(event.currentTarget.value)}
          />
        </>
      )}
      <button type="button" class="button" disabled={testing || !choice.url.trim()} onClick={test}>
        {testing ? "Test…" : "Tester"}
      </button>
      {ready && (
        <p class="model-ready" role="status">
          <Check size={16} /> {ready}
        </p>
      )}
      {failure && <p class="error-text">{failure}</p>}
    </div>
  );
}
