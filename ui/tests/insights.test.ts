import { describe, expect, it } from "vitest";
import {
  appLabel,
  compareWeeks,
  firstWeekChallenge,
  formatChange,
  formatMinutes,
  formatNumber,
  hourMilestones,
  hoursSavedLabel,
  initialActivityDay,
  milestoneCaption,
  milestones,
  minutesSaved,
  relativeChange,
  wordMilestones,
  wpmFigure,
} from "../src/insights/figures";
import { noteName, readPitchMemory, scalePosition, updateLive, updateMemory, voiceType } from "../src/insights/pitch";
import { gaugeDiameter } from "../src/shared/gauge-geometry";
import type { DailyStats } from "../src/shared/types";
import { stripHeights } from "../src/tray/strip";

const day = (words: number, dictations = 0, speakingMs = 0, date = "2026-01-01"): DailyStats => ({
  date,
  words,
  dictations,
  speakingMs,
});

describe("time saved", () => {
  it("values typing at 40 words per minute", () => {
    expect(minutesSaved(400, 10 * 60000)).toBe(0);
    expect(minutesSaved(4000, 20 * 60000)).toBe(80);
    expect(minutesSaved(10, 60000)).toBe(0);
  });

  it("formats minutes and hours", () => {
    const table: [number, string][] = [
      [0, "0 min"],
      [59.4, "59 min"],
      [59.6, "1 h"],
      [80, "1 h 20 min"],
      [120, "2 h"],
    ];
    for (const [minutes, text] of table) expect(formatMinutes(minutes), String(minutes)).toBe(text);
  });
});

describe("figures", () => {
  it("groups numbers the French way", () => {
    expect(formatNumber(1234567).replace(/\s/g, " ")).toBe("1 234 567");
  });

  it("computes relative changes", () => {
    expect(relativeChange(150, 100)).toBe(50);
    expect(relativeChange(50, 0)).toBeNull();
    expect(relativeChange(1, 3)).toBe(-67);
    expect(formatChange(12)).toBe("+12 %");
    expect(formatChange(-5)).toBe("-5 %");
  });

  it("shows a dash for a zero rate", () => {
    expect(wpmFigure(0)).toBe("–");
    expect(wpmFigure(0.4)).toBe("–");
    expect(wpmFigure(131.6)).toBe("132");
  });

  it("compares this week with the previous one under the thresholds", () => {
    const previous49 = [day(49, 3, 0), ...Array(6).fill(day(0))];
    const current = [day(100, 6, 0), ...Array(6).fill(day(0))];
    const week = compareWeeks([...previous49, ...current]);
    expect(week.current.words).toBe(100);
    expect(week.wordsChange).toBeNull();
    expect(week.dictationsChange).toBe(100);

    const previous50 = [day(50, 2, 0), ...Array(6).fill(day(0))];
    const second = compareWeeks([...previous50, ...current]);
    expect(second.wordsChange).toBe(100);
    expect(second.dictationsChange).toBeNull();
    // Both weeks saved at least a minute: 100 words = 2.5 min, 50 words = 1.25 min.
    expect(second.savedChange).toBe(100);

    const flat = compareWeeks([...current, ...current]);
    expect(flat.wordsChange).toBeNull();
  });

  it("shows the first-week challenge only while it matters", () => {
    const now = new Date(2026, 5, 20, 9, 0);
    const daysAgo = (days: number) => {
      const date = new Date(2026, 5, 20 - days);
      return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
    };
    expect(firstWeekChallenge(null, 3, now)).toBeNull();
    expect(firstWeekChallenge(daysAgo(10), 2, now)).toBeNull();
    expect(firstWeekChallenge(daysAgo(10), 3, now)).toEqual({ met: true, filled: 3 });
    expect(firstWeekChallenge(daysAgo(2), 1, now)).toEqual({ met: false, filled: 1 });
    expect(firstWeekChallenge(daysAgo(6), 2, now)).toEqual({ met: false, filled: 2 });
    // Fourteen whole days after noon of the first day: hidden; at 9 h on day 14, 13 whole days have passed.
    expect(firstWeekChallenge(daysAgo(14), 5, now)).toEqual({ met: true, filled: 3 });
    expect(firstWeekChallenge(daysAgo(15), 5, now)).toBeNull();
  });

  it("measures the way to the next milestone", () => {
    expect(milestones(0, wordMilestones)).toEqual({ reached: 0, next: 10000, progress: 0.02 });
    expect(milestones(30000, wordMilestones)).toEqual({ reached: 1, next: 50000, progress: 0.5 });
    expect(milestones(2_000_000, wordMilestones)).toMatchObject({ reached: 6, next: null });
    expect(milestones(1.5, hourMilestones)).toEqual({ reached: 1, next: 5, progress: 0.125 });
    expect(milestoneCaption(1)).toBe("1 jalon atteint");
    expect(milestoneCaption(2)).toBe("2 jalons atteints");
    expect(hoursSavedLabel(0.9)).toBe("moins d'une heure");
    expect(hoursSavedLabel(3.7)).toBe("≈ 3 h");
  });

  it("labels applications from the profiles, else from the identifier", () => {
    const profiles = [{ bundleId: "com.apple.mail", label: "Mail" }];
    expect(appLabel("com.apple.mail", profiles)).toBe("Mail");
    expect(appLabel("org.gnome.TextEditor", profiles)).toBe("TextEditor");
    expect(appLabel("firefox", undefined)).toBe("firefox");
  });

  it("opens the busiest weekday, today when it ties", () => {
    const activity = Array.from({ length: 7 }, () => Array(8).fill(0));
    activity[1][3] = 4;
    activity[4][5] = 4;
    expect(initialActivityDay(activity, 6)).toBe(1);
    expect(initialActivityDay(activity, 4)).toBe(4);
    expect(initialActivityDay(Array.from({ length: 7 }, () => Array(8).fill(0)), 3)).toBe(3);
  });
});

