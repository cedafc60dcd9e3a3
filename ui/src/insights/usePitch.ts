// Follows the voice pitch carried by "audio:volume" and keeps its long-term
// mean in local storage.
import { useEffect, useRef, useState } from "preact/hooks";
import { listen } from "../ipc";
import { readPitchMemory, updateLive, updateMemory, writePitchMemory, type PitchMemory } from "./pitch";

const saveEveryMs = 400;
const liveWindowMs = 700;

function localStore(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

export interface Pitch {
  memory: PitchMemory | null;
  /** Live frequency in Hz while the voice is heard, else null. */
  live: number | null;
}

export function usePitch(): Pitch {
  const [memory, setMemory] = useState<PitchMemory | null>(() => readPitchMemory(localStore()));
  const [live, setLive] = useState<number | null>(null);
  const latest = useRef({ memory, live: null as number | null, heardAt: 0, dirty: false });

  useEffect(() => {
    const state = latest.current;
    const save = () => {
      if (!state.dirty || !state.memory) return;
      state.dirty = false;
      writePitchMemory(localStore(), state.memory);
    };
    const stop = listen<{ f0?: number | null }>("audio:volume", ({ f0 }) => {
      if (typeof f0 !== "number" || !(f0 > 0) || !Number.isFinite(f0)) return;
      state.memory = updateMemory(state.memory, f0);
      state.live = updateLive(state.live, f0);
      state.heardAt = Date.now();
      state.dirty = true;
      setMemory(state.memory);
      setLive(Math.exp(state.live));
    });
    const timer = window.setInterval(() => {
      save();
      if (Date.now() - state.heardAt > liveWindowMs) setLive(null);
    }, saveEveryMs);
    const onHidden = () => {
      if (document.visibilityState === "hidden") save();
    };
    document.addEventListener("visibilitychange", onHidden);
    return () => {
      stop();
      window.clearInterval(timer);
      document.removeEventListener("visibilitychange", onHidden);
      save();
    };
  }, []);

  return { memory, live };
}
