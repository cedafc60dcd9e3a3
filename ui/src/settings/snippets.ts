// Saving a snippet from the editor: trimmed fields, unique triggers.
import type { Snippet } from "./record";

export type SnippetCheck =
  | { ok: true; snippets: Snippet[] }
  | { ok: false; title: string; description?: string };

/** The list after saving the draft (`id` null for a new snippet). */
export function saveSnippet(
  snippets: Snippet[],
  draft: { id: string | null; trigger: string; expansion: string },
  newId: () => string,
): SnippetCheck {
  const trigger = draft.trigger.trim();
  const expansion = draft.expansion.trim();
  if (!trigger || !expansion) return { ok: false, title: "Mot déclencheur et texte requis" };
  const clash = snippets.some(
    (each) => each.id !== draft.id && each.trigger.toLocaleLowerCase() === trigger.toLocaleLowerCase(),
  );
  if (clash) {
    return {
      ok: false,
      title: "Ce déclencheur existe déjà",
      description: "Modifiez l'entrée existante plutôt que d'en créer une nouvelle.",
    };
  }
  if (draft.id === null) return { ok: true, snippets: [...snippets, { id: newId(), trigger, expansion }] };
  const id = draft.id;
  return { ok: true, snippets: snippets.map((each) => (each.id === id ? { id, trigger, expansion } : each)) };
}
