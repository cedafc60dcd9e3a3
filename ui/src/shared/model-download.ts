// The recognition model's download, as the onboarding and the settings show
// it, and the catalogue of variants the user can download, select and delete.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { failureText } from "./failure-text";
import { type CatalogueEntry, nextSlowStreak, slowDictationsBeforeSuggestion } from "./model-catalogue";
import type { ModelStatus } from "./types";

export interface ModelView {
  /** "unknown" until the first status arrives, then "ready" or "not-downloaded". */
  status: string;
  path: string;
  variant: string;
  downloading: boolean;
  /** The variant being downloaded, when known. */
  downloadingId: string | null;
  bytesDownloaded: number;
  totalBytes: number;
  percent: number;
  error: string | null;
  catalogue: CatalogueEntry[];
  /** Dictations came back slowly: a faster variant may be suggested (once). */
  slow: boolean;
  /** Where the loaded model runs, when one is loaded. */
  device: RecogniserDevice | null;
}

export interface RecogniserDevice {
  backend: string;
  device: string;
}

export const initialModelView: ModelView = {
  status: "unknown",
  path: "",
  variant: "",
  downloading: false,
  downloadingId: null,
  bytesDownloaded: 0,
  totalBytes: 0,
  percent: 0,
  error: null,
  catalogue: [],
  slow: false,
  device: null,
};

export type ModelAction =
  | { type: "status"; status: ModelStatus }
  | { type: "catalogue"; catalogue: CatalogueEntry[] }
  | { type: "slow"; slow: boolean }
  | { type: "device"; device: RecogniserDevice | null }
  | { type: "failed"; message: string }
  | { type: "started"; id: string | null }
  | { type: "downloaded"; status: ModelStatus }
  | { type: "progress"; bytesDownloaded: number; totalBytes: number; percent: number }
  | { type: "complete"; path: string; bytes: number };

export function modelReducer(view: ModelView, action: ModelAction): ModelView {
  switch (action.type) {
    case "status":
      return { ...view, status: action.status.status, path: action.status.path, variant: action.status.variant };
    case "catalogue":
      return { ...view, catalogue: action.catalogue };
    case "slow":
      return { ...view, slow: action.slow };
    case "device":
      return { ...view, device: action.device };
    case "failed":
      return { ...view, error: action.message, downloading: false, downloadingId: null };
    case "started":
      return { ...view, downloading: true, downloadingId: action.id, error: null, bytesDownloaded: 0, percent: 0 };
    case "downloaded":
      return {
        ...view,
        status: action.status.status,
        path: action.status.path,
        variant: action.status.variant,
        percent: 100,
        downloading: false,
        downloadingId: null,
      };
    case "progress":
      return {
        ...view,
        downloading: true,
        bytesDownloaded: action.bytesDownloaded,
        totalBytes: action.totalBytes,
        percent: action.percent,
      };
    case "complete":
      return {
        ...view,
        status: "ready",
        path: action.path,
        bytesDownloaded: action.bytes,
        totalBytes: action.bytes,
        percent: 100,
        downloading: false,
        downloadingId: null,
        error: null,
      };
  }
}

export interface ModelControls {
  model: ModelView;
  /** Downloads a variant (by id), or the selected one; can be retried after a failure. */
  download: (id?: string) => void;
  select: (id: string) => void;
  remove: (id: string) => void;
  dismissSlow: () => void;
}

/** Times stop → text ("processing" to "done") and reports two slow dictations in a row, once per page. */
function useSlowDictations(onSlow: () => void) {
  const since = useRef<number | null>(null);
  const streak = useRef(0);
  const told = useRef(false);
  useEffect(
    () =>
      listen<{ state: string }>("recording:state", ({ state }) => {
        if (state === "processing") {
          since.current = performance.now();
          return;
        }
        if (state === "done" && since.current !== null) {
          streak.current = nextSlowStreak(streak.current, performance.now() - since.current);
          if (streak.current >= slowDictationsBeforeSuggestion && !told.current) {
            told.current = true;
            onSlow();
          }
        }
        since.current = null;
      }),
    [onSlow],
  );
}

/**
 * Reads the model status and the catalogue on opening and keeps them current
 * (speed measured, download finished). Nothing is downloaded without a click:
 * the user sees each variant's size and speed here first.
 */
export function useModelDownload(): ModelControls {
  const [model, setModel] = useState(initialModelView);
  const dispatch = useCallback((action: ModelAction) => setModel((view) => modelReducer(view, action)), []);
  const fail = useCallback(
    (failure: unknown) => dispatch({ type: "failed", message: failureText(failure) }),
    [dispatch],
  );

  const refresh = useCallback(() => {
    invoke<ModelStatus>("model_status")
      .then((status) => dispatch({ type: "status", status }))
      .catch(fail);
    invoke<CatalogueEntry[]>("model_catalogue")
      .then((catalogue) => dispatch({ type: "catalogue", catalogue }))
      .catch(() => undefined);
    invoke<RecogniserDevice | null>("recogniser_device")
      .then((device) => dispatch({ type: "device", device }))
      .catch(() => undefined);
  }, [dispatch, fail]);

  const download = useCallback(
    (id?: string) => {
      dispatch({ type: "started", id: id ?? null });
      const call = id ? invoke<ModelStatus>("download_model_variant", { id }) : invoke<ModelStatus>("download_model");
      call
        .then((status) => {
          dispatch({ type: "downloaded", status });
          refresh();
        })
        .catch(fail);
    },
    [dispatch, fail, refresh],
  );

  const select = useCallback(
    (id: string) => {
      invoke<ModelStatus>("select_model", { id })
        .then(() => refresh())
        .catch(fail);
    },
    [fail, refresh],
  );

  const remove = useCallback(
    (id: string) => {
      invoke<CatalogueEntry[]>("delete_model", { id })
        .then((catalogue) => dispatch({ type: "catalogue", catalogue }))
        .catch(fail);
    },
    [dispatch, fail],
  );

  useSlowDictations(useCallback(() => dispatch({ type: "slow", slow: true }), [dispatch]));
  const dismissSlow = useCallback(() => dispatch({ type: "slow", slow: false }), [dispatch]);

  useEffect(() => {
    const stops = [
      listen<{ bytesDownloaded: number; totalBytes: number; percent: number }>("model:download:progress", (event) =>
        dispatch({ type: "progress", ...event }),
      ),
      listen<{ path: string; bytes: number }>("model:download:complete", ({ path, bytes }) =>
        dispatch({ type: "complete", path, bytes }),
      ),
      listen("model:speed:measured", refresh),
    ];
    refresh();
    return () => stops.forEach((stop) => stop());
  }, [dispatch, refresh]);

  return { model, download, select, remove, dismissSlow };
}
