// What the back end says about the correction's model, asked again whenever
// the settings change (from this window or another) and after a key change.
import { useCallback, useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import type { LlmStatus } from "./llm-provider";

// The last answer, so that a section opened again shows it at once rather than
// the fallback of an unknown status while the question is asked again.
let lastStatus: LlmStatus | null = null;

export function useLlmStatus(): { status: LlmStatus | null; refresh: () => void } {
  const [status, setStatus] = useState<LlmStatus | null>(lastStatus);
  const refresh = useCallback(() => {
    invoke<LlmStatus>("llm_status")
      // A back end without the command: the rows fall back to what the settings alone say.
      .catch(() => null)
      .then((answer) => {
        lastStatus = answer;
        setStatus(answer);
      });
  }, []);
  useEffect(() => {
    refresh();
    return listen("settings:updated", refresh);
  }, [refresh]);
  return { status, refresh };
}
