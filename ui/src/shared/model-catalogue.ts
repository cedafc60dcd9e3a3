// The recognition model variants as the model card and the onboarding show
// them: name, size, accuracy in French and speed on this machine.

export interface CatalogueEntry {
  id: string;
  fileName: string;
  bytes: number;
  downloaded: boolean;
  selected: boolean;
  recommended: boolean;
  /** Stop → text for 10 s of speech here; null until measured. */
  estimatedMs: number | null;
  accuracy: "fair" | "good" | "very-good" | "excellent";
}

/** Stop → text for 10 s of speech that the recommendation keeps. */
export const speedGoalMs = 1500;

const names: Record<string, string> = {
  base: "Base",
  small: "Small",
  medium: "Medium",
  "large-v3-turbo-q5": "Turbo compressé",
  "large-v3-turbo": "Turbo complet",
};

const accuracies: Record<CatalogueEntry["accuracy"], string> = {
  fair: "correcte",
  good: "bonne",
  "very-good": "très bonne",
  excellent: "excellente",
};

export function variantName(id: string): string {
  return names[id] ?? id;
}

export function accuracyLabel(accuracy: CatalogueEntry["accuracy"]): string {
  return `précision en français ${accuracies[accuracy] ?? accuracy}`;
}

const decimal = (value: number) => value.toFixed(1).replace(".", ",");

/** "57 Mo", "1,6 Go". */
export function sizeLabel(bytes: number): string {
  const mebibytes = bytes / (1024 * 1024);
  return mebibytes >= 1000 ? `${decimal(mebibytes / 1024)} Go` : `${Math.round(mebibytes)} Mo`;
}

/** "≈ 0,7 s pour 10 s de parole", or that the speed is being measured. */
export function speedLabel(estimatedMs: number | null): string {
  if (estimatedMs === null) return "vitesse ici : mesure en cours…";
  const seconds = `≈ ${decimal(estimatedMs / 1000)} s pour 10 s de parole`;
  return estimatedMs > speedGoalMs ? `${seconds} (lent ici)` : seconds;
}

export function describeVariant(entry: CatalogueEntry): string {
  return `${sizeLabel(entry.bytes)} · ${accuracyLabel(entry.accuracy)} · ${speedLabel(entry.estimatedMs)}`;
}

export function recommendedEntry(catalogue: CatalogueEntry[]): CatalogueEntry | undefined {
  return catalogue.find((entry) => entry.recommended);
}

/** The fastest variant that is faster than the selected one, if any. */
export function fasterThanSelected(catalogue: CatalogueEntry[]): CatalogueEntry | undefined {
  const selected = catalogue.find((entry) => entry.selected);
  if (!selected || selected.estimatedMs === null) return undefined;
  const faster = catalogue.filter(
    (entry) => entry.estimatedMs !== null && entry.estimatedMs < (selected.estimatedMs as number),
  );
  faster.sort((a, b) => (b.estimatedMs as number) - (a.estimatedMs as number));
  return faster.find((entry) => (entry.estimatedMs as number) <= speedGoalMs) ?? faster[faster.length - 1];
}

/** A stop → text above this is slow enough to suggest a faster variant. */
export const slowStopToTextMs = 3000;
/** Slow dictations in a row before the suggestion. */
export const slowDictationsBeforeSuggestion = 2;

/** Consecutive slow dictations once another one took `stopToTextMs`. */
export function nextSlowStreak(streak: number, stopToTextMs: number): number {
  return stopToTextMs > slowStopToTextMs ? streak + 1 : 0;
}

/** "le processeur (CPU)" or the graphics card that recognises. */
export function deviceLabel(device: { backend: string; device: string } | null): string {
  if (!device || device.backend === "cpu") return "le processeur (CPU)";
  return `la carte graphique ${device.device}`;
}
