import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { gaugeDiameter } from "./gauge-geometry";

interface Props {
  size: number;
  /** 0..1 of the arc. */
  fraction: number;
  value: string;
  caption: string;
}

/** A half-circle gauge. */
export function Gauge({ size, fraction, value, caption }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [containerWidth, setContainerWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const element = box.current?.parentElement;
    if (!element) return;
    const measure = () => setContainerWidth(element.clientWidth || null);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  // Drawn empty first so the arc fills up when the figures arrive.
  const [shown, setShown] = useState(0);
  useEffect(() => setShown(fraction), [fraction]);
  const diameter = gaugeDiameter(size, containerWidth);
  const stroke = Math.round(diameter * 0.078);
  const radius = (diameter - stroke) / 2;
  const centre = diameter / 2;
  const arc = `M ${stroke / 2} ${centre} A ${radius} ${radius} 0 0 1 ${diameter - stroke / 2} ${centre}`;
  const length = Math.PI * radius;
  const filled = Math.min(1, Math.max(0, shown));
  return (
    <div class="gauge" ref={box} style={{ width: `${diameter}px` }}>
      <svg width={diameter} height={centre + stroke / 2} aria-hidden="true">
        <path d={arc} class="gauge-track" stroke-width={stroke} fill="none" stroke-linecap="round" />
        <path
          d={arc}
          class="gauge-fill"
          stroke-width={stroke}
          fill="none"
          stroke-linecap="round"
          stroke-dasharray={`${length}`}
          stroke-dashoffset={`${length * (1 - filled)}`}
        />
      </svg>
      <div class="gauge-value" style={{ fontSize: `${Math.round(diameter * 0.2)}px` }}>
        {value}
      </div>
      <div class="gauge-caption">{caption}</div>
    </div>
  );
}
