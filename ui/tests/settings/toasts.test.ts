import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { randomId, subscribeToasts, toast, type Toast } from "../../src/settings/toasts";

describe("toasts", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("stack in order and each leaves after its own duration (4000 ms by default)", () => {
    let shown: Toast[] = [];
    const stop = subscribeToasts((toasts) => (shown = toasts));
    toast({ variant: "success", title: "Snippet enregistré" });
    toast({ variant: "error", title: "Sauvegarde échouée", description: "disk full", durationMs: 1000 });
    expect(shown.map((each) => each.title)).toEqual(["Snippet enregistré", "Sauvegarde échouée"]);
    vi.advanceTimersByTime(1000);
    expect(shown.map((each) => each.title)).toEqual(["Snippet enregistré"]);
    vi.advanceTimersByTime(2999);
    expect(shown).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual([]);
    stop();
  });

  it("ids are distinct version-4 UUIDs", () => {
    const ids = new Set(Array.from({ length: 50 }, randomId));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});
