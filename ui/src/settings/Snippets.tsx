// Section "Snippets": spoken triggers and the text written in their place.
import { Pencil, Plus, Trash2 } from "lucide-preact";
import { useState } from "preact/hooks";
import { useEditor } from "./context";
import { saveSnippet } from "./snippets";
import { randomId, toast } from "./toasts";

interface Draft {
  id: string | null;
  trigger: string;
  expansion: string;
}

export function Snippets() {
  const { settings, save } = useEditor();
  const [draft, setDraft] = useState<Draft | null>(null);
  const commit = async () => {
    if (!draft) return;
    const checked = saveSnippet(settings.snippets, draft, randomId);
    if (!checked.ok) {
      toast({ variant: "warning", title: checked.title, description: checked.description });
      return;
    }
    if (await save({ snippets: checked.snippets }, "Sauvegarde échouée")) {
      setDraft(null);
      toast({ variant: "success", title: "Snippet enregistré" });
    }
  };
  const remove = (id: string) =>
    save({ snippets: settings.snippets.filter((each) => each.id !== id) }, "Suppression échouée");
  const keys = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      commit();
    } else if (event.key === "Escape") {
      setDraft(null);
    }
  };
  return (
    <div class="section-body">
      <p class="muted section-intro">
        Dites un mot déclencheur pendant la dictée et Aurelo insère tout un texte à sa place. Par exemple « mon email » écrit
        votre adresse complète.
      </p>
      <section class="group">
        <header class="group-header with-action">
          <h2>Vos snippets</h2>
          <button type="button" class="icon-button" aria-label="Ajouter un snippet" onClick={() => setDraft({ id: null, trigger: "", expansion: "" })}>
            <Plus size={16} />
          </button>
        </header>
        <div class="card group-body">
          {draft && (
            <div class="snippet-editor" onKeyDown={keys}>
              <label>
                Quand je dis
                <input
                  class="input"
                  placeholder="mon email"
                  value={draft.trigger}
                  autoFocus
                  onInput={(event) => setDraft({ ...draft, trigger: event.currentTarget.value })}
                />
              </label>
              <label>
                Aurelo écrit
                <input
                  class="input"
                  placeholder="camille.martin@exemple.fr"
                  value={draft.expansion}
                  onInput={(event) => setDraft({ ...draft, expansion: event.currentTarget.value })}
                />
              </label>
              <p class="muted hint">
                Astuce : {"{{date}}"}, {"{{time}}"} et {"{{focusedApp}}"} sont remplacés automatiquement (la date du jour,
                l'heure, l'app active).
              </p>
              <div class="actions">
                <button type="button" class="button" onClick={() => setDraft(null)}>
                  Annuler
                </button>
                <button type="button" class="button primary" onClick={commit}>
                  Enregistrer
                </button>
              </div>
            </div>
          )}
          {settings.snippets.length === 0 && !draft ? (
            <p class="muted empty">
              Aucun snippet pour l'instant. Ajoutez-en un avec le bouton « + » : ensuite, dites son mot déclencheur pendant
              la dictée et Aurelo écrit le texte complet à sa place.
            </p>
          ) : (
            <ul class="snippet-list">
              {settings.snippets.map((snippet) => (
                <li key={snippet.id} class="snippet">
                  <div class="snippet-text">
                    <code class="chip">{snippet.trigger}</code>
                    <span class="truncate">{snippet.expansion}</span>
                  </div>
                  <div class="hover-actions">
                    <button type="button" class="button small" onClick={() => setDraft({ ...snippet })}>
                      <Pencil size={13} /> Modifier
                    </button>
                    <button type="button" class="icon-button" aria-label={`Supprimer ${snippet.trigger}`} onClick={() => remove(snippet.id)}>
                      <Trash2 size={14} />
                    </button>
                  </div>
                </li>
              ))}
            </ul>
          )}
        </div>
      </section>
    </div>
  );
}
