// "Moteur de reconnaissance": the model on this computer (its card), or a
// recognition server the user points to (URL, protocol, model, key, a test
// round trip). Audio leaves the computer only in the second case, and the
// page says so.
import { useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { useModelDownload } from "../shared/model-download";
import { useEditor } from "./context";
import { Group, Row, Segmented } from "./controls";
import { ModelCard } from "./ModelCard";
import type { Settings } from "./record";
import { failureToast, toast } from "./toasts";

const engines = [
  { value: "local", label: "Sur cet ordinateur" },
  { value: "server", label: "Sur un serveur" },
] as const;

const kinds = [
  { value: "whispercpp", label: "whisper.cpp" },
  { value: "openai", label: "Compatible OpenAI" },
] as const;

interface TestAnswer {
  roundTripMs: number;
  text: string;
  reach: "loopback" | "private_network" | "internet";
  cleartext: boolean;
}

/** Says it when a dictation fell back from the server to the local model (once per dictation). */
export function useServerFallbackToast() {
  useEffect(
    () =>
      listen<{ message: string }>("app:notice", ({ message }) =>
        toast({ variant: "warning", title: message, durationMs: 8000 }),
      ),
    [],
  );
}

export function RecognitionEngine() {
  const { settings, save } = useEditor();
  return (
    <>
      <Group
        title="Moteur de reconnaissance"
        description="Où votre voix devient du texte. Sur un serveur, l'audio de chaque dictée part vers ce serveur, et seulement lui ; le modèle local, s'il est installé, prend le relais en cas de panne."
      >
        <Row label="Reconnaissance">
          <Segmented
            label="Moteur de reconnaissance"
            value={settings.recognizer}
            options={[...engines]}
            onChange={(recognizer) => save({ recognizer }, "Moteur non enregistré")}
          />
        </Row>
        {settings.recognizer === "server" && <ServerFields />}
      </Group>
      {settings.recognizer === "local" && <LocalModel />}
    </>
  );
}

function LocalModel() {
  return <ModelCard models={useModelDownload()} />;
}

function ServerFields() {
  const { settings, save } = useEditor();
  const [url, setUrl] = useState(settings.recognizerUrl);
  const [model, setModel] = useState(settings.recognizerModel);
  useEffect(() => setUrl(settings.recognizerUrl), [settings.recognizerUrl]);
  useEffect(() => setModel(settings.recognizerModel), [settings.recognizerModel]);
  const saveText = (change: Partial<Settings>) => save(change, "Serveur non enregistré");
  return (
    <>
      <Row
        label="Adresse du serveur"
        description={
          settings.recognizerKind === "openai"
            ? "La base de l'API, version comprise (https://…/v1)."
            : "L'adresse de whisper-server (http://machine:8080)."
        }
        note={clearTextNote(url, settings.localOnly)}
      >
        <input
          class="input"
          aria-label="Adresse du serveur"
          placeholder="http://192.168.1.20:8080"
          value={url}
          onInput={(event) => setUrl(event.currentTarget.value)}
          onBlur={() => url !== settings.recognizerUrl && void saveText({ recognizerUrl: url.trim() })}
        />
      </Row>
      <Row label="Protocole">
        <Segmented
          label="Protocole"
          value={settings.recognizerKind}
          options={[...kinds]}
          onChange={(recognizerKind) => saveText({ recognizerKind })}
        />
      </Row>
      {settings.recognizerKind === "openai" && (
        <Row label="Modèle" description="Le nom que le serveur attend (whisper-1, large-v3…).">
          <input
            class="input"
            aria-label="Modèle du serveur"
            value={model}
            onInput={(event) => setModel(event.currentTarget.value)}
            onBlur={() => model !== settings.recognizerModel && void saveText({ recognizerModel: model.trim() })}
          />
        </Row>
      )}
      <ServerKey />
      <ServerTest url={url} />
    </>
  );
}

function isThisComputer(host: string): boolean {
  return host === "localhost" || host.endsWith(".localhost") || host.startsWith("127.") || host === "[::1]";
}

function clearTextNote(url: string, localOnly: boolean): string | undefined {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return undefined;
  }
  if (isThisComputer(parsed.hostname)) return undefined;
  if (localOnly) return "Le mode local strict n'autorise qu'un serveur sur cet ordinateur.";
  if (parsed.protocol === "http:") return "En http, l'audio circule en clair sur ce réseau (refusé hors réseau local).";
  return undefined;
}

function ServerKey() {
  const [configured, setConfigured] = useState<boolean | null>(null);
  const [key, setKey] = useState("");
  const refresh = () =>
    invoke<{ configured: boolean }>("recognizer_key_status")
      .then((status) => setConfigured(status.configured))
      .catch(() => setConfigured(null));
  useEffect(() => void refresh(), []);
  const store = () =>
    invoke("recognizer_set_key", { key })
      .then(() => {
        setKey("");
        void refresh();
      })
      .catch((failure) => failureToast("Clé non enregistrée", failure));
  const clear = () =>
    invoke("recognizer_clear_key")
      .then(() => void refresh())
      .catch((failure) => failureToast("Clé non supprimée", failure));
  return (
    <Row
      label="Clé d'API"
      description={configured ? "Une clé est enregistrée dans le trousseau." : "Facultative : la plupart des serveurs maison n'en demandent pas."}
    >
      <input
        class="input"
        type="password"
        aria-label="Clé d'API du serveur"
        autoComplete="off"
        value={key}
        onInput={(event) => setKey(event.currentTarget.value)}
      />
      <button type="button" class="button small" disabled={!key.trim()} onClick={store}>
        Enregistrer
      </button>
      {configured && (
        <button type="button" class="button small" onClick={clear}>
          Supprimer
        </button>
      )}
    </Row>
  );
}

function ServerTest({ url }: { url: string }) {
  const { settings } = useEditor();
  const [testing, setTesting] = useState(false);
  const [answer, setAnswer] = useState<TestAnswer | null>(null);
  const test = () => {
    setTesting(true);
    setAnswer(null);
    invoke<TestAnswer>("recognizer_test", { url, kind: settings.recognizerKind, model: settings.recognizerModel })
      .then((reply) => {
        setAnswer(reply);
        toast({ variant: "success", title: `Serveur joint en ${reply.roundTripMs} ms` });
      })
      .catch((failure) => failureToast("Serveur injoignable", failure))
      .finally(() => setTesting(false));
  };
  return (
    <Row
      label="Tester"
      description="Envoie une seconde de silence et un court son, puis mesure l'aller-retour."
      note={answer ? `Aller-retour : ${answer.roundTripMs} ms${answer.text ? ` — « ${answer.text} »` : ""}` : undefined}
    >
      <button type="button" class="button" disabled={testing || !url.trim()} onClick={test} data-testid="recognizer-test">
        {testing ? "Test…" : "Tester"}
      </button>
    </Row>
  );
}
