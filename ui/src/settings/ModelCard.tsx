// "Modèle de dictée": the download of the recognition model, until it is ready.
import type { ModelView } from "../shared/model-download";
import { downloadLine, modelSize } from "./format";

export function ModelCard({ model }: { model: ModelView }) {
  if (model.status === "ready") return null;
  return (
    <section class="group">
      <header class="group-header">
        <h2>Modèle de dictée</h2>
      </header>
      <div class="card group-body model-card" data-testid="model-card">
        {model.error ? (
          <>
            <strong>Téléchargement du modèle échoué</strong>
            <p class="muted">Vérifiez votre connexion. Le téléchargement reprendra à la prochaine ouverture.</p>
            <p class="error-text">{model.error}</p>
          </>
        ) : (
          <>
            <div class="model-title">
              {model.downloading && <span class="spinner" />}
              <strong>{model.bytesDownloaded > 0 ? "Téléchargement du modèle…" : "Préparation du modèle…"}</strong>
              <span class="model-percent">{Math.round(model.percent)} %</span>
            </div>
            <p class="muted">
              Le moteur de dictée local s'installe ({modelSize(model.variant)}, une seule fois). Aurelo tournera ensuite
              100 % hors ligne.
            </p>
            <div class="progress">
              <div class="progress-fill" style={{ width: `${Math.max(1, Math.min(100, model.percent))}%` }} />
            </div>
            <p class="muted model-bytes">{downloadLine(model.bytesDownloaded, model.totalBytes, model.variant)}</p>
          </>
        )}
      </div>
    </section>
  );
}
