import type { DailyStats } from "../shared/types";

/** Bar heights (percent of the strip) for the compact 14-day strip, or null when it has no words. */
export function stripHeights(daily: DailyStats[]): number[] | null {
  const max = Math.max(0, ...daily.map((day) => day.words));
  if (max === 0) return null;
  return daily.map((day) => (day.words === 0 ? 8 : Math.max(14, (day.words / max) * 100)));
}
