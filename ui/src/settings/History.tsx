// Section "Historique": the local transcriptions, editable; a correction teaches the vocabulary.
import { Pencil, RotateCcw, Trash2 } from "lucide-preact";
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { useEditor } from "./context";
import { historyDescription, historyMeta, type HistoryEntry } from "./format";
import { failureText } from "../shared/failure-text";
import { useOnVisible } from "../shared/hooks";
import { keptDescription, readKeptDictation, retryOutcome, type KeptDictation, type RetryAnswer } from "../shared/kept-dictation";
import { failureToast, toast } from "./toasts";

const confirmWindowMs = 3000;

export function History() {
  const { settings } = useEditor();
  const [entries, setEntries] = useState<HistoryEntry[] | null>(null);
  const [total, setTotal] = useState(0);
  const [editing, setEditing] = useState<string | null>(null);
  const [loadFailure, setLoadFailure] = useState<string | null>(null);

  const reload = useCallback(() => {
    Promise.all([invoke<HistoryEntry[]>("history_list", { limit: 100, offset: 0 }), invoke<number>("history_count")])
      .then(([list, count]) => {
        setEntries(list);
        setTotal(count);
        setLoadFailure(null);
      })
      .catch((failure) => setLoadFailure(failureText(failure)));
  }, []);
  useEffect(() => {
    reload();
    return listen("transcription:final", reload);
  }, [reload]);

  const remove = (id: string) =>
    invoke("history_delete", { id })
      .then(reload)
      .catch((failure) => failureToast("Suppression échouée", failure));

  return (
    <div class="section-body">
      <KeptDictationNotice onRetried={reload} />
      <section class="group">
        <header class="group-header with-action">
          <div>
            <h2>Historique local</h2>
            <p class="muted" data-testid="history-description">
              {historyDescription(total)}
            </p>
          </div>
          {total > 0 && <ClearButton onCleared={reload} />}
        </header>
        <div class="card group-body">
          {loadFailure ? (
            <div class="empty" role="alert">
              <strong>L'historique n'a pas pu être chargé.</strong>
              <p class="muted">{loadFailure}</p>
              <button type="button" class="button" onClick={reload}>
                Réessayer
              </button>
            </div>
          ) : entries === null ? (
            <p class="muted empty">Chargement…</p>
          ) : entries.length === 0 ? (
            <div class="empty">
              <strong>Vos transcriptions apparaîtront ici</strong>
              <p class="muted">Maintenez le raccourci et parlez.</p>
            </div>
          ) : (
            <ul class="history-list">
              {entries.map((entry) => (
                <li key={entry.id} class="history-entry">
                  {editing === entry.id ? (
                    <EntryEditor
                      entry={entry}
                      onDone={(saved) => {
                        setEditing(null);
                        if (saved) reload();
                      }}
                    />
                  ) : (
                    <>
                      <button type="button" class="history-text" onClick={() => setEditing(entry.id)}>
                        {entry.text}
                      </button>
                      <div class="history-meta muted">{historyMeta(entry, settings.appProfiles)}</div>
                      <div class="hover-actions">
                        <button type="button" class="icon-button" aria-label="Modifier" onClick={() => setEditing(entry.id)}>
                          <Pencil size={14} />
                        </button>
                        <button type="button" class="icon-button" aria-label="Supprimer" onClick={() => remove(entry.id)}>
                          <Trash2 size={14} />
                        </button>
                      </div>
                    </>
                  )}
                </li>
              ))}
            </ul>
          )}
        </div>
      </section>
    </div>
  );
}

