// The figures the insights and the tray panel derive from the statistics.
import type { DailyStats } from "../shared/types";

/** Typing is valued at 40 words per minute. */
export function minutesSaved(words: number, speakingMs: number): number {
  return Math.max(0, words / 40 - speakingMs / 60000);
}

export function formatMinutes(minutes: number): string {
  const rounded = Math.round(minutes);
  if (rounded < 60) return `${rounded} min`;
  const hours = Math.floor(rounded / 60);
  const rest = rounded % 60;
  return rest > 0 ? `${hours} h ${rest} min` : `${hours} h`;
}

const frenchNumbers = new Intl.NumberFormat("fr-FR");

export function formatNumber(value: number): string {
  return frenchNumbers.format(value);
}

/** Percentage change, or null when there is nothing to compare with. */
export function relativeChange(current: number, previous: number): number | null {
  if (previous <= 0) return null;
  return Math.round(((current - previous) / previous) * 100);
}

export function plural(count: number, word: string): string {
  return count > 1 ? `${word}s` : word;
}

export function wpmFigure(averageWpm: number): string {
  const rounded = Math.round(averageWpm);
  return rounded === 0 ? "–" : String(rounded);
}

export interface WeekTotals {
  words: number;
  dictations: number;
  saved: number;
}

function totals(days: DailyStats[]): WeekTotals {
  const words = days.reduce((sum, day) => sum + day.words, 0);
  const dictations = days.reduce((sum, day) => sum + day.dictations, 0);
  const speakingMs = days.reduce((sum, day) => sum + day.speakingMs, 0);
  return { words, dictations, saved: minutesSaved(words, speakingMs) };
}

export interface WeekComparison {
  current: WeekTotals;
  previous: WeekTotals;
  wordsChange: number | null;
  dictationsChange: number | null;
  savedChange: number | null;
}

/** This week (the last 7 days of `daily`) against the 7 before. */
export function compareWeeks(daily: DailyStats[]): WeekComparison {
  const previous = totals(daily.slice(0, 7));
  const current = totals(daily.slice(7, 14));
  const shown = (change: number | null) => (change === 0 ? null : change);
  return {
    current,
    previous,
    wordsChange: previous.words >= 50 ? shown(relativeChange(current.words, previous.words)) : null,
    dictationsChange:
      previous.dictations >= 3 ? shown(relativeChange(current.dictations, previous.dictations)) : null,
    savedChange:
      previous.saved >= 1 && current.saved >= 1 ? shown(relativeChange(current.saved, previous.saved)) : null,
  };
}

export function formatChange(change: number): string {
  return `${change > 0 ? "+" : ""}${change} %`;
}

const dayMs = 86_400_000;

export interface Challenge {
  met: boolean;
  filled: number;
}

/** The first-week challenge card, or null when it is not shown. */
export function firstWeekChallenge(
  firstDictationAt: string | null,
  activeDaysFirstWeek: number,
  now: Date,
): Challenge | null {
  if (!firstDictationAt) return null;
  const [year, month, day] = firstDictationAt.split("-").map(Number);
  if (!year || !month || !day) return null;
  const noon = new Date(year, month - 1, day, 12);
  const days = Math.floor((now.getTime() - noon.getTime()) / dayMs);
  const met = activeDaysFirstWeek >= 3;
  if (days >= 14 || (days >= 7 && !met)) return null;
  return { met, filled: Math.min(activeDaysFirstWeek, 3) };
}

export interface Milestones {
  reached: number;
  next: number | null;
  progress: number;
}

export const wordMilestones = [10000, 50000, 100000, 250000, 500000, 1000000];
export const hourMilestones = [1, 5, 10, 25, 50, 100];

export function milestones(value: number, steps: number[]): Milestones {
  const reached = steps.filter((step) => value >= step).length;
  const last = reached > 0 ? steps[reached - 1] : 0;
  const next = reached < steps.length ? steps[reached] : null;
  const progress = next === null ? 1 : Math.max(0.02, (value - last) / (next - last));
  return { reached, next, progress };
}

export function milestoneCaption(reached: number): string {
  return `${reached} ${plural(reached, "jalon")} ${plural(reached, "atteint")}`;
}

export function hoursSavedLabel(hours: number): string {
  return hours >= 1 ? `≈ ${Math.floor(hours)} h` : "moins d'une heure";
}

/** The label of an application: its profile's label, else the identifier's last part. */
export function appLabel(appContext: string, profiles: { bundleId: string; label: string }[] | undefined): string {
  const profile = profiles?.find((each) => each.bundleId === appContext);
  if (profile) return profile.label;
  const parts = appContext.split(".");
  return parts[parts.length - 1] || appContext;
}

/** The weekday initially shown: the busiest one, today when today shares the maximum. */
export function initialActivityDay(activity: number[][], today: number): number {
  const sums = activity.map((row) => row.reduce((sum, count) => sum + count, 0));
  const busiest = Math.max(0, ...sums);
  if (sums[today] === busiest) return today;
  return Math.max(0, sums.indexOf(busiest));
}

/** Monday = 0 … Sunday = 6. */
export function mondayIndex(date: Date): number {
  return (date.getDay() + 6) % 7;
}
