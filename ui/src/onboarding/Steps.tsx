// The four onboarding screens.
import { Check, Download, Keyboard, Lock, Mic, MousePointerClick, Zap } from "lucide-preact";
import type { ComponentChildren } from "preact";
import { Mark } from "../shared/Mark";
import type { ModelView } from "../shared/model-download";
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

export function ModelStep({ model, onDownload, onNext }: { model: ModelView; onDownload: () => void; onNext: () => void }) {
  const ready = model.status === "ready";
  return (
    <div class="step">
      <h1>Le moteur de dictée</h1>
      <p class="lead">{texts.modelIntro}</p>
      <div class="card model-card" data-testid="model-card">
        {ready ? (
          <div class="model-ready">
            <Check size={18} /> Moteur prêt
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
        ) : (
          <button type="button" class="button" onClick={onDownload}>
            <Download size={16} /> Télécharger le moteur (~550 Mo)
          </button>
        )}
        {model.error && <p class="error-text">{model.error}</p>}
      </div>
      <button type="button" class="button primary" disabled={!canLeaveModel(model.status)} onClick={onNext}>
        Continuer
      </button>
    </div>
  );
}

interface DictationProps {
  trial: TrialState;
  shortcut: string;
  onOpenApp: () => void;
  onFinish: () => void;
}

export function DictationStep({ trial, shortcut, onOpenApp, onFinish }: DictationProps) {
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
      <button type="button" class="link-button" onClick={onFinish}>
        Plus tard, ouvrir les réglages
      </button>
    </div>
  );
}
