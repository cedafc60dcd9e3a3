// "Microphone": the sound server's microphones by the names the system's sound
// settings show, or the system's default. Dictation, command mode and the
// microphone test all record from the one chosen here.
import { useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { useEditor } from "./context";
import { Row, Select } from "./controls";
import { toast } from "./toasts";

export interface Microphone {
  id: string;
  name: string;
  isDefault: boolean;
}

const systemDefault = "";

/** The choices of the list: the default first, then each microphone; a chosen one that is gone stays visible. */
export function microphoneOptions(microphones: Microphone[], chosen: string | null | undefined) {
  const options = [
    { value: systemDefault, label: "Par défaut du système" },
    ...microphones.map((each) => ({ value: each.id, label: each.name })),
  ];
  if (chosen && !microphones.some((each) => each.id === chosen)) {
    options.push({ value: chosen, label: `${chosen} (débranché)` });
  }
  return options;
}

export function MicrophoneRow() {
  const { settings, save } = useEditor();
  const [microphones, setMicrophones] = useState<Microphone[] | null>(null);
  const [unreadable, setUnreadable] = useState(false);
  useEffect(() => {
    invoke<Microphone[]>("list_microphones")
      .then(setMicrophones)
      .catch(() => {
        setMicrophones([]);
        setUnreadable(true);
      });
  }, []);
  const chosen = settings.inputDevice ?? null;
  const missing = microphones !== null && !unreadable && chosen !== null && !microphones.some((each) => each.id === chosen);
  const note = unreadable
    ? "La liste des micros n'a pas pu être lue : Aurelo utilise le micro par défaut du système."
    : missing
      ? "Ce micro n'est pas branché : Aurelo enregistre avec le micro par défaut du système en attendant."
      : undefined;
  return (
    <Row label="Microphone" description="Le micro qui vous entend, comme l'appellent les réglages du son." note={note}>
      <Select
        label="Microphone"
        value={chosen ?? systemDefault}
        options={microphoneOptions(microphones ?? [], chosen)}
        onChange={(id) => save({ inputDevice: id === systemDefault ? null : id }, "Micro non enregistré")}
      />
    </Row>
  );
}

/** Says it once when the chosen microphone was missing at the start of a dictation. */
export function useMissingMicrophoneToast() {
  useEffect(
    () =>
      listen<{ id: string }>("microphone:missing", ({ id }) =>
        toast({
          variant: "warning",
          title: "Micro introuvable",
          description: `« ${id} » n'est pas branché : la dictée utilise le micro par défaut du système.`,
          durationMs: 8000,
        }),
      ),
    [],
  );
}
