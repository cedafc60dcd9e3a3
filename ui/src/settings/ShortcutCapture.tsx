// Capturing a new dictation shortcut: the current one is unregistered so it
// does not fire, the last key-down is remembered, the first key-up commits.
import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../ipc";
import { capturedShortcut, keyCaps, rememberRightAlt } from "./shortcut";

function storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

export function ShortcutCapture({ current, onCommit }: { current: string; onCommit: (shortcut: string) => void }) {
  const [capturing, setCapturing] = useState(false);
  const [pending, setPending] = useState<string | null>(null);
  const held = useRef(new Set<string>());
  const remembered = useRef<string | null>(null);

  useEffect(() => {
    if (!capturing) return;
    const down = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      held.current.add(event.code);
      if (event.code === "AltRight") rememberRightAlt(storage(), event.key);
      remembered.current = capturedShortcut(held.current, event.code);
      setPending(remembered.current);
    };
    const up = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      const shortcut = remembered.current;
      if (!shortcut) return;
      finish();
      onCommit(shortcut);
    };
    window.addEventListener("keydown", down, true);
    window.addEventListener("keyup", up, true);
    return () => {
      window.removeEventListener("keydown", down, true);
      window.removeEventListener("keyup", up, true);
    };
  }, [capturing]);

  const finish = () => {
    held.current.clear();
    remembered.current = null;
    setPending(null);
    setCapturing(false);
  };
  const start = () => {
    invoke("unregister_recording_shortcut").catch(() => undefined);
    setCapturing(true);
  };
  const cancel = () => {
    finish();
    invoke("register_recording_shortcut", { shortcut: current }).catch(() => undefined);
  };

  if (!capturing) {
    return (
      <button type="button" class="button" onClick={start}>
        Changer
      </button>
    );
  }
  return (
    <div class="capture" aria-live="polite">
      {pending ? (
        <>
          <span class="caps">
            {keyCaps(pending).map((cap, index) => (
              <kbd key={index}>{cap}</kbd>
            ))}
          </span>
          <span class="muted">Relâchez pour confirmer</span>
        </>
      ) : (
        <span class="muted">Pressez votre touche ou combinaison…</span>
      )}
      <button type="button" class="button" onClick={cancel}>
        Annuler
      </button>
    </div>
  );
}
