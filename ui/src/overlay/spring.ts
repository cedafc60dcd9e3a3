// A critically-tuned spring for the island's size: each frame moves the value
// towards its target with the given stiffness and damping (unit mass).
import { useEffect, useRef, useState } from "preact/hooks";

export interface SpringConfig {
  stiffness: number;
  damping: number;
}

export interface SpringState {
  value: number;
  velocity: number;
}

/** One integration step of `dt` seconds. */
export function stepSpring(state: SpringState, target: number, config: SpringConfig, dt: number): SpringState {
  const force = -config.stiffness * (state.value - target) - config.damping * state.velocity;
  const velocity = state.velocity + force * dt;
  return { value: state.value + velocity * dt, velocity };
}

function settled(state: SpringState, target: number): boolean {
  return Math.abs(state.value - target) < 0.05 && Math.abs(state.velocity) < 0.05;
}

export function useSpring(target: number, config: SpringConfig, instant: boolean): number {
  const [value, setValue] = useState(target);
  const state = useRef<SpringState>({ value: target, velocity: 0 });
  useEffect(() => {
    if (instant) {
      state.current = { value: target, velocity: 0 };
      setValue(target);
      return;
    }
    let frame = 0;
    let last = performance.now();
    const tick = (now: number) => {
      // Small fixed steps keep the integration stable when frames are late.
      let elapsed = Math.min(0.1, (now - last) / 1000);
      last = now;
      while (elapsed > 0) {
        const dt = Math.min(elapsed, 1 / 240);
        state.current = stepSpring(state.current, target, config, dt);
        elapsed -= dt;
      }
      if (settled(state.current, target)) {
        state.current = { value: target, velocity: 0 };
        setValue(target);
        return;
      }
      setValue(state.current.value);
      frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [target, config, instant]);
  return value;
}
