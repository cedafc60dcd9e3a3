import { describe, expect, it } from "vitest";
import {
  type CatalogueEntry,
  describeVariant,
  fasterThanSelected,
  nextSlowStreak,
  sizeLabel,
  speedLabel,
} from "../src/shared/model-catalogue";

const entry = (id: string, estimatedMs: number | null, extra: Partial<CatalogueEntry> = {}): CatalogueEntry => ({
  id,
  fileName: `ggml-${id}.bin`,
  bytes: 59_707_625,
  downloaded: false,
  selected: false,
  recommended: false,
  estimatedMs,
  accuracy: "fair",
  ...extra,
});

describe("model variants as shown", () => {
  it("sizes in Mo below a thousand, else in Go with a decimal comma", () => {
    const table: [number, string][] = [
      [59_707_625, "57 Mo"],
      [573_571_072, "547 Mo"],
      [1_702_887_424, "1,6 Go"],
    ];
    for (const [bytes, label] of table) expect(sizeLabel(bytes)).toBe(label);
  });

  it("speed here: measuring, within the goal, or slow", () => {
    const table: [number | null, string][] = [
      [null, "vitesse ici : mesure en cours…"],
      [680, "≈ 0,7 s pour 10 s de parole"],
      [16_400, "≈ 16,4 s pour 10 s de parole (lent ici)"],
    ];
    for (const [ms, label] of table) expect(speedLabel(ms)).toBe(label);
    expect(describeVariant(entry("base", 680))).toBe("57 Mo · précision en français correcte · ≈ 0,7 s pour 10 s de parole");
  });

  it("suggests the most accurate variant within the goal that is faster than the selected one", () => {
    const catalogue = [
      entry("base", 700),
      entry("small", 1400),
      entry("medium", 6000),
      entry("large-v3-turbo-q5", 16_400, { selected: true }),
    ];
    expect(fasterThanSelected(catalogue)?.id).toBe("small");
    // None within the goal: the fastest.
    const slow = catalogue.map((item) => ({ ...item, estimatedMs: (item.estimatedMs as number) * 10 }));
    expect(fasterThanSelected(slow)?.id).toBe("base");
    // Already the fastest, or not measured: nothing to suggest.
    expect(fasterThanSelected([entry("base", 700, { selected: true }), entry("small", 1400)])).toBeUndefined();
    expect(fasterThanSelected([entry("base", null, { selected: true })])).toBeUndefined();
  });
});

describe("slow dictations", () => {
  it("counts stop → text above 3 s in a row; a quick one starts over", () => {
    const streak = [3500, 4000, 900, 3100].reduce((counts: number[], ms) => {
      counts.push(nextSlowStreak(counts.at(-1) ?? 0, ms));
      return counts;
    }, []);
    expect(streak).toEqual([1, 2, 0, 1]);
  });
});
