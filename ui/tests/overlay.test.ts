import { describe, expect, it } from "vitest";
import { closingSpring, islandSize, openingSpring } from "../src/overlay/island-geometry";
import { stepSpring } from "../src/overlay/spring";
import { barHeight, barsSpan, newMeter, stepMeter } from "../src/overlay/meter";
import { partOfBox, type DrawnPart } from "../src/overlay/drawn-parts";
import { presentationOf, notchOrDefaults } from "../src/overlay/useOverlay";
import {
  initialView,
  languageBadge,
  livePartial,
  onCurrentState,
  onFinal,
  onRecordingState,
  setError,
  setPartial,
  stateGroup,
  type ViewState,
} from "../src/overlay/view-state";

describe("overlay view state", () => {
  it("groups command-mode states with their dictation twins", () => {
    const table: [string, string][] = [
      ["idle", "idle"],
      ["listening", "listening"],
      ["command-listening", "listening"],
      ["processing", "processing"],
      ["command-processing", "processing"],
      ["done", "done"],
      ["command-done", "done"],
      ["error", "error"],
      ["command-error", "error"],
      ["something-else", "idle"],
    ];
    for (const [state, group] of table) expect(stateGroup(state), state).toBe(group);
  });

  it("ignores a final text while listening and appends it with one space afterwards", () => {
    let view: ViewState = onRecordingState(initialView, "listening", 1000);
    view = setPartial(view, "bonjour à");
    expect(onFinal(view, "ignoré")).toBe(view);

    view = onRecordingState(view, "processing", 2000);
    view = onFinal(view, "Bonjour");
    view = onFinal(view, "à tous.");
    expect(view.final).toBe("Bonjour à tous.");
    expect(view.partial).toBe("");
  });

  it("starts a new dictation from a clean view", () => {
    let view: ViewState = { partial: "reste", final: "ancien", state: "done", error: "oups", startedAt: 5 };
    view = onRecordingState(view, "command-listening", 9000);
    expect(view).toEqual({ partial: "", final: "", state: "command-listening", error: null, startedAt: null });
    view = onRecordingState(view, "listening", 9500);
    expect(view.startedAt).toBe(9500);
    // A repeated listening state starts the view over.
    expect(onRecordingState({ ...view, partial: "x" }, "listening", 9999).startedAt).toBe(9999);
    expect(onRecordingState(view, "idle", 10_000)).toEqual(initialView);
  });

  it("keeps the start time when the state moves on, and resets on an idle current state", () => {
    const listening = onRecordingState(initialView, "listening", 100);
    expect(onRecordingState(listening, "processing", 200).startedAt).toBe(100);
    expect(onCurrentState({ ...listening, final: "texte" }, "idle", 300)).toEqual(initialView);
    expect(onCurrentState(initialView, "done", 300).state).toBe("done");
  });

  it("turns an error message into the error state and back", () => {
    expect(setError(initialView, "micro absent")).toMatchObject({ state: "error", error: "micro absent" });
    expect(setError({ ...initialView, state: "error" }, null).state).toBe("idle");
  });

  it("shows at most the last 24 characters of a live partial", () => {
    const exactly25 = "abcdefghijklmnopqrstuvwxy";
    expect(livePartial(exactly25)).toBe(exactly25);
    expect(livePartial(`${exactly25}z`)).toBe("…cdefghijklmnopqrstuvwxyz");
    // Counted in characters, not UTF-16 units.
    expect(livePartial("é".repeat(25))).toBe("é".repeat(25));
  });

  it("names the language badge", () => {
    const table: [string | undefined, string | null][] = [
      ["fr-FR", "FR"],
      ["pt-BR", "PT"],
      ["en", "EN"],
      ["auto", null],
      ["", null],
      [undefined, null],
    ];
    for (const [language, badge] of table) expect(languageBadge(language), String(language)).toBe(badge);
  });
});

