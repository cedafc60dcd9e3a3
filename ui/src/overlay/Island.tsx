import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { islandSize, notchPath } from "./island-geometry";
import type { NotchMetrics } from "./useOverlay";

interface Props {
  active: boolean;
  notch: NotchMetrics;
  badge: string | null;
  children: ComponentChildren;
}

/** The black island attached to the notch; not a drag handle. */
export function Island({ active, notch, badge, children }: Props) {
  const row = useRef<HTMLDivElement>(null);
  const [rowWidth, setRowWidth] = useState<number | null>(null);
  const [pageWidth, setPageWidth] = useState(480);

  useLayoutEffect(() => {
    setPageWidth(document.documentElement.clientWidth || 480);
    if (row.current && active) setRowWidth(row.current.scrollWidth);
  });

  const size = islandSize(notch, active, rowWidth);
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
          width={drawnWidth}
          height={size.height}
          style={{ left: `${(pageWidth - drawnWidth) / 2}px` }}
          aria-hidden="true"
        >
          <path d={notchPath(drawnWidth, size.height, size.topRadius, size.bottomRadius)} />
        </svg>
        <div class="island-slot" style={{ top: `${notch.height}px` }}>
          {active && content}
        </div>
      </div>
    );
  }

  return (
    <div class={active ? "island floating active" : "island floating"} data-testid="island">
      <div
        class="island-body"
        style={{
          top: `${notch.height + 8}px`,
          width: `${size.width}px`,
          height: `${size.height}px`,
          borderRadius: `${active ? size.bottomRadius : 7}px`,
        }}
      >
        {active && content}
      </div>
    </div>
  );
}
