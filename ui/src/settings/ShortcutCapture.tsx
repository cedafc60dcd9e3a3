// Capturing a new dictation shortcut: the current one is unregistered so it
// does not fire, the last key-down is remembered, the first key-up commits.
// Every other way the capture ends (Escape, Tab, "Annuler", the section left,
// the window hidden, the page unloaded) registers the stored shortcut again,
// so dictation is never left without its key.
import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../ipc";
import { blocksTyping, capturedShortcut, keyCaps, rememberRightAlt, typingKeyRefusal } from "./shortcut";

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
  const [refusal, setRefusal] = useState<string | null>(null);
  const held = useRef(new Set<string>());
  const remembered = useRef<string | null>(null);
  const stored = useRef(current);
  stored.current = current;
  const area = useRef<HTMLDivElement>(null);
  const changeButton = useRef<HTMLButtonElement>(null);
  const end = useRef<(committed: string | null) => void>(() => undefined);

  useEffect(() => {
    if (!capturing) return;
    area.current?.focus();
    let ended = false;
    const resume = () => invoke("register_recording_shortcut", { shortcut: stored.current }).catch(() => undefined);
    end.current = (committed) => {
      if (ended) return;
      ended = true;
      held.current.clear();
      remembered.current = null;
      setPending(null);
      setRefusal(null);
      setCapturing(false);
      // Saving the new text registers it; anything else puts the stored one back.
      if (committed) onCommit(committed);
      else resume();
    };
    const down = (event: KeyboardEvent) => {
      if (event.code === "Escape") {
        event.preventDefault();
        end.current(null);
        changeButtonFocus();
        return;
      }
      const shiftOnly = [...held.current].every((code) => code === "ShiftLeft" || code === "ShiftRight");
      if (event.code === "Tab" && shiftOnly) {
        // Tab and Shift+Tab keep their default: the focus moves on and the capture is left.
        end.current(null);
        return;
      }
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
      if (blocksTyping(shortcut)) {
        held.current.clear();
        remembered.current = null;
        setPending(null);
        setRefusal(typingKeyRefusal(shortcut));
        return;
      }
      end.current(shortcut);
    };
    const visibility = () => document.visibilityState === "hidden" && end.current(null);
    const unload = () => end.current(null);
    window.addEventListener("keydown", down, true);
    window.addEventListener("keyup", up, true);
    document.addEventListener("visibilitychange", visibility);
    window.addEventListener("pagehide", unload);
    return () => {
      window.removeEventListener("keydown", down, true);
      window.removeEventListener("keyup", up, true);
      document.removeEventListener("visibilitychange", visibility);
      window.removeEventListener("pagehide", unload);
      // Unmounted mid-capture (another section opened): give the key back.
      if (!ended) {
        ended = true;
        resume();
      }
    };
  }, [capturing]);

  const changeButtonFocus = () => setTimeout(() => changeButton.current?.focus(), 0);
  const start = () => {
    invoke("unregister_recording_shortcut").catch(() => undefined);
    setCapturing(true);
  };

  if (!capturing) {
    return (
      <button type="button" class="button" ref={changeButton} onClick={start}>
        Changer
      </button>
    );
  }
  return (
    <div class="capture" ref={area} tabIndex={-1} role="group" aria-label="Nouveau raccourci de dictée">
      <div class="capture-text" aria-live="polite">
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
          <span class="muted">Pressez votre touche ou combinaison… (Échap pour annuler)</span>
        )}
        {refusal && (
          <span class="error-text" role="alert">
            {refusal}
          </span>
        )}
      </div>
      <button
        type="button"
        class="button"
        onClick={() => {
          end.current(null);
          changeButtonFocus();
        }}
      >
        Annuler
      </button>
    </div>
  );
}
