import type { ComponentChildren } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { closingSpring, islandSize, notchPath, openingSpring } from "./island-geometry";
import { useSpring } from "./spring";
import type { NotchMetrics } from "./useOverlay";

interface Props {
  active: boolean;
  reducedMotion: boolean;
  notch: NotchMetrics;
  badge: string | null;
  children: ComponentChildren;
}

// How long the row stays after the island closes: its fade-out (overlay.css).
const rowFadeMs = 100;

/** True while `active`, and for `lingerMs` after, so a leaving animation can play. */
function useLingering(active: boolean, lingerMs: number): boolean {
  const [lingering, setLingering] = useState(active);
  useEffect(() => {
    if (active) {
      setLingering(true);
      return;
    }
    const timer = window.setTimeout(() => setLingering(false), lingerMs);
    return () => window.clearTimeout(timer);
  }, [active, lingerMs]);
  return active || lingering;
}

/** The black island attached to the notch; not a drag handle. */
export function Island({ active, reducedMotion, notch, badge, children }: Props) {
  const row = useRef<HTMLDivElement>(null);
  const rowShown = useLingering(active, rowFadeMs);
  const [rowWidth, setRowWidth] = useState<number | null>(null);
  const [pageWidth, setPageWidth] = useState(480);

  useLayoutEffect(() => {
    setPageWidth(document.documentElement.clientWidth || 480);
    if (row.current && active) setRowWidth(row.current.scrollWidth);
  });

  const target = islandSize(notch, active, rowWidth);
  const spring = active ? openingSpring : closingSpring;
  const size = {
    width: useSpring(target.width, spring, reducedMotion),
    height: useSpring(target.height, spring, reducedMotion),
    topRadius: useSpring(target.topRadius, spring, reducedMotion),
    bottomRadius: useSpring(target.bottomRadius, spring, reducedMotion),
  };
  const content = (
    <div class={active ? "island-row open" : "island-row"} ref={row}>
      {children}
      {badge && <span class="badge-island">{badge}</span>}
    </div>
  );

  if (notch.hasNotch) {
    // The concave corners sit outside the body, so the drawn shape is wider.
    const drawnWidth = size.width + 2 * size.topRadius;
    return (
      <div class={active ? "island notch active" : "island notch"} data-testid="island">
        <svg
          class="notch-shape"
          data-drawn
          width={drawnWidth}
          height={size.height}
          style={{ left: `${(pageWidth - drawnWidth) / 2}px` }}
          aria-hidden="true"
        >
          <path d={notchPath(drawnWidth, size.height, size.topRadius, size.bottomRadius)} />
        </svg>
        <div class="island-slot" style={{ top: `${notch.height}px` }}>
          {rowShown && content}
        </div>
      </div>
    );
  }

  return (
    <div class={active ? "island floating active" : "island floating"} data-testid="island">
      <div
        class="island-body"
        data-drawn
        style={{
          top: `${notch.height + 8}px`,
          width: `${size.width}px`,
          height: `${size.height}px`,
          borderRadius: `${Math.min(size.bottomRadius, size.height / 2)}px`,
        }}
      >
        {rowShown && content}
      </div>
    </div>
  );
}
