/** Gauge diameter: the requested size, smaller when the container is narrow. */
export function gaugeDiameter(requested: number, containerWidth: number | null): number {
  if (containerWidth === null || containerWidth >= requested) return requested;
  return Math.min(requested, Math.max(120, Math.round(containerWidth * 0.4)));
}
