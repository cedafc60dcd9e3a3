// The level meter's arithmetic, one call per display frame.
import type { StateGroup } from "./view-state";

export const barCount = 26;
export const barWidth = 2;
export const barGap = 2.5;
export const barsSpan = barCount * barWidth + (barCount - 1) * barGap;
const floor = 0.18;

export interface MeterState {
  smoothed: number;
  frame: number;
  bars: number[];
}

export function newMeter(): MeterState {
  return { smoothed: 0, frame: 0, bars: new Array<number>(barCount).fill(floor) };
}

/** Advances the meter by one frame given the latest rms; returns the bar values (0..1). */
export function stepMeter(meter: MeterState, rms: number, group: StateGroup, animating: boolean): number[] {
  meter.smoothed += (rms - meter.smoothed) * 0.25;
  const level = group === "listening" ? Math.min(1, meter.smoothed * 12) : 0;
  meter.frame += 1;
  const m = meter.frame;
  for (let a = 0; a < barCount; a += 1) {
    const w = (a / (barCount - 1)) * 2 - 1;
    const envelope = 0.34 + 0.66 * (1 - w * w);
    let target = floor;
    if (group === "listening") {
      const wobble = animating ? 0.07 * Math.sin(m * 0.09 + a * 1.7) : 0;
      target = Math.max(floor + wobble, envelope * level + wobble * 0.5);
    } else if (group === "processing" && animating) {
      target = floor + 0.1 * (0.5 + 0.5 * Math.sin(m * 0.06));
    }
    const stored = meter.bars[a];
    meter.bars[a] = animating ? stored + (target - stored) * 0.22 : target;
  }
  return meter.bars;
}

export function barHeight(meterHeight: number, value: number): number {
  return Math.max(2, meterHeight * value);
}
