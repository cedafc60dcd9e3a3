import { useEffect } from "preact/hooks";

/** Runs `handler` each time the page becomes visible again. */
export function useOnVisible(handler: () => void): void {
  useEffect(() => {
    const onChange = () => {
      if (document.visibilityState === "visible") handler();
    };
    document.addEventListener("visibilitychange", onChange);
    return () => document.removeEventListener("visibilitychange", onChange);
  }, [handler]);
}
