// The settings store shared by every section of the window.
import { createContext, type ComponentChildren } from "preact";
import { useContext, useEffect, useMemo, useState } from "preact/hooks";
import { listen } from "../ipc";
import { applyTheme } from "../shared/theme";
import type { Settings } from "./record";
import { SettingsStore, type SettingsState } from "./store";
import { failureToast } from "./toasts";

interface SettingsContext {
  store: SettingsStore;
  state: SettingsState;
}

const Context = createContext<SettingsContext | null>(null);

export function SettingsProvider({ children }: { children: ComponentChildren }) {
  const store = useMemo(() => new SettingsStore(), []);
  const [state, setState] = useState(store.current);
  useEffect(() => {
    const stop = store.subscribe(setState);
    const stopEvent = listen<Settings>("settings:updated", (record) => store.receive(record));
    store.load();
    return () => {
      stop();
      stopEvent();
    };
  }, [store]);
  useEffect(() => {
    if (state.settings) applyTheme(state.settings.theme as Settings["theme"]);
  }, [state.settings?.theme]);
  return <Context.Provider value={{ store, state }}>{children}</Context.Provider>;
}

export interface Editor {
  settings: Settings;
  /** Saves the record with `change`; on failure shows an error toast titled `failureTitle`. */
  save: (change: Partial<Settings>, failureTitle: string) => Promise<boolean>;
}

export function useSettingsState(): SettingsState {
  const context = useContext(Context);
  if (!context) throw new Error("settings sections need a SettingsProvider");
  return context.state;
}

/** Loads the record again (after a failed first load). */
export function useSettingsReload(): () => void {
  const context = useContext(Context);
  if (!context) throw new Error("settings sections need a SettingsProvider");
  return () => void context.store.load();
}

/** The loaded record and its save function; only for sections drawn once it is loaded. */
export function useEditor(): Editor {
  const context = useContext(Context);
  if (!context?.state.settings) throw new Error("settings sections need a loaded record");
  const { store } = context;
  const settings = context.state.settings as Settings;
  const save = async (change: Partial<Settings>, failureTitle: string) => {
    const current = (store.current.settings ?? settings) as Settings;
    try {
      await store.update({ ...current, ...change });
      return true;
    } catch (failure) {
      failureToast(failureTitle, failure);
      return false;
    }
  };
  return { settings, save };
}
