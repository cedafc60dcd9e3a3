// The onboarding's permissions step: one row per permission, each with the
// one thing the user can do about it on this desktop.
import { Check, Info } from "lucide-preact";
import type { PermissionsGuidance, PermissionsStatus } from "../shared/types";
import { useDesktopShortcuts } from "../shared/useDesktopShortcuts";
import { afterDesktopShortcuts, permissionRows, type PermissionRowModel, type RowAction } from "./permissions";
import { texts } from "./texts";

function PermissionRow({ row, onAction }: { row: PermissionRowModel; onAction: (action: RowAction) => void }) {
  return (
    <div class="card permission-row" data-testid={`permission-${row.title}`}>
      <div>
        <strong>{row.title}</strong>
        <span class="muted">{row.text}</span>
        {row.command && <code class="permission-command">{row.command}</code>}
      </div>
      {row.granted ? (
        <span class="granted" aria-label="Autorisé">
          <Check size={18} />
        </span>
      ) : row.action.kind === "none" ? (
        <span class="limited" aria-label="Limité par le bureau">
          <Info size={18} />
        </span>
      ) : (
        <button type="button" class="button" onClick={() => onAction(row.action)}>
          {row.actionLabel}
        </button>
      )}
    </div>
  );
}

interface PermissionsProps {
  permissions: PermissionsStatus | null;
  guidance: PermissionsGuidance | null;
  onAction: (action: RowAction) => void;
  onNext: () => void;
}

export function PermissionsStep({ permissions, guidance, onAction, onNext }: PermissionsProps) {
  const shortcuts = useDesktopShortcuts();
  const rows = permissionRows(permissions, guidance).map((row) =>
    row.id === "shortcuts" && guidance && shortcuts.outcome
      ? afterDesktopShortcuts(row, guidance, shortcuts.outcome)
      : row,
  );
  const act = (action: RowAction) => (action.kind === "desktop-shortcuts" ? void shortcuts.add() : onAction(action));
  const done = permissions !== null && rows.every((row) => row.granted);
  return (
    <div class="step">
      <h1>{texts.permissionsTitle}</h1>
      <p class="lead">{texts.permissionsIntro}</p>
      <div class="permission-list">
        {rows.map((row) => (
          <PermissionRow key={row.id} row={row} onAction={act} />
        ))}
      </div>
      <button type="button" class="button primary" disabled={!done} onClick={onNext}>
        Continuer
      </button>
      {!done && (
        <button type="button" class="link-button" onClick={onNext}>
          Continuer quand même (la dictée peut ne pas fonctionner)
        </button>
      )}
    </div>
  );
}
