// The onboarding screens.
import { Check, Download, Keyboard, Lock, Mic, MousePointerClick, Sparkles, Zap } from "lucide-preact";
import type { ComponentChildren } from "preact";
import { Mark } from "../shared/Mark";
import { useState } from "preact/hooks";
import { describeVariant, recommendedEntry, sizeLabel, variantName } from "../shared/model-catalogue";
import type { ModelControls } from "../shared/model-download";
import { VariantList } from "../shared/ModelVariants";
import type { LocalServer } from "./local-model";
import { ServerChoice } from "./ServerChoice";
import { canLeaveModel, type TrialState } from "./steps";
import { texts } from "./texts";

export function Welcome({ onNext }: { onNext: () => void }) {
  const cards: [ComponentChildren, string, string][] = [
    [<Zap size={18} />, "Dictez partout", "Maintenez un raccourci, parlez, relâchez. Le texte apparaît dans l'app active, comme tapé."],
    [<Mic size={18} />, "Transcription locale", texts.localEngine],
    [<Keyboard size={18} />, "Pensé raccourcis", "Maintien ou bascule, presets sans conflit, vocabulaire personnalisé, ponctuation auto."],
    [<Lock size={18} />, "Local d'abord", "Réglages et historique restent sur votre machine. La synchronisation est optionnelle."],
  ];
  return (
    <div class="step">
      <Mark size={48} />
      <h1>Bienvenue sur Aurelo</h1>
      <p class="lead">
        La dictée vocale qui vous suit dans toutes vos apps. Locale, rapide, invisible jusqu'à ce que vous en ayez besoin.
      </p>
      <div class="feature-grid">
        {cards.map(([icon, title, text]) => (
          <div class="card feature" key={title}>
            <span class="feature-icon">{icon}</span>
            <strong>{title}</strong>
            <span class="muted">{text}</span>
          </div>
        ))}
      </div>
      <button type="button" class="button primary" onClick={onNext}>
        Commencer
      </button>
    </div>
  );
}

export function ModelStep({ models, onNext }: { models: ModelControls; onNext: () => void }) {
  const { model, download } = models;
  const [others, setOthers] = useState(false);
  const [serverChosen, setServerChosen] = useState(false);
  const ready = model.status === "ready";
  const recommended = recommendedEntry(model.catalogue);
  const chosen = model.catalogue.find((entry) => entry.selected && entry.downloaded);
  return (
    <div class="step">
      <h1>Le moteur de dictée</h1>
      <p class="lead">{texts.modelIntro}</p>
      <div class="card model-card" data-testid="model-card">
        {ready ? (
          <div class="model-ready">
            <Check size={18} /> Moteur prêt{chosen ? ` : ${variantName(chosen.id)}` : ""}
          </div>
        ) : model.downloading ? (
          <div class="model-progress">
            <div class="model-progress-head">
              <span>Téléchargement…</span>
              <strong>{Math.round(model.percent)} %</strong>
            </div>
            <div class="progress-track">
              <span class="progress-fill" style={{ width: `${Math.max(2, model.percent)}%` }} />
            </div>
          </div>
        ) : model.status === "unknown" ? null : recommended ? (
          <div class="model-offer">
            <span class="muted">Le plus précis qui répond vite sur cette machine :</span>
            <strong>{variantName(recommended.id)}</strong>
            <span class="muted">{describeVariant(recommended)}</span>
            <button type="button" class="button" onClick={() => download(recommended.id)}>
              <Download size={16} /> {model.error ? "Réessayer" : `Télécharger ${variantName(recommended.id)}`} (
              {sizeLabel(recommended.bytes)})
            </button>
          </div>
        ) : (
          <div class="model-offer">
            <span class="spinner" />
            <span class="muted">Mesure de la vitesse de cette machine…</span>
          </div>
        )}
        {model.error && <p class="error-text">{model.error}</p>}
        {!ready && !model.downloading && model.status !== "unknown" && (
          <>
            <button type="button" class="link-button" aria-expanded={others} onClick={() => setOthers(!others)}>
              Autre modèle…
            </button>
            {others && <VariantList catalogue={model.catalogue} busy={model.downloading} onDownload={download} />}
          </>
        )}
      </div>
      {!ready && !model.downloading && <ServerChoice onChosen={setServerChosen} />}
      <button type="button" class="button primary" disabled={!canLeaveModel(model.status, serverChosen)} onClick={onNext}>
        Continuer
      </button>
    </div>
  );
}

