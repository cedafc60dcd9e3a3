// "Micro": a dictation started from the page, its text shown as it arrives.
import { useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { failureText } from "../shared/failure-text";
import { Group } from "./controls";
import { MicrophoneRow } from "./MicrophoneChoice";
import { failureToast } from "./toasts";

type Phase = "idle" | "listening" | "processing" | "done";

interface Transcript {
  final: string;
  partial: string;
  error: string | null;
}

const emptyTranscript: Transcript = { final: "", partial: "", error: null };

export function MicTest({ modelReady }: { modelReady: boolean }) {
  const [phase, setPhase] = useState<Phase>("idle");
  const [transcript, setTranscript] = useState(emptyTranscript);

  useEffect(() => {
    const stops = [
      listen<{ text: string }>("transcription:partial", ({ text }) => setTranscript((view) => ({ ...view, partial: text }))),
      listen<{ text: string }>("transcription:final", ({ text }) =>
        setTranscript((view) => ({ ...view, final: text, partial: "" })),
      ),
      listen<{ state: string }>("recording:state", ({ state }) => {
        if (state === "listening") setPhase("listening");
        else if (state === "processing") setPhase("processing");
        else if (state === "done" || state === "error" || state === "idle") setPhase((now) => (now === "idle" ? now : "done"));
      }),
    ];
    invoke<boolean>("is_recording")
      .then((recording) => {
        if (!recording) setPhase((now) => (now === "listening" || now === "processing" ? "idle" : now));
      })
      .catch(() => undefined);
    return () => stops.forEach((stop) => stop());
  }, []);

  const start = async () => {
    setTranscript(emptyTranscript);
    setPhase("listening");
    try {
      await invoke("start_recording");
    } catch (failure) {
      setPhase("idle");
      setTranscript({ ...emptyTranscript, error: failureText(failure) });
      failureToast("Impossible de démarrer", failure);
    }
  };
  const stop = async () => {
    setPhase("processing");
    try {
      await invoke("stop_recording");
    } catch (failure) {
      setTranscript((view) => ({ ...view, error: failureText(failure) }));
      failureToast("Erreur", failure);
    } finally {
      setPhase("done");
    }
  };

  return (
    <Group title="Micro" description="Vérifiez que la dictée fonctionne. Tout reste sur votre machine.">
      <MicrophoneRow />
      <div class="mic-test">
        {phase === "listening" ? (
          <button type="button" class="button primary" onClick={stop}>
            Arrêter
          </button>
        ) : phase === "processing" ? (
          <button type="button" class="button" disabled>
            <span class="spinner" /> Transcription…
          </button>
        ) : (
          <button type="button" class="button primary" disabled={!modelReady} onClick={start}>
            Tester la dictée
          </button>
        )}
        <div class="mic-box">
          {transcript.final && <p>{transcript.final}</p>}
          {transcript.partial && (
            <p>
              <em>{transcript.partial}</em>
            </p>
          )}
          {!transcript.final && !transcript.partial && <p class="muted">Parlez, le texte apparaît ici.</p>}
          {transcript.error && <p class="error-text">{transcript.error}</p>}
        </div>
      </div>
    </Group>
  );
}