describe("voice pitch", () => {
  it("names notes and voice types", () => {
    expect(noteName(440)).toBe("La4");
    expect(noteName(261.6)).toBe("Do4");
    expect(noteName(110)).toBe("La2");
    const table: [number, string][] = [
      [65, "Basse"],
      [109.9, "Basse"],
      [110, "Baryton"],
      [147, "Ténor"],
      [200, "Alto"],
      [262, "Mezzo"],
      [349, "Soprano"],
      [40, "Soprano"],
      [1200, "Soprano"],
    ];
    for (const [frequency, type] of table) expect(voiceType(frequency), String(frequency)).toBe(type);
  });

  it("keeps a running mean in the log domain", () => {
    let memory = updateMemory(null, 100);
    expect(memory).toEqual({ logMean: Math.log(100), count: 1 });
    memory = updateMemory(memory, 400);
    expect(Math.exp(memory.logMean)).toBeCloseTo(200);
    expect(updateMemory({ logMean: Math.log(200), count: 50000 }, 200).count).toBe(50000);
    expect(updateLive(null, 150)).toBeCloseTo(Math.log(150));
    expect(updateLive(Math.log(100), 200)).toBeCloseTo(Math.log(100) + 0.35 * Math.log(2));
  });

  it("reads only a usable memory from storage", () => {
    const store = (value: string | null) => ({ getItem: () => value });
    expect(readPitchMemory(store(JSON.stringify({ logMean: 5, count: 12 })))).toEqual({ logMean: 5, count: 12 });
    for (const bad of ["{", JSON.stringify({ logMean: null, count: 3 }), JSON.stringify({ logMean: 5, count: 0 }), null]) {
      expect(readPitchMemory(store(bad)), String(bad)).toBeNull();
    }
    expect(
      readPitchMemory({
        getItem: () => {
          throw new Error("denied");
        },
      }),
    ).toBeNull();
  });

  it("places frequencies on the logarithmic scale", () => {
    expect(scalePosition(65)).toBe(0);
    expect(scalePosition(1000)).toBe(1);
    expect(scalePosition(20)).toBe(0);
    expect(scalePosition(Math.sqrt(65 * 1000))).toBeCloseTo(0.5);
  });
});

describe("gauge and tray strip", () => {
  it("shrinks the gauge in narrow containers", () => {
    expect(gaugeDiameter(132, null)).toBe(132);
    expect(gaugeDiameter(132, 300)).toBe(132);
    expect(gaugeDiameter(168, 100)).toBe(120);
    expect(gaugeDiameter(168, 160)).toBe(120);
    expect(gaugeDiameter(400, 350)).toBe(140);
  });

  it("scales the strip bars and hides an empty strip", () => {
    expect(stripHeights([day(0), day(0)])).toBeNull();
    expect(stripHeights([day(0), day(5), day(100), day(50)])).toEqual([8, 14, 100, 50]);
  });
});
