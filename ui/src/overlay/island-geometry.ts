// Sizes of the island that grows out of the screen notch (or, without one,
// floats just below the top edge).
import type { NotchMetrics } from "./useOverlay";

export const rowHeight = 38;
export const maxWidth = 430;
const notchAllowance = 4;
const unmeasuredRowWidth = 220;

export const openingSpring = { stiffness: 224, damping: 24 };
export const closingSpring = { stiffness: 195, damping: 28 };

export interface IslandSize {
  width: number;
  height: number;
  topRadius: number;
  bottomRadius: number;
}

export function islandSize(notch: NotchMetrics, active: boolean, rowWidth: number | null): IslandSize {
  const p = notch.width + notchAllowance;
  const f = notch.height;
  if (!active) {
    return { width: notch.hasNotch ? p : 90, height: notch.hasNotch ? f : 14, topRadius: 6, bottomRadius: 14 };
  }
  const measured = rowWidth ?? unmeasuredRowWidth;
  return {
    width: Math.min(maxWidth, Math.max(p + 28, measured + 36)),
    height: f + rowHeight,
    topRadius: 18,
    bottomRadius: 16,
  };
}

/** The notch shape: concave top corners of radius v, rounded bottom corners of radius h. */
export function notchPath(width: number, height: number, v: number, h: number): string {
  return [
    `M0 0`,
    `Q${v} 0 ${v} ${v}`,
    `L${v} ${height - h}`,
    `Q${v} ${height} ${v + h} ${height}`,
    `L${width - v - h} ${height}`,
    `Q${width - v} ${height} ${width - v} ${height - h}`,
    `L${width - v} ${v}`,
    `Q${width - v} 0 ${width} 0`,
    `Z`,
  ].join(" ");
}
