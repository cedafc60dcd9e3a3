// The recognition model's download, as the onboarding and the settings show it.
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { errorMessage, invoke, listen } from "../ipc";
import type { ModelStatus } from "./types";

export interface ModelView {
  status: string;
  path: string;
  variant: string;
  downloading: boolean;
  bytesDownloaded: number;
  totalBytes: number;
  percent: number;
  error: string | null;
}

export const initialModelView: ModelView = {
  status: "not-downloaded",
  path: "",
  variant: "",
  downloading: false,
  bytesDownloaded: 0,
  totalBytes: 0,
  percent: 0,
  error: null,
};

export type ModelAction =
  | { type: "status"; status: ModelStatus }
  | { type: "failed"; message: string }
  | { type: "started" }
  | { type: "downloaded"; status: ModelStatus }
  | { type: "progress"; bytesDownloaded: number; totalBytes: number; percent: number }
  | { type: "complete"; path: string; bytes: number };

export function modelReducer(view: ModelView, action: ModelAction): ModelView {
  switch (action.type) {
    case "status":
      return { ...view, status: action.status.status, path: action.status.path, variant: action.status.variant };
    case "failed":
      return { ...view, error: action.message, downloading: false };
    case "started":
      return { ...view, downloading: true, error: null };
    case "downloaded":
      return {
        ...view,
        status: action.status.status,
        path: action.status.path,
        variant: action.status.variant,
        percent: 100,
        downloading: false,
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
        error: null,
      };
  }
}

/** Reads the model status on opening and downloads a missing model once per page. */
export function useModelDownload(): { model: ModelView; download: () => void } {
  const [model, setModel] = useState(initialModelView);
  const started = useRef(false);
  const dispatch = useCallback((action: ModelAction) => setModel((view) => modelReducer(view, action)), []);

  const download = useCallback(() => {
    started.current = true;
    dispatch({ type: "started" });
    invoke<ModelStatus>("download_model")
      .then((status) => dispatch({ type: "downloaded", status }))
      .catch((failure) => dispatch({ type: "failed", message: errorMessage(failure, "Unknown error") }));
  }, [dispatch]);

  useEffect(() => {
    const stops = [
      listen<{ bytesDownloaded: number; totalBytes: number; percent: number }>("model:download:progress", (event) =>
        dispatch({ type: "progress", ...event }),
      ),
      listen<{ path: string; bytes: number }>("model:download:complete", ({ path, bytes }) =>
        dispatch({ type: "complete", path, bytes }),
      ),
    ];
    invoke<ModelStatus>("model_status")
      .then((status) => {
        dispatch({ type: "status", status });
        if (status.status === "not-downloaded" && !started.current) download();
      })
      .catch((failure) => dispatch({ type: "failed", message: errorMessage(failure, "Unknown error") }));
    return () => stops.forEach((stop) => stop());
  }, [dispatch, download]);

  return { model, download };
}
