import type { UsageStats } from "../shared/types";
import {
  formatNumber,
  hourMilestones,
  hoursSavedLabel,
  milestoneCaption,
  milestones,
  minutesSaved,
  wordMilestones,
} from "./figures";

interface TrackProps {
  title: string;
  valueLabel: string;
  value: number;
  steps: number[];
  unit: string;
}

function Track({ title, valueLabel, value, steps, unit }: TrackProps) {
  const { reached, next, progress } = milestones(value, steps);
  return (
    <div class="milestone">
      <div class="milestone-head">
        <strong>{title}</strong>
        <span>{valueLabel}</span>
      </div>
      <div class="track wide">
        <span class="fill" style={{ width: `${progress * 100}%` }} />
      </div>
      <div class="milestone-foot muted">
        <span>{next === null ? "Tous les jalons atteints" : `Prochain jalon : ${formatNumber(next)}${unit}`}</span>
        <span>{milestoneCaption(reached)}</span>
      </div>
      <div class="chips">
        {steps.map((step, index) => (
          <span key={step} class={index < reached ? "chip reached" : "chip"}>
            {formatNumber(step)}
            {unit}
          </span>
        ))}
      </div>
    </div>
  );
}

export function Milestones({ stats }: { stats: UsageStats }) {
  const hours = minutesSaved(stats.totalWords, stats.totalSpeakingMs) / 60;
  return (
    <section class="card insights-card">
      <header class="card-header">
        <h3>Jalons</h3>
        <span class="muted">de vrais accomplissements</span>
      </header>
      <Track
        title="Mots dictés"
        valueLabel={formatNumber(stats.totalWords)}
        value={stats.totalWords}
        steps={wordMilestones}
        unit=""
      />
      <Track title="Temps gagné" valueLabel={hoursSavedLabel(hours)} value={hours} steps={hourMilestones} unit="h" />
    </section>
  );
}
