// The correction's model: which service runs it, which model, its key, and a
// test of the connection. The key is sent once to the secret store and never
// read back: the page only ever learns whether one is stored.
import { useEffect, useState } from "preact/hooks";
import { invoke } from "../ipc";
import { useEditor } from "./context";
import { Row, Segmented, Select } from "./controls";
import {
  addressNote,
  asksForKey,
  customUrlChange,
  modelToAdopt,
  modelsText,
  presetChange,
  presetOf,
  presets,
  testResultText,
  type LlmKeyStatus,
  type LlmModels,
  type LlmStatus,
  type LlmTest,
  type PresetId,
} from "./llm-provider";
import type { Settings } from "./record";
import { failureToast, toast } from "./toasts";

/** The id of the service choice, which the "Non configurée" row brings the user to. */
export const presetChoiceId = "llm-preset";

const anthropicModels = [
  { value: "haiku", label: "Haiku (rapide)" },
  { value: "sonnet", label: "Sonnet (précis)" },
] as const;

export function LlmProviderCard({ status, onChanged }: { status: LlmStatus | null; onChanged: () => void }) {
  const { settings, save } = useEditor();
  const stored = presetOf(settings);
  // The user's choice until the settings say it (a save under way, or "Autre
  // service" before its address is typed), so the list never jumps back.
  const [choice, setChoice] = useState<PresetId | null>(null);
  const preset: PresetId = choice ?? stored;
  const choose = (id: PresetId) => {
    setChoice(id === stored ? null : id);
    if (id === "custom" || id === stored) return;
    void save(presetChange(id, settings as Settings), "Service non enregistré").then(() => setChoice(null));
  };
  // The rows below speak of the stored service, not of a choice still being made.
  const settled = preset === stored;
  const note = addressNote(status);
  return (
    <div class="provider-card" data-testid="llm-provider-card">
      <Row
        label="Service"
        description="Où tourne le modèle qui corrige vos dictées."
        note={note}
      >
        <Select
          id={presetChoiceId}
          label="Service de correction"
          value={preset}
          options={presets.map(({ id, label }) => ({ value: id, label }))}
          onChange={choose}
        />
      </Row>
      {preset === "custom" && <AddressRow onSaved={() => setChoice(null)} />}
      {settled && preset === "anthropic" && (
        <Row label="Modèle" description="Haiku : rapide. Sonnet : plus précis sur les homophones et le jargon.">
          <Segmented
            label="Modèle"
            value={settings.cleanupModel}
            options={[...anthropicModels]}
            onChange={(cleanupModel) => save({ cleanupModel }, "Modèle non enregistré")}
          />
        </Row>
      )}
      {settled && settings.llmProvider === "openai" && settings.llmBaseUrl !== "" && <ModelRow />}
      {settled && asksForKey(preset) && (preset !== "custom" || settings.llmBaseUrl !== "") && (
        <KeyRow onChanged={onChanged} />
      )}
      <TestRow />
    </div>
  );
}

function AddressRow({ onSaved }: { onSaved: () => void }) {
  const { settings, save } = useEditor();
  const [draft, setDraft] = useState(settings.llmProvider === "openai" ? settings.llmBaseUrl : "");
  const commit = async () => {
    const change = customUrlChange(draft, settings as Settings);
    if (change && change.llmBaseUrl && (await save(change, "Adresse non enregistrée"))) onSaved();
  };
  return (
    <Row label="Adresse du service" description="L'adresse de base de son API, /v1 compris.">
      <input
        class="input url-input"
        type="url"
        aria-label="Adresse du service"
        placeholder="https://llm.exemple.fr/v1"
        spellcheck={false}
        value={draft}
        onInput={(event) => setDraft(event.currentTarget.value)}
        onChange={() => void commit()}
      />
    </Row>
  );
}

function ModelRow() {
  const { settings, save } = useEditor();
  const baseUrl = settings.llmBaseUrl;
  const [listing, setListing] = useState<LlmModels | null>(null);
  const [draft, setDraft] = useState(settings.llmModel);
  useEffect(() => setDraft(settings.llmModel), [settings.llmModel]);
  useEffect(() => {
    let current = true;
    setListing(null);
    invoke<LlmModels>("llm_models", { baseUrl })
      .then((answer) => {
        if (!current) return;
        setListing(answer);
        const adopted = answer.ok ? modelToAdopt(settings.llmModel, answer.models) : null;
        if (adopted) void save({ llmModel: adopted }, "Modèle non enregistré");
      })
      .catch(() => current && setListing({ ok: false, reason: "", message: "" }));
    return () => {
      current = false;
    };
    // Asked again for each server only: choosing a model is no reason to list them again.
  }, [baseUrl]);
  const commit = () => {
    const llmModel = draft.trim();
    if (llmModel !== settings.llmModel) void save({ llmModel }, "Modèle non enregistré");
  };
  const models = listing?.ok ? listing.models : [];
  return (
    <Row label="Modèle" description={listing ? modelsText(listing) : "Recherche des modèles du service…"}>
      <input
        class="input model-input"
        aria-label="Modèle"
        list="llm-models"
        placeholder="Nom du modèle"
        spellcheck={false}
        value={draft}
        onInput={(event) => setDraft(event.currentTarget.value)}
        onChange={commit}
      />
      <datalist id="llm-models">
        {models.map((model) => (
          <option key={model} value={model} />
        ))}
      </datalist>
    </Row>
  );
}

