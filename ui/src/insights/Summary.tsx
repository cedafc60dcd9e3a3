// The top of the insights: first-week challenge, rate and time tiles, this week.
import { Gauge } from "../shared/Gauge";
import type { UsageStats } from "../shared/types";
import {
  compareWeeks,
  firstWeekChallenge,
  formatChange,
  formatMinutes,
  formatNumber,
  minutesSaved,
  plural,
  wpmFigure,
} from "./figures";

export function ChallengeCard({ stats, now }: { stats: UsageStats; now: Date }) {
  const challenge = firstWeekChallenge(stats.firstDictationAt, stats.activeDaysFirstWeek, now);
  if (!challenge) return null;
  return (
    <section class="card insights-card challenge" data-testid="challenge">
      <div>
        <h3>{challenge.met ? "Réflexe installé" : "Défi des 7 premiers jours"}</h3>
        <p class="muted">
          {challenge.met
            ? "Vous avez dicté 3 jours différents cette semaine. C'est comme ça qu'un réflexe se crée."
            : `Dictez au moins ${3} jours différents cette semaine, même une phrase. C'est le seuil où le réflexe s'installe.`}
        </p>
      </div>
      <div class="challenge-dots" aria-label={`${challenge.filled} / 3`}>
        {[0, 1, 2].map((index) => (
          <span key={index} class={index < challenge.filled ? "dot filled" : "dot"} />
        ))}
      </div>
    </section>
  );
}

export function Tiles({ stats }: { stats: UsageStats }) {
  const saved = minutesSaved(stats.totalWords, stats.totalSpeakingMs);
  return (
    <div class="tiles">
      <section class="card insights-card tile">
        <h3>Mots par minute</h3>
        <Gauge size={168} fraction={Math.round(stats.averageWpm) / 200} value={wpmFigure(stats.averageWpm)} caption="votre rythme" />
      </section>
      <section class="card insights-card tile">
        <h3>Temps gagné vs frappe</h3>
        <div class="big-figure" data-testid="time-saved">
          {saved >= 1 ? `≈ ${formatMinutes(saved)}` : "–"}
        </div>
        <dl class="tile-rows">
          <div>
            <dt>{formatNumber(stats.totalWords)}</dt>
            <dd>mots dictés</dd>
          </div>
          <div>
            <dt>{formatNumber(stats.totalDictations)}</dt>
            <dd>{plural(stats.totalDictations, "dictée")}</dd>
          </div>
          <div>
            <dt>
              {stats.currentStreakDays > 0
                ? `${stats.currentStreakDays} ${plural(stats.currentStreakDays, "jour")}`
                : "à démarrer"}
            </dt>
            <dd>série en cours</dd>
          </div>
        </dl>
      </section>
    </div>
  );
}

function Change({ value }: { value: number | null }) {
  if (value === null) return null;
  return <span class={value > 0 ? "change up" : "change down"}>{formatChange(value)}</span>;
}

export function ThisWeek({ stats }: { stats: UsageStats }) {
  const week = compareWeeks(stats.daily);
  return (
    <section class="card insights-card">
      <header class="card-header">
        <h3>Cette semaine</h3>
        <span class="muted">vs la précédente</span>
      </header>
      <div class="week-figures">
        <div data-testid="week-words">
          <span class="muted">Mots dictés</span>
          <strong>{formatNumber(week.current.words)}</strong>
          <Change value={week.wordsChange} />
        </div>
        <div data-testid="week-dictations">
          <span class="muted">Dictées</span>
          <strong>{formatNumber(week.current.dictations)}</strong>
          <Change value={week.dictationsChange} />
        </div>
        <div data-testid="week-saved">
          <span class="muted">Temps gagné</span>
          <strong>{week.current.saved >= 1 ? `≈ ${formatMinutes(week.current.saved)}` : "–"}</strong>
          <Change value={week.savedChange} />
        </div>
      </div>
    </section>
  );
}
