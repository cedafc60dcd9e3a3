// What the back end says about the correction's model, asked again whenever
// the settings change (from this window or another) and after a key change.
import { useCallback, useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import type { LlmStatus } from "./llm-provider";

export function useLlmStatus(): { status: LlmStatus | null; refresh: () => void } {
  const [status, setStatus] = useState<LlmStatus | null>(null);
  const refresh = useCallback(() => {
    invoke<LlmStatus>("llm_status")
      .then(setStatus)
      // A back end without the command: the rows fall back to what the settings alone say.
      .catch(() => setStatus(null));
  }, []);
  useEffect(() => {
    refresh();
    return listen("settings:updated", refresh);
  }, [refresh]);
  return { status, refresh };
}