function keyTarget(settings: Settings): Record<string, string> {
  return settings.llmProvider === "anthropic"
    ? { provider: "anthropic" }
    : { provider: "openai", baseUrl: settings.llmBaseUrl };
}

function KeyRow({ onChanged }: { onChanged: () => void }) {
  const { settings } = useEditor();
  const target = keyTarget(settings as Settings);
  const [key, setKey] = useState<LlmKeyStatus | null>(null);
  const [draft, setDraft] = useState("");
  const [replacing, setReplacing] = useState(false);
  const [busy, setBusy] = useState(false);
  const ask = () =>
    invoke<LlmKeyStatus>("llm_key_status", target)
      .then(setKey)
      .catch(() => setKey(null));
  useEffect(() => {
    setDraft("");
    setReplacing(false);
    void ask();
  }, [target.provider, target.baseUrl]);
  const run = async (command: string, args: Record<string, unknown>, failureTitle: string, done: string) => {
    setBusy(true);
    try {
      await invoke(command, args);
      toast({ variant: "success", title: done });
      setReplacing(false);
    } catch (failure) {
      failureToast(failureTitle, failure);
    } finally {
      // Whatever happened, the typed key leaves the page.
      setDraft("");
      setBusy(false);
      await ask();
      onChanged();
    }
  };
  const store = (event: Event) => {
    event.preventDefault();
    if (draft.trim()) void run("llm_set_key", { ...target, key: draft.trim() }, "Clé non enregistrée", "Clé enregistrée");
  };
  if (key?.configured && !replacing) {
    return (
      <Row label="Clé d'API" description={keyDescription(key)}>
        <span class="key-state" role="status">
          Clé enregistrée
        </span>
        <button type="button" class="button" onClick={() => setReplacing(true)}>
          Remplacer
        </button>
        {key.fromKeychain && (
          <button
            type="button"
            class="button"
            disabled={busy}
            onClick={() => void run("llm_clear_key", target, "Clé non supprimée", "Clé supprimée")}
          >
            Supprimer
          </button>
        )}
      </Row>
    );
  }
  return (
    <Row label="Clé d'API" description={keyDescription(key)}>
      <form class="key-form" onSubmit={store}>
        <input
          class="input key-input"
          type="password"
          aria-label="Clé d'API"
          autocomplete="off"
          spellcheck={false}
          placeholder={replacing ? "Nouvelle clé" : "Collez la clé"}
          value={draft}
          onInput={(event) => setDraft(event.currentTarget.value)}
        />
        <button type="submit" class="button" disabled={busy || !draft.trim()}>
          Enregistrer
        </button>
        {replacing && (
          <button type="button" class="button" onClick={() => setReplacing(false)}>
            Annuler
          </button>
        )}
      </form>
    </Row>
  );
}

function keyDescription(key: LlmKeyStatus | null): string {
  if (key?.fromEnvironment && !key.fromKeychain) return "Lue dans une variable d'environnement de la session.";
  return "Gardée dans le trousseau du système, jamais réaffichée.";
}

function TestRow() {
  const { settings } = useEditor();
  const [result, setResult] = useState<LlmTest | null>(null);
  const [testing, setTesting] = useState(false);
  // A result speaks of one service and model: a change makes it stale.
  useEffect(() => setResult(null), [settings.llmProvider, settings.llmBaseUrl, settings.llmModel, settings.cleanupModel]);
  const test = async () => {
    setTesting(true);
    setResult(null);
    try {
      setResult(await invoke<LlmTest>("llm_test"));
    } catch (failure) {
      failureToast("Test impossible", failure);
    } finally {
      setTesting(false);
    }
  };
  return (
    <Row
      label="Connexion"
      description="Une courte demande au modèle choisi, pour vérifier qu'il répond."
      note={
        result && (
          <span class={result.ok ? "test-result ok" : "test-result failed"} role="status" data-testid="llm-test-result">
            {testResultText(result)}
          </span>
        )
      }
    >
      <button type="button" class="button" disabled={testing} onClick={() => void test()}>
        {testing ? "Test en cours…" : "Tester la connexion"}
      </button>
    </Row>
  );
}
