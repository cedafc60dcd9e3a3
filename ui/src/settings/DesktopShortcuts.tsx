// Where the session keeps the app from catching its shortcut in every window
// (Wayland): the commands to bind in the desktop's own settings, and on GNOME
// the offer to bind them there for the user.
import { useEffect, useState } from "preact/hooks";
import { invoke } from "../ipc";
import {
  acceleratorLabel,
  addedText,
  desktopSettingsPlace,
  gnomeBindings,
  type GnomeBindings,
  inputGroupAwaitsLogin,
  inputGroupSteps,
  reloginText,
  shortcutsNeedTheDesktop,
} from "../shared/desktop-shortcuts";
import type { PermissionsGuidance } from "../shared/types";
import { useDesktopShortcuts } from "../shared/useDesktopShortcuts";
import { Group, Row } from "./controls";
import { toast } from "./toasts";

const copiedForMs = 1600;

function usePermissionsGuidance(): PermissionsGuidance | null {
  const [guidance, setGuidance] = useState<PermissionsGuidance | null>(null);
  useEffect(() => {
    // Without guidance the section keeps to the app's own shortcut.
    invoke<PermissionsGuidance>("permissions_guidance").then(setGuidance, () => setGuidance(null));
  }, []);
  return guidance;
}

function CopyCommand({ command }: { command: string }) {
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(command);
      setCopied(true);
      setTimeout(() => setCopied(false), copiedForMs);
    } catch {
      toast({ variant: "error", title: "Copie impossible", description: "Sélectionnez la commande pour la copier." });
    }
  };
  return (
    <button type="button" class="button" onClick={copy}>
      {copied ? "Copiée" : "Copier la commande"}
    </button>
  );
}

function GnomeOffer({ bindings }: { bindings: GnomeBindings }) {
  const shortcuts = useDesktopShortcuts();
  const outcome = shortcuts.outcome;
  const note =
    outcome === null
      ? undefined
      : "added" in outcome
        ? addedText(outcome.added)
        : `GNOME n'a pas pu l'ajouter (${outcome.error}).`;
  return (
    <Row
      label="Ajouter à GNOME"
      description={
        `${acceleratorLabel(bindings.toggleBinding)} pour la dictée, ` +
        `${acceleratorLabel(bindings.commandToggleBinding)} pour le mode commande, ` +
        "dans les raccourcis personnalisés de GNOME."
      }
      note={note && <span data-testid="desktop-shortcuts-outcome">{note}</span>}
    >
      <button type="button" class="button" onClick={() => void shortcuts.add(bindings)}>
        Ajouter le raccourci à GNOME
      </button>
    </Row>
  );
}

export function DesktopShortcuts({ recordShortcut, commandShortcut }: { recordShortcut: string; commandShortcut: string }) {
  const guidance = usePermissionsGuidance();
  if (!shortcutsNeedTheDesktop(guidance)) return null;
  const bindings = gnomeBindings(recordShortcut, commandShortcut);
  const description = inputGroupAwaitsLogin(guidance)
    ? reloginText
    : "Ce bureau ne laisse pas Aurelo capter son raccourci dans toutes les apps. " +
      `Liez ces commandes à des touches dans ${desktopSettingsPlace(guidance)} : une pression démarre, une autre arrête. ` +
      `Pour maintenir une touche, rejoignez plutôt le groupe input (${inputGroupSteps}).`;
  return (
    <Group title="Dans toutes les apps" description={description}>
      <Row label="Dictée" note={<code class="chip">{guidance.toggleCommand}</code>}>
        <CopyCommand command={guidance.toggleCommand} />
      </Row>
      <Row label="Mode commande" note={<code class="chip">{guidance.commandToggleCommand}</code>}>
        <CopyCommand command={guidance.commandToggleCommand} />
      </Row>
      {guidance.desktopShortcuts === "gnome" && (
        // Other keys are another offer: what GNOME said of the earlier ones no longer holds.
        <GnomeOffer key={`${bindings.toggleBinding} ${bindings.commandToggleBinding}`} bindings={bindings} />
      )}
    </Group>
  );
}
