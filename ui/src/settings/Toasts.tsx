// The toast stack, bottom-right.
import { AlertTriangle, CheckCircle2, Info, X, XCircle } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { dismissToast, subscribeToasts, type Toast, type ToastVariant } from "./toasts";

const icons: Record<ToastVariant, typeof Info> = {
  default: Info,
  success: CheckCircle2,
  error: XCircle,
  warning: AlertTriangle,
};

export function Toasts() {
  const [toasts, setToasts] = useState<Toast[]>([]);
  useEffect(() => subscribeToasts(setToasts), []);
  return (
    <div class="toasts" role="region" aria-label="Notifications">
      {toasts.map((each) => {
        const Icon = icons[each.variant];
        return (
          <div key={each.id} class={`toast ${each.variant}`} role={each.variant === "error" ? "alert" : "status"}>
            <Icon size={18} class="toast-icon" />
            <div class="toast-text">
              <strong>{each.title}</strong>
              {each.description && <p>{each.description}</p>}
              {each.keys && (
                <p class="key-caps-inline" aria-label={each.keys.join(" ")}>
                  {each.keys.map((cap, index) => (
                    <kbd key={index}>{cap}</kbd>
                  ))}
                </p>
              )}
            </div>
            <button type="button" class="toast-close" aria-label="Fermer" onClick={() => dismissToast(each.id)}>
              <X size={14} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
