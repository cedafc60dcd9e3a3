// Keeps the overlay's view in step with the back end: events, the current
// state on load and when visible again, the settings and the notch metrics.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { failureText } from "../shared/failure-text";
import { useOnVisible } from "../shared/hooks";
import { readKeptDictation, type RetryAnswer } from "../shared/kept-dictation";
import { applyTheme, type ThemeChoice } from "../shared/theme";
import type { VoiceSettings } from "../shared/types";
import {
  afterRetry,
  initialView,
  onCurrentState,
  onFinal,
  onRecordingState,
  setPartial,
  stateGroup,
  type ViewState,
} from "./view-state";

export type Presentation = "classic" | "island";
/** The overlay's retry of a kept dictation: not offered, offered, under way. */
export type RetryStage = "none" | "offered" | "running";

export interface NotchMetrics {
  hasNotch: boolean;
  width: number;
  height: number;
}

const defaultNotch: NotchMetrics = { hasNotch: true, width: 185, height: 32 };
const heartbeatMs = 4000;
const ignore = () => undefined;

export function notchOrDefaults(answer: Partial<NotchMetrics> | null | undefined): NotchMetrics {
  return {
    hasNotch: typeof answer?.hasNotch === "boolean" ? answer.hasNotch : defaultNotch.hasNotch,
    width: typeof answer?.width === "number" ? answer.width : defaultNotch.width,
    height: typeof answer?.height === "number" ? answer.height : defaultNotch.height,
  };
}

export function presentationOf(settings: Pick<VoiceSettings, "overlayPosition">): Presentation {
  return settings.overlayPosition === "notch" ? "island" : "classic";
}

export function useOverlay() {
  const [view, setView] = useState<ViewState>(initialView);
  const [presentation, setPresentation] = useState<Presentation | null>(null);
  const [notch, setNotch] = useState<NotchMetrics>(defaultNotch);
  const [error, setErrorMessage] = useState<string | null>(null);
  const [retry, setRetry] = useState<RetryStage>("none");
  const level = useRef({ current: 0 }).current;
  const language = useRef<string | undefined>(undefined);

  const readSettings = useCallback(async () => {
    try {
      const settings = await invoke<VoiceSettings>("get_settings");
      language.current = settings.language;
      applyTheme(settings.theme as ThemeChoice | undefined);
      const next = presentationOf(settings);
      setPresentation(next);
      if (next === "island") setNotch(notchOrDefaults(await invoke<NotchMetrics | null>("overlay_notch_metrics")));
    } catch {
      // Unreadable settings leave the presentation as it was (undecided at first).
    }
  }, []);

  const synchronise = useCallback(() => {
    invoke<string>("overlay_current_state")
      .then((state) => {
        if (state === "idle") setErrorMessage(null);
        setView((view) => onCurrentState(view, state, Date.now()));
      })
      .catch(ignore);
    void readSettings();
  }, [readSettings]);

  useEffect(() => {
    const stops = [
      listen<{ text: string }>("transcription:partial", ({ text }) => setView((view) => setPartial(view, text))),
      listen<{ text: string }>("transcription:final", ({ text }) => setView((view) => onFinal(view, text))),
      listen<{ rms?: number }>("audio:volume", ({ rms }) => {
        if (typeof rms === "number") level.current = rms;
      }),
      listen<{ state: string }>("recording:state", ({ state }) => {
        const fresh = state === "idle" || stateGroup(state) === "listening";
        if (fresh) setErrorMessage(null);
        setView((view) => {
          if (stateGroup(state) === "listening" && stateGroup(view.state) !== "listening") level.current = 0;
          return onRecordingState(view, state, Date.now());
        });
      }),
      listen<{ code: string; message: string }>("app:error", (failure) => setErrorMessage(failureText(failure))),
      listen("settings:updated", () => void readSettings()),
    ];
    synchronise();
    const heartbeat = window.setInterval(() => invoke("overlay_current_state").catch(ignore), heartbeatMs);
    return () => {
      stops.forEach((stop) => stop());
      window.clearInterval(heartbeat);
    };
  }, [synchronise, readSettings, level]);

  useOnVisible(synchronise);

  // A failed dictation whose audio was kept can be recognised again from here.
  const failed = stateGroup(view.state) === "error";
  useEffect(() => {
    if (!failed) {
      setRetry("none");
      return;
    }
    void readKeptDictation().then((kept) => setRetry((stage) => (stage === "none" && kept.kept ? "offered" : stage)));
  }, [failed]);
  const retryDictation = useCallback(() => {
    setRetry("running");
    invoke<RetryAnswer>("retry_dictation")
      .then((answer) => {
        // Cleared already if the overlay moved on meanwhile.
        setErrorMessage(null);
        setView((view) => afterRetry(view, answer.text, Date.now()));
      })
      .catch((failure) => {
        setRetry("offered");
        setErrorMessage(failureText(failure));
      });
  }, []);

  const cancel = useCallback(() => invoke("overlay_cancel").catch(ignore), []);
  const confirm = useCallback(() => invoke("overlay_confirm").catch(ignore), []);

  return {
    view: { ...view, error: error ?? view.error },
    presentation,
    notch,
    level,
    language,
    cancel,
    confirm,
    retry,
    retryDictation,
  };
}