/** The search for a model server on this machine, then its answer. */
export type LocalSearch = { state: "searching" } | { state: "found"; server: LocalServer } | { state: "none" };

interface CorrectionProps {
  search: LocalSearch;
  saving: boolean;
  failed: boolean;
  onUse: (server: LocalServer) => void;
  onNext: () => void;
}

export function CorrectionStep({ search, saving, failed, onUse, onNext }: CorrectionProps) {
  return (
    <div class="step">
      <h1>La correction IA (facultatif)</h1>
      <p class="lead">
        Un modèle de langue peut relire chaque dictée : fautes, ponctuation et tournures corrigées avant la frappe.
      </p>
      <div class="card model-card" data-testid="local-model-card">
        {search.state === "searching" && (
          <div class="model-offer">
            <span class="spinner" />
            <span class="muted">Recherche d'un modèle sur cette machine…</span>
          </div>
        )}
        {search.state === "found" && (
          <div class="model-offer local-offer">
            <strong>
              <Sparkles size={16} /> {search.server.preset.name} · {search.server.models[0]}
            </strong>
            <span class="muted">{texts.localModelFound(search.server.preset.name)}</span>
            <button type="button" class="button primary" disabled={saving} onClick={() => onUse(search.server)}>
              Utiliser {search.server.preset.name}
            </button>
          </div>
        )}
        {search.state === "none" && (
          <p class="muted local-none">
            {texts.noLocalModel} Vous pourrez choisir un service plus tard, dans les réglages de la dictée.
          </p>
        )}
        {failed && <p class="error-text">Le choix n'a pas pu être enregistré. Réessayez, ou passez pour l'instant.</p>}
      </div>
      {search.state === "none" ? (
        <button type="button" class="button primary" onClick={onNext}>
          Continuer
        </button>
      ) : (
        <button type="button" class="link-button" onClick={onNext}>
          Plus tard
        </button>
      )}
    </div>
  );
}

interface DictationProps {
  trial: TrialState;
  shortcut: string;
  /** Set when the editor could not be opened. */
  openAppFailed: boolean;
  onOpenApp: () => void;
  onFinish: () => void;
}

export function DictationStep({ trial, shortcut, openAppFailed, onOpenApp, onFinish }: DictationProps) {
  if (trial.successText !== null) {
    return (
      <div class="step">
        <h1>Et voilà. C'est ça, Aurelo.</h1>
        <div class="card dictated" data-testid="dictated">
          <span class="muted">Vous venez de dicter</span>
          <p class="dictated-text">{trial.successText}</p>
        </div>
        <p class="lead">
          Le réflexe s'installe en une semaine : essayez de dicter 3 jours différents, même une phrase. L'onglet Insights suit
          le temps que vous gagnez.
        </p>
        <button type="button" class="button primary" onClick={onFinish}>
          C'est parti
        </button>
      </div>
    );
  }
  return (
    <div class="step">
      <h1>Votre première dictée, en vrai</h1>
      <p class="lead">
        {texts.trialBefore} <kbd class="keycap">{shortcut}</kbd> et parlez. Relâchez : le texte se colle tout seul.
      </p>
      {trial.showPasteNote && <p class="card paste-note">{texts.pasteNote}</p>}
      <button type="button" class="button primary" onClick={onOpenApp}>
        <MousePointerClick size={16} /> {texts.openApp}
      </button>
      {openAppFailed && (
        <p class="error-text" role="alert">
          {texts.noApp}
        </p>
      )}
      <button type="button" class="link-button" onClick={onFinish}>
        Plus tard, ouvrir les réglages
      </button>
    </div>
  );
}
