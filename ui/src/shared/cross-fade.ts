import { useCallback, useEffect, useRef, useState } from "preact/hooks";

interface Views<T> {
  current: T;
  /** The view being replaced, shown for the length of the fade; undefined otherwise. */
  outgoing: T | undefined;
}

/**
 * A view that changes with a cross-fade: after `show(next)`, `outgoing` holds
 * the view that was current for `durationMs`, so both are drawn while the old
 * one fades out over the new one fading in. Both change in the same render,
 * so the old view's elements stay mounted rather than being drawn anew.
 */
export function useCrossFade<T>(initial: T, durationMs: number): Views<T> & { show: (next: T) => void } {
  const [views, setViews] = useState<Views<T>>({ current: initial, outgoing: undefined });
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const show = useCallback(
    (next: T) => {
      setViews((shown) => (shown.current === next ? shown : { current: next, outgoing: shown.current }));
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(
        () => setViews((shown) => ({ current: shown.current, outgoing: undefined })),
        durationMs,
      );
    },
    [durationMs],
  );
  return { ...views, show };
}
