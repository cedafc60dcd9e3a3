// The list of recognition model variants with their size, accuracy and speed
// here, and what the user can do with each: use, download, delete.
import { Check, Download, Sparkles, Trash2 } from "lucide-preact";
import { type CatalogueEntry, describeVariant, variantName } from "./model-catalogue";
import "./model-variants.css";

interface VariantActions {
  busy: boolean;
  onDownload: (id: string) => void;
  onSelect?: (id: string) => void;
  onDelete?: (id: string) => void;
}

export function VariantRow({ entry, busy, onDownload, onSelect, onDelete }: { entry: CatalogueEntry } & VariantActions) {
  return (
    <li class={`variant${entry.selected && entry.downloaded ? " variant-selected" : ""}`} data-testid={`variant-${entry.id}`}>
      <div class="variant-text">
        <span class="variant-name">
          {variantName(entry.id)}
          {entry.recommended && (
            <span class="variant-badge">
              <Sparkles size={12} /> recommandé ici
            </span>
          )}
        </span>
        <span class="muted variant-meta">{describeVariant(entry)}</span>
      </div>
      <div class="variant-actions">
        {entry.downloaded && entry.selected && (
          <span class="variant-used">
            <Check size={14} /> Utilisé
          </span>
        )}
        {entry.downloaded && !entry.selected && onSelect && (
          <button type="button" class="button" disabled={busy} onClick={() => onSelect(entry.id)}>
            Utiliser
          </button>
        )}
        {entry.downloaded && !entry.selected && onDelete && (
          <button
            type="button"
            class="button"
            aria-label={`Supprimer ${variantName(entry.id)}`}
            title="Supprimer"
            disabled={busy}
            onClick={() => onDelete(entry.id)}
          >
            <Trash2 size={14} />
          </button>
        )}
        {!entry.downloaded && (
          <button type="button" class="button" disabled={busy} onClick={() => onDownload(entry.id)}>
            <Download size={14} /> Télécharger
          </button>
        )}
      </div>
    </li>
  );
}

export function VariantList({ catalogue, ...actions }: { catalogue: CatalogueEntry[] } & VariantActions) {
  return (
    <ul class="variants">
      {catalogue.map((entry) => (
        <VariantRow key={entry.id} entry={entry} {...actions} />
      ))}
    </ul>
  );
}
