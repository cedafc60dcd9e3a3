import { Check, RotateCcw, X } from "lucide-preact";
import { LevelMeter } from "./LevelMeter";
import type { RetryStage } from "./useOverlay";
import { livePartial, stateGroup, type ViewState } from "./view-state";

interface Props {
  view: ViewState;
  level: { current: number };
  reducedMotion: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  retry: RetryStage;
  onRetry: () => void;
}

/** The content shared by the capsule and the island. */
export function Row({ view, level, reducedMotion, onCancel, onConfirm, retry, onRetry }: Props) {
  const group = stateGroup(view.state);
  const meter = (width: number) => (
    <LevelMeter width={width} height={20} group={group} level={level} reducedMotion={reducedMotion} />
  );

  if (group === "error") {
    return (
      <div class="row">
        <button type="button" class="round-button" aria-label="Fermer" title="Fermer" onClick={onCancel}>
          <X size={14} strokeWidth={2.4} />
        </button>
        <span class="row-text error-text">{view.error || "Erreur de transcription"}</span>
        {retry === "running" && <span class="spinner processing-ring" role="status" aria-label="Nouvel essai en cours" />}
        {retry === "offered" && (
          <button type="button" class="round-button confirm" aria-label="Réessayer" title="Réessayer" onClick={onRetry}>
            <RotateCcw size={14} strokeWidth={2.4} />
          </button>
        )}
      </div>
    );
  }

  let middle;
  if (group === "listening") {
    middle = view.partial ? (
      <>
        <span class="row-text partial live">{livePartial(view.partial)}</span>
        {meter(56)}
      </>
    ) : (
      meter(104)
    );
  } else if (view.partial) {
    middle = <span class="row-text partial">{view.partial}</span>;
  } else if (group === "done" && view.final) {
    middle = <span class="row-text final">{view.final}</span>;
  } else {
    middle = meter(104);
  }

  return (
    <div class="row">
      <button type="button" class="round-button" aria-label="Annuler" title="Annuler" onClick={onCancel}>
        <X size={14} strokeWidth={2.4} />
      </button>
      {middle}
      {group === "processing" ? (
        <span class="spinner processing-ring" role="status" aria-label="Transcription en cours" />
      ) : (
        <button
          type="button"
          class={group === "done" ? "round-button confirm accent" : "round-button confirm"}
          aria-label="Valider"
          title="Valider"
          onClick={onConfirm}
        >
          <Check size={14} strokeWidth={2.6} />
        </button>
      )}
    </div>
  );
}