/** A failed dictation's kept audio, offered for recognition again. */
function KeptDictationNotice({ onRetried }: { onRetried: () => void }) {
  const [kept, setKept] = useState<KeptDictation | null>(null);
  const [retrying, setRetrying] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const refresh = useCallback(() => void readKeptDictation().then(setKept), []);
  useEffect(() => {
    refresh();
    const stops = [listen("app:error", refresh), listen("transcription:final", refresh)];
    return () => stops.forEach((stop) => stop());
  }, [refresh]);
  useOnVisible(refresh);
  if (!kept?.kept) return null;

  const retry = () => {
    setRetrying(true);
    setFailure(null);
    invoke<RetryAnswer>("retry_dictation")
      .then((answer) => {
        toast({ variant: "success", title: retryOutcome(answer) });
        onRetried();
      })
      .catch((failed) => setFailure(failureText(failed)))
      .finally(() => {
        setRetrying(false);
        refresh();
      });
  };
  return (
    <div class="card kept-dictation" role="status" data-testid="kept-dictation">
      <div>
        <strong>{keptDescription(kept.durationMs)}</strong>
        {failure && <p role="alert">{failure}</p>}
      </div>
      <button type="button" class="button primary" disabled={retrying} onClick={retry}>
        <RotateCcw size={14} /> {retrying ? "Transcription…" : "Réessayer"}
      </button>
    </div>
  );
}

function EntryEditor({ entry, onDone }: { entry: HistoryEntry; onDone: (saved: boolean) => void }) {
  const [text, setText] = useState(entry.text);
  const [saving, setSaving] = useState(false);
  const area = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const element = area.current;
    if (!element) return;
    element.style.height = "auto";
    element.style.height = `${element.scrollHeight}px`;
  }, [text]);
  useEffect(() => area.current?.focus(), []);

  const commit = async () => {
    const trimmed = text.trim();
    if (!trimmed) {
      toast({ variant: "warning", title: "Le texte ne peut pas être vide" });
      return;
    }
    if (trimmed === entry.text.trim()) {
      onDone(false);
      return;
    }
    setSaving(true);
    try {
      const result = await invoke<{ learnedTerms?: string[] }>("history_update", { id: entry.id, text: trimmed });
      const learned = result?.learnedTerms ?? [];
      if (learned.length > 0) {
        toast({
          variant: "success",
          title: `Retenu : ${learned.join(", ")}`,
          description: "Ajoutés au vocabulaire, respectés dans les prochaines dictées.",
        });
      } else {
        toast({ variant: "success", title: "Transcription mise à jour" });
      }
      onDone(true);
    } catch (failure) {
      failureToast("Sauvegarde échouée", failure);
      setSaving(false);
    }
  };
  return (
    <div class="history-editor">
      <textarea
        ref={area}
        class="input"
        aria-label="Texte de la transcription"
        value={text}
        rows={2}
        onInput={(event) => setText(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") onDone(false);
          else if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
            event.preventDefault();
            commit();
          }
        }}
      />
      <div class="actions">
        <span class="muted hint">Les nouveaux termes rejoignent votre vocabulaire.</span>
        <button type="button" class="button" onClick={() => onDone(false)}>
          Annuler
        </button>
        <button type="button" class="button primary" disabled={saving} onClick={commit}>
          {saving ? "Enregistrement…" : "Enregistrer"}
        </button>
      </div>
    </div>
  );
}

function ClearButton({ onCleared }: { onCleared: () => void }) {
  const [confirming, setConfirming] = useState(false);
  useEffect(() => {
    if (!confirming) return;
    const timer = setTimeout(() => setConfirming(false), confirmWindowMs);
    return () => clearTimeout(timer);
  }, [confirming]);
  const click = () => {
    if (!confirming) {
      setConfirming(true);
      return;
    }
    setConfirming(false);
    invoke("history_clear")
      .then(() => {
        toast({ variant: "success", title: "Historique vidé" });
        onCleared();
      })
      .catch((failure) => failureToast("Effacement échoué", failure));
  };
  return (
    <button type="button" class={confirming ? "button danger" : "button"} onClick={click}>
      {confirming ? "Confirmer l'effacement ?" : "Effacer tout"}
    </button>
  );
}