describe("overlay presentation", () => {
  it("uses the island only under the notch", () => {
    expect(presentationOf({ overlayPosition: "notch" })).toBe("island");
    for (const position of ["bottom-center", "bottom-right", "top-center", "custom", ""]) {
      expect(presentationOf({ overlayPosition: position })).toBe("classic");
    }
  });

  it("fills missing notch metrics with defaults", () => {
    expect(notchOrDefaults(null)).toEqual({ hasNotch: true, width: 185, height: 32 });
    expect(notchOrDefaults({ hasNotch: false, width: 200, height: 27 })).toEqual({ hasNotch: false, width: 200, height: 27 });
  });

  it("sizes the island", () => {
    const linux = { hasNotch: false, width: 200, height: 27 };
    const mac = { hasNotch: true, width: 185, height: 32 };
    expect(islandSize(linux, false, null)).toMatchObject({ width: 90, height: 14 });
    expect(islandSize(mac, false, null)).toMatchObject({ width: 189, height: 32, topRadius: 6, bottomRadius: 14 });
    expect(islandSize(mac, true, null)).toMatchObject({ width: 256, height: 70, topRadius: 18, bottomRadius: 16 });
    expect(islandSize(mac, true, 100)).toMatchObject({ width: 217 });
    expect(islandSize(mac, true, 900)).toMatchObject({ width: 430 });
  });
});

describe("level meter", () => {
  it("spans 114.5 px", () => {
    expect(barsSpan).toBeCloseTo(114.5);
  });

  it("follows the level frame by frame", () => {
    // One frame while listening at rms 0.2: c = 0.05, n = 0.6, m = 1.
    const meter = newMeter();
    const bars = [...stepMeter(meter, 0.2, "listening", true)];
    const expected = (a: number) => {
      const w = (a / 25) * 2 - 1;
      const envelope = 0.34 + 0.66 * (1 - w * w);
      const wobble = 0.07 * Math.sin(1 * 0.09 + a * 1.7);
      const target = Math.max(0.18 + wobble, envelope * 0.6 + wobble * 0.5);
      return 0.18 + (target - 0.18) * 0.22;
    };
    const table = [0, 1, 12, 13, 25];
    for (const a of table) expect(bars[a], `bar ${a}`).toBeCloseTo(expected(a), 10);
    expect(meter.smoothed).toBeCloseTo(0.05);
    expect(meter.frame).toBe(1);
  });

  it("breathes while processing and rests at the floor otherwise", () => {
    const processing = newMeter();
    const value = stepMeter(processing, 0.5, "processing", true)[7];
    expect(value).toBeCloseTo(0.18 + (0.18 + 0.1 * (0.5 + 0.5 * Math.sin(0.06)) - 0.18) * 0.22, 10);

    for (const group of ["idle", "done", "error", "processing"] as const) {
      const still = stepMeter(newMeter(), 0.9, group, false);
      expect(new Set(still), group).toEqual(new Set([0.18]));
    }
  });

  it("follows the level without wobble under reduced motion", () => {
    const meter = newMeter();
    const bars = stepMeter(meter, 0.4, "listening", false);
    // c = 0.1, n = 1: the middle bar reaches the full envelope at once.
    expect(bars[12]).toBeCloseTo(0.34 + 0.66 * (1 - (12 / 25 * 2 - 1) ** 2));
    expect(bars[0]).toBeCloseTo(0.34);
  });

  it("never draws a bar under 2 px", () => {
    expect(barHeight(20, 0)).toBe(2);
    expect(barHeight(20, 0.5)).toBe(10);
  });
});

describe("island spring", () => {
  it("opens with a small overshoot and settles on both springs", () => {
    for (const [config, overshoots] of [
      [openingSpring, true],
      [closingSpring, false],
    ] as const) {
      let state = { value: 90, velocity: 0 };
      let highest = state.value;
      for (let step = 0; step < 2 * 240; step += 1) {
        state = stepSpring(state, 256, config, 1 / 240);
        highest = Math.max(highest, state.value);
      }
      expect(state.value).toBeCloseTo(256, 1);
      expect(highest > 256.5).toBe(overshoots);
    }
  });
});

describe("overlay drawn parts", () => {
  it("covers each box with whole pixels and keeps its corners within the box", () => {
    const table: [string, Parameters<typeof partOfBox>, DrawnPart][] = [
      ["resting pill", [{ left: 214, top: 203, right: 266, bottom: 212 }, 999], { x: 214, y: 203, width: 52, height: 9, radius: 4 }],
      ["fractional box rounded outwards", [{ left: 10.4, top: 5.6, right: 20.2, bottom: 30.1 }, 3.4], { x: 10, y: 5, width: 11, height: 26, radius: 3 }],
      ["square corners", [{ left: 0, top: 0, right: 90, bottom: 14 }, 0], { x: 0, y: 0, width: 90, height: 14, radius: 0 }],
      ["unreadable radius", [{ left: 0, top: 0, right: 8, bottom: 8 }, Number.NaN], { x: 0, y: 0, width: 8, height: 8, radius: 0 }],
    ];
    for (const [name, args, expected] of table) expect(partOfBox(...args), name).toEqual(expected);
  });
});
