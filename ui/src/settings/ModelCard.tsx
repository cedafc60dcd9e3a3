// "Modèle de dictée": the variants with their size, accuracy and speed here,
// the download under way, a failed download's retry, and the switch to
// another variant.
import type { ModelControls } from "../shared/model-download";
import {
  deviceLabel,
  fasterThanSelected,
  recommendedEntry,
  speedLabel,
  variantName,
} from "../shared/model-catalogue";
import { VariantList } from "../shared/ModelVariants";
import { downloadLine } from "./format";

export function ModelCard({ models }: { models: ModelControls }) {
  const { model, download, select, remove } = models;
  if (model.status === "unknown") return null;
  const recommended = recommendedEntry(model.catalogue);
  return (
    <section class="group">
      <header class="group-header">
        <h2>Modèle de dictée</h2>
      </header>
      <div class="card group-body model-card" data-testid="model-card">
        {model.error && !model.downloading && (
          <>
            <strong>Téléchargement du modèle échoué</strong>
            <p class="muted">Vérifiez votre connexion, puis réessayez.</p>
            <p class="error-text">{model.error}</p>
            <button type="button" class="button" onClick={() => download(model.downloadingId ?? recommended?.id)}>
              Réessayer
            </button>
          </>
        )}
        {model.downloading && <Progress models={models} />}
        {model.slow && !model.downloading && <FasterSuggestion models={models} />}
        {model.status !== "ready" && !model.downloading && !model.error && (
          <p class="muted">
            Choisissez le moteur de dictée local à installer (une seule fois). Aurelo tournera ensuite 100 % hors ligne.
          </p>
        )}
        <VariantList
          catalogue={model.catalogue}
          busy={model.downloading}
          onDownload={download}
          onSelect={select}
          onDelete={remove}
        />
        {model.device && <p class="muted model-bytes">Reconnaissance sur {deviceLabel(model.device)}.</p>}
      </div>
    </section>
  );
}

function Progress({ models: { model } }: { models: ModelControls }) {
  const name = model.downloadingId ? `de ${variantName(model.downloadingId)}` : "du modèle";
  return (
    <>
      <div class="model-title">
        <span class="spinner" />
        <strong>{model.bytesDownloaded > 0 ? `Téléchargement ${name}…` : "Préparation du téléchargement…"}</strong>
        <span class="model-percent">{Math.round(model.percent)} %</span>
      </div>
      <div class="progress">
        <div class="progress-fill" style={{ width: `${Math.max(1, Math.min(100, model.percent))}%` }} />
      </div>
      <p class="muted model-bytes">{downloadLine(model.bytesDownloaded, model.totalBytes, model.variant)}</p>
    </>
  );
}

function FasterSuggestion({ models: { model, download, select, dismissSlow } }: { models: ModelControls }) {
  const faster = fasterThanSelected(model.catalogue);
  if (!faster) return null;
  const name = variantName(faster.id);
  const take = () => {
    dismissSlow();
    if (faster.downloaded) select(faster.id);
    else download(faster.id);
  };
  return (
    <div class="model-suggestion" role="status">
      <p>
        Vos dernières dictées ont mis plus de 3 s à revenir. {name} serait plus rapide ici ({speedLabel(faster.estimatedMs)}).
      </p>
      <button type="button" class="button primary" onClick={take}>
        Passer à {name}
      </button>
      <button type="button" class="button" onClick={dismissSlow}>
        Garder ce modèle
      </button>
    </div>
  );
}
