import { useCallback, useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import type { UsageStats } from "./types";

/** `history_stats`, reloaded after each dictation; a failure keeps the previous figures. */
export function useStats(): { stats: UsageStats | null; reload: () => void } {
  const [stats, setStats] = useState<UsageStats | null>(null);
  const reload = useCallback(() => {
    invoke<UsageStats>("history_stats")
      .then(setStats)
      .catch(() => undefined);
  }, []);
  useEffect(() => {
    reload();
    return listen("transcription:final", reload);
  }, [reload]);
  return { stats, reload };
}
