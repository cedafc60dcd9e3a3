import { invoke, windowLabel } from "../ipc";

/**
 * Pointer-down handler that lets the user move a frameless window. Clicks on
 * buttons and links keep their own meaning.
 */
export function startWindowDrag(label: string) {
  return (event: MouseEvent) => {
    if (event.button !== 0) return;
    const target = event.target as Element | null;
    if (target?.closest("button, a, input, select, textarea, [data-no-drag]")) return;
    invoke("window_start_drag", { label: windowLabel(label) }).catch(() => undefined);
  };
}
