import { useEffect, useRef, useState } from "preact/hooks";
import { languageBadge, stateGroup } from "./view-state";

const badgeMs = 1400;

/** The language badge: shown for a moment each time a dictation starts. */
export function useBadge(state: string, language: { current: string | undefined }): string | null {
  const [badge, setBadge] = useState<string | null>(null);
  const wasListening = useRef(false);
  useEffect(() => {
    const listening = stateGroup(state) === "listening";
    const entering = listening && !wasListening.current;
    wasListening.current = listening;
    if (!listening) {
      setBadge(null);
      return;
    }
    if (!entering) return;
    setBadge(languageBadge(language.current));
    const timer = window.setTimeout(() => setBadge(null), badgeMs);
    return () => window.clearTimeout(timer);
  }, [state, language]);
  return badge;
}
