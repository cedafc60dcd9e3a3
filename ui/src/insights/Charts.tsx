// The 14-day chart, usage per application, busiest periods and repeated words.
import { useState } from "preact/hooks";
import type { AppProfile, DailyStats, UsageStats } from "../shared/types";
import { appLabel, formatNumber, initialActivityDay, mondayIndex, plural } from "./figures";

const chartWidth = 560;
const chartHeight = 132;
const baseline = 20;
const topMargin = 18;

const dayLabel = new Intl.DateTimeFormat("fr-FR", { weekday: "long", day: "numeric", month: "long" });

function parseDate(text: string): Date {
  const [year, month, day] = text.split("-").map(Number);
  return new Date(year, (month || 1) - 1, day || 1);
}

/** One day of the chart in words, shown on hover or keyboard focus and read out. */
function dayDetail(day: DailyStats): string {
  return `${dayLabel.format(parseDate(day.date))} · ${formatNumber(day.words)} mots · ${day.dictations} ${plural(day.dictations, "dictée")}`;
}

export function DailyChart({ stats }: { stats: UsageStats }) {
  const [hovered, setHovered] = useState<number | null>(null);
  const days = stats.daily;
  const max = Math.max(0, ...days.map((day) => day.words));
  const slot = chartWidth / Math.max(1, days.length);
  const barWidth = Math.min(26, slot - 8);
  const available = chartHeight - baseline - topMargin;
  const highest = max > 0 ? days.findIndex((day) => day.words === max) : -1;
  const hoveredDay = hovered === null ? null : days[hovered];
  return (
    <section class="card insights-card">
      <header class="card-header">
        <h3>14 derniers jours</h3>
        {hoveredDay && (
          <span class="muted" data-testid="chart-hover">
            {dayDetail(hoveredDay)}
          </span>
        )}
      </header>
      <svg class="daily-chart" viewBox={`0 0 ${chartWidth} ${chartHeight}`} role="group" aria-label="Mots par jour">
        {days.map((day, index) => {
          const height = day.words === 0 ? 3 : Math.max(4, (day.words / max) * available);
          const x = index * slot + (slot - barWidth) / 2;
          const y = chartHeight - baseline - height;
          const last = index === days.length - 1;
          const labelled = (index % 2 === 0 || last) && day.date;
          const valueShown = day.words > 0 && (index === highest || last || index === hovered);
          return (
            <g
              key={day.date}
              class="chart-day"
              tabIndex={0}
              role="img"
              aria-label={dayDetail(day)}
              onMouseEnter={() => setHovered(index)}
              onMouseLeave={() => setHovered(null)}
              onFocus={() => setHovered(index)}
              onBlur={() => setHovered(null)}
            >
              <rect x={index * slot} y={0} width={slot} height={chartHeight} fill="transparent" />
              <rect
                x={x}
                y={y}
                width={barWidth}
                height={height}
                rx={3}
                class={day.words === 0 ? "bar-empty" : index === hovered ? "bar hovered" : "bar"}
              />
              {valueShown && (
                <text x={x + barWidth / 2} y={y - 5} class="bar-value" text-anchor="middle">
                  {formatNumber(day.words)}
                </text>
              )}
              {labelled && (
                <text x={x + barWidth / 2} y={chartHeight - 5} class="bar-label" text-anchor="middle">
                  {parseDate(day.date).getDate()}
                </text>
              )}
            </g>
          );
        })}
      </svg>
    </section>
  );
}

export function AppUsage({ stats, profiles }: { stats: UsageStats; profiles: AppProfile[] | undefined }) {
  if (stats.topApps.length === 0) return null;
  const total = stats.topApps.reduce((sum, app) => sum + app.dictations, 0);
  return (
    <section class="card insights-card">
      <header class="card-header">
        <h3>Usage par app</h3>
        <span class="muted">{stats.topApps.length}</span>
      </header>
      <ul class="bars-list">
        {stats.topApps.map((app) => {
          const share = total > 0 ? app.dictations / total : 0;
          const percent = Math.round(share * 100);
          const inside = percent >= 18;
          return (
            <li key={app.appContext} class="app-row">
              <span class="app-name">{appLabel(app.appContext, profiles)}</span>
              <span class="track">
                <span class="fill" style={{ width: `${Math.max(4, percent)}%` }}>
                  {inside && <span class="inside">{percent} %</span>}
                </span>
                {!inside && <span class="beside">{percent} %</span>}
              </span>
              <span class="muted count">
                {app.dictations} {plural(app.dictations, "dictée")}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}

const weekdays = ["Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"];
const slots = ["0h", "3h", "6h", "9h", "12h", "15h", "18h", "21h"];

export function Activity({ stats, now }: { stats: UsageStats; now: Date }) {
  const [day, setDay] = useState(() => initialActivityDay(stats.activity, mondayIndex(now)));
  const row = stats.activity[day] ?? [];
  const busiest = Math.max(0, ...row);
  return (
    <section class="card insights-card">
      <header class="card-header">
        <h3>Périodes les plus actives</h3>
        <span class="muted">quand vous dictez</span>
      </header>
      <div class="weekday-buttons" role="tablist">
        {weekdays.map((name, index) => {
          const active = (stats.activity[index] ?? []).some((count) => count > 0);
          return (
            <button
              type="button"
              key={name}
              role="tab"
              aria-selected={index === day}
              class={index === day ? "weekday selected" : "weekday"}
              onClick={() => setDay(index)}
            >
              {name}
              <span class={active ? "activity-dot on" : "activity-dot"} />
            </button>
          );
        })}
      </div>
      {busiest === 0 ? (
        <p class="muted empty-day">Aucune dictée ce jour-là pour l'instant.</p>
      ) : (
        <ul class="bars-list">
          {slots.map((label, index) => {
            const count = row[index] ?? 0;
            return (
              <li key={label} class="slot-row">
                <span class="muted slot-label">{label}</span>
                <span class="track">
                  {count > 0 && <span class="fill" style={{ width: `${Math.max(4, (count / busiest) * 100)}%` }} />}
                </span>
                <span class="count">{count > 0 ? count : "·"}</span>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

export function TopWords({ stats }: { stats: UsageStats }) {
  if (stats.topWords.length === 0) return null;
  const max = Math.max(1, ...stats.topWords.map((word) => word.count));
  return (
    <section class="card insights-card">
      <header class="card-header">
        <h3>Mots les plus répétés</h3>
        <span class="muted">Vos tics de langage</span>
      </header>
      <ul class="bars-list">
        {stats.topWords.map((word) => (
          <li key={word.word} class="word-row">
            <span class="word">{word.word}</span>
            <span class="track">
              <span class="fill" style={{ width: `${Math.max(6, (word.count / max) * 100)}%` }} />
            </span>
            <span class="count">×{word.count}</span>
          </li>
        ))}
      </ul>
    </section>
  );
}
