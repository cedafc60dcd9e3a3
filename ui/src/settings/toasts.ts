// Notifications of the settings window: a stack in the bottom-right corner,
// each toast leaving after its own duration.
import { failureText } from "../shared/failure-text";

export type ToastVariant = "default" | "success" | "error" | "warning";

export interface Toast {
  id: string;
  variant: ToastVariant;
  title: string;
  description?: string;
  /** Key caps drawn under the title (a shortcut). */
  keys?: string[];
  durationMs?: number;
}

export type ToastInput = Omit<Toast, "id">;

type Listener = (toasts: Toast[]) => void;

let toasts: Toast[] = [];
const listeners = new Set<Listener>();

function publish(next: Toast[]): void {
  toasts = next;
  for (const listener of [...listeners]) listener(toasts);
}

export function dismissToast(id: string): void {
  publish(toasts.filter((each) => each.id !== id));
}

/** A random UUID v4; `crypto.randomUUID` needs a secure context, the custom page scheme may not be one. */
export function randomId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function toast(input: ToastInput): string {
  const id = randomId();
  publish([...toasts, { ...input, id }]);
  setTimeout(() => dismissToast(id), input.durationMs ?? 4000);
  return id;
}

export function subscribeToasts(listener: Listener): () => void {
  listeners.add(listener);
  listener(toasts);
  return () => listeners.delete(listener);
}

/** An error toast whose description says the failure in the user's words. */
export function failureToast(title: string, failure: unknown): void {
  toast({ variant: "error", title, description: failureText(failure) });
}
