import type { ComponentChildren } from "preact";
import { useEffect, useState } from "preact/hooks";
import { startWindowDrag } from "../shared/drag";

interface Props {
  active: boolean;
  badge: string | null;
  children: ComponentChildren;
}

const leaveMs = 180;

/** The capsule stays drawn this long after the dictation ends, to play its exit. */
function useLeaving(active: boolean): boolean {
  const [leaving, setLeaving] = useState(false);
  const [wasActive, setWasActive] = useState(active);
  if (wasActive !== active) {
    setWasActive(active);
    setLeaving(!active);
  }
  useEffect(() => {
    if (!leaving) return;
    const timer = window.setTimeout(() => setLeaving(false), leaveMs);
    return () => window.clearTimeout(timer);
  }, [leaving]);
  return leaving;
}

/** The floating capsule; it doubles as the window's drag handle. */
export function Classic({ active, badge, children }: Props) {
  const drag = startWindowDrag("overlay");
  const leaving = useLeaving(active);
  return (
    <div class="classic">
      {badge && <span class="badge-pill" data-drawn>{badge}</span>}
      {active || leaving ? (
        <div class={leaving ? "capsule leaving" : "capsule"} onMouseDown={drag} data-testid={leaving ? undefined : "capsule"} data-drawn>
          {children}
        </div>
      ) : (
        <div class="resting-pill" onMouseDown={drag} data-testid="resting-pill" data-drawn />
      )}
    </div>
  );
}
