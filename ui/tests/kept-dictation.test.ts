import { describe, expect, it } from "vitest";
import { keptDescription, retryOutcome } from "../src/shared/kept-dictation";
import { afterRetry, initialView, setError } from "../src/overlay/view-state";

describe("kept dictation", () => {
  it("says the kept audio's length in whole seconds, at least one", () => {
    const table: [number, string][] = [
      [0, "1 s"],
      [400, "1 s"],
      [2000, "2 s"],
      [12_600, "13 s"],
    ];
    for (const [durationMs, seconds] of table) {
      expect(keptDescription(durationMs)).toBe(
        `Une dictée de ${seconds} n'a pas pu être transcrite. Son audio est gardé sur cet ordinateur.`,
      );
    }
  });

  it("says the retry's text, or that nothing was recognised", () => {
    expect(retryOutcome({ text: " Bonjour à tous " })).toBe("Dictée transcrite : « Bonjour à tous »");
    expect(retryOutcome({ text: "  " })).toBe("Dictée réessayée : aucun texte reconnu.");
  });

  it("turns the overlay's error into a finished dictation with the retried text", () => {
    const failed = setError(initialView, "Serveur de reconnaissance injoignable : délai dépassé");
    const retried = afterRetry({ ...failed, partial: "bonj" }, " Bonjour ", 5);
    expect(retried).toMatchObject({ state: "done", final: "Bonjour", partial: "", error: null });
  });

  it("leaves an overlay that moved on as it is when the retry answers", () => {
    const dismissed = initialView;
    const listening = { ...initialView, state: "listening", startedAt: 1 };
    for (const view of [dismissed, listening]) expect(afterRetry(view, "Bonjour", 5)).toBe(view);
  });
});
