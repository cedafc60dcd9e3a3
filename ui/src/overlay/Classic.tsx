import type { ComponentChildren } from "preact";
import { startWindowDrag } from "../shared/drag";

interface Props {
  active: boolean;
  badge: string | null;
  children: ComponentChildren;
}

/** The floating capsule; it doubles as the window's drag handle. */
export function Classic({ active, badge, children }: Props) {
  const drag = startWindowDrag("overlay");
  return (
    <div class="classic">
      {badge && <span class="badge-pill">{badge}</span>}
      {active ? (
        <div class="capsule" onMouseDown={drag} data-testid="capsule">
          {children}
        </div>
      ) : (
        <div class="resting-pill" onMouseDown={drag} data-testid="resting-pill" />
      )}
    </div>
  );
}
