// "Micro toujours prêt": after a dictation the microphone may stay open a few
// minutes so that the first word said with the next press is not cut. The
// row says plainly what that means: the microphone is open meanwhile, and the
// desktop's own indicator shows it.
import { useEditor } from "./context";
import { Row, Select } from "./controls";

/** The durations offered, in minutes; 0 closes the microphone after each dictation. */
export const keepOpenChoices = [0, 2, 10, 30] as const;

export function keepOpenOptions() {
  return keepOpenChoices.map((minutes) => ({
    value: String(minutes),
    label: minutes === 0 ? "Non" : `${minutes} minutes après une dictée`,
  }));
}

export function KeepMicrophoneOpenRow() {
  const { settings, save } = useEditor();
  return (
    <Row
      label="Micro toujours prêt"
      description={
        "Après une dictée, le micro reste ouvert le temps choisi : la dictée suivante commence avec ce qui a été dit " +
        "juste avant d'appuyer (0,3 s gardées en mémoire, jamais enregistrées). Pendant ce temps, le micro est " +
        "ouvert et le voyant du micro du bureau reste allumé."
      }
    >
      <Select
        label="Micro toujours prêt"
        value={String(settings.keepMicrophoneOpenMinutes ?? 0)}
        options={keepOpenOptions()}
        onChange={(minutes) => save({ keepMicrophoneOpenMinutes: Number(minutes) }, "Réglage non enregistré")}
      />
    </Row>
  );
}
