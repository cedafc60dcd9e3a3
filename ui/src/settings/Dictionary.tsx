// Section "Dictionnaire": the personal vocabulary and the ready-made packs.
import { Plus, X } from "lucide-preact";
import { useRef, useState } from "preact/hooks";
import { Group } from "./controls";
import { useEditor } from "./context";
import { vocabularyPacks, type VocabularyPack } from "./packs";
import { toast } from "./toasts";
import { addTerms, addWord, correctWord, missingTerms, packAddedText, packCount, removeWord, type Vocabulary } from "./vocabulary";

/** An inline text field: Enter (or `extraCommitKey`) and leaving commit, Escape cancels. */
function InlineField({
  initial,
  placeholder,
  label,
  extraCommitKey,
  onCommit,
  onCancel,
}: {
  initial: string;
  placeholder?: string;
  label: string;
  extraCommitKey?: string;
  onCommit: (value: string) => void;
  onCancel: () => void;
}) {
  const [value, setValue] = useState(initial);
  const settled = useRef(false);
  const settle = (commit: boolean) => {
    if (settled.current) return;
    settled.current = true;
    if (commit) onCommit(value);
    else onCancel();
  };
  return (
    <input
      class="input word-input"
      aria-label={label}
      placeholder={placeholder}
      value={value}
      autoFocus
      onInput={(event) => setValue(event.currentTarget.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || (extraCommitKey && event.key === extraCommitKey)) {
          event.preventDefault();
          settle(true);
        } else if (event.key === "Escape") {
          settle(false);
        }
      }}
      onBlur={() => settle(true)}
    />
  );
}

export function Dictionary() {
  const { settings, save } = useEditor();
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<string | null>(null);
  const vocabulary: Vocabulary = {
    customVocabulary: settings.customVocabulary,
    vocabularyDenylist: settings.vocabularyDenylist,
  };
  const apply = (next: Vocabulary | null) => next && save(next, "Dictionnaire non enregistré");

  return (
    <div class="section-body">
      <Group title="Dictionnaire personnel" description="Aurelo repère tout seul les noms propres et le jargon que vous répétez, et les écrit exactement comme vous. Cliquez un mot pour corriger son orthographe, la croix pour le retirer.">
        <header class="group-header with-action">
          <h3>Votre dictionnaire</h3>
          <button type="button" class="icon-button" aria-label="Ajouter un mot" onClick={() => setAdding(true)}>
            <Plus size={16} />
          </button>
        </header>
        {settings.customVocabulary.length === 0 && !adding && (
          <p class="muted empty">
            Aucun mot pour l'instant. Dictez normalement : dès qu'un nom revient souvent, Aurelo l'ajoute ici tout seul. Vous
            pouvez aussi en ajouter à la main.
          </p>
        )}
        <ul class="words">
          {settings.customVocabulary.map((word) =>
            editing === word ? (
              <li key={word}>
                <InlineField
                  label={`Corriger ${word}`}
                  initial={word}
                  onCommit={(spelling) => {
                    setEditing(null);
                    apply(correctWord(vocabulary, word, spelling));
                  }}
                  onCancel={() => setEditing(null)}
                />
              </li>
            ) : (
              <li key={word} class="word">
                <button type="button" class="word-text" onClick={() => setEditing(word)}>
                  {word}
                </button>
                <button type="button" class="word-remove" aria-label={`Retirer ${word}`} onClick={() => apply(removeWord(vocabulary, word))}>
                  <X size={12} />
                </button>
              </li>
            ),
          )}
          {adding && (
            <li>
              <InlineField
                label="Nouveau mot"
                initial=""
                placeholder="Nouveau mot, Entrée pour ajouter"
                extraCommitKey=","
                onCommit={(word) => {
                  setAdding(false);
                  apply(addWord(vocabulary, word));
                }}
                onCancel={() => setAdding(false)}
              />
            </li>
          )}
        </ul>
      </Group>
      <section class="group">
        <header class="group-header">
          <h2>Packs de vocabulaire métier</h2>
          <p class="muted">Des lexiques prêts à l'emploi. Vos termes personnels restent prioritaires.</p>
        </header>
        <div class="packs">
          {vocabularyPacks.map((pack) => (
            <PackCard key={pack.id} pack={pack} vocabulary={vocabulary} onAdd={save} />
          ))}
        </div>
      </section>
    </div>
  );
}

function PackCard({
  pack,
  vocabulary,
  onAdd,
}: {
  pack: VocabularyPack;
  vocabulary: Vocabulary;
  onAdd: ReturnType<typeof useEditor>["save"];
}) {
  const missing = missingTerms(vocabulary, pack.terms);
  const complete = missing.length === 0;
  const add = async () => {
    if (await onAdd(addTerms(vocabulary, pack.terms), "Import du pack échoué")) {
      toast({ variant: "success", title: `Pack « ${pack.label} » ajouté`, description: packAddedText(missing.length) });
    }
  };
  return (
    <div class="card pack" data-pack={pack.id}>
      <strong>{pack.label}</strong>
      <p class="muted">{pack.description}</p>
      <div class="pack-foot">
        <span class="muted">{packCount(pack.terms.length, missing.length)}</span>
        <button type="button" class="button small" disabled={complete} onClick={add}>
          {complete ? "Ajouté" : "Ajouter"}
        </button>
      </div>
    </div>
  );
}
