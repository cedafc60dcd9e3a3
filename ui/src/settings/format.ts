// Numbers and dates as the settings pages write them (French conventions).
import type { AppProfile } from "../shared/types";

function oneDecimal(value: number): string {
  return value.toFixed(1).replace(".", ",");
}

/** A byte counter: "0 octet", "512 octets", "1,5 Ko", "2,0 Mo". */
export function formatBytes(bytes: number): string {
  if (bytes <= 0) return "0 octet";
  if (bytes < 1024) return `${bytes} octets`;
  if (bytes < 1024 * 1024) return `${oneDecimal(bytes / 1024)} Ko`;
  return `${oneDecimal(bytes / (1024 * 1024))} Mo`;
}

export interface HistoryEntry {
  id: string;
  text: string;
  createdAt: string;
  language?: string | null;
  durationMs?: number | null;
  appContext?: string | null;
}

/** The label of an application: its profile's, else the last part of its identifier. */
export function appLabel(appContext: string, profiles: AppProfile[] | undefined): string {
  const profile = profiles?.find((each) => each.bundleId === appContext);
  if (profile) return profile.label;
  const parts = appContext.split(".");
  return parts[parts.length - 1] || appContext;
}

const timeFormat = new Intl.DateTimeFormat("fr-FR", {
  day: "2-digit",
  month: "short",
  hour: "2-digit",
  minute: "2-digit",
});

/** "15 déc., 09:05 · fr-FR · 3,2 s · Slack" */
export function historyMeta(entry: HistoryEntry, profiles: AppProfile[] | undefined, format = timeFormat): string {
  const parts = [format.format(new Date(entry.createdAt))];
  if (entry.language) parts.push(entry.language);
  if (typeof entry.durationMs === "number") parts.push(`${oneDecimal(entry.durationMs / 1000)} s`);
  if (entry.appContext) parts.push(appLabel(entry.appContext, profiles));
  return parts.join(" · ");
}

/** "12 transcriptions · corrigez un texte, le vocabulaire s'enrichit tout seul" */
export function historyDescription(total: number): string {
  if (total === 0) return "Aucune transcription pour l'instant";
  return `${total} transcription${total > 1 ? "s" : ""} · corrigez un texte, le vocabulaire s'enrichit tout seul`;
}

const mebibyte = 1024 * 1024;

/** The download line of the model card: "12,3 / 547 Mo". */
export function downloadLine(bytesDownloaded: number, totalBytes: number, variant: string): string {
  const total = totalBytes > 0 ? totalBytes / mebibyte : variant.includes("q5") ? 547 : 1638.4;
  return `${oneDecimal(bytesDownloaded / mebibyte)} / ${Math.round(total)} Mo`;
}

export function modelSize(variant: string): string {
  return variant.includes("q5") ? "~550 Mo" : "~1,6 Go";
}
