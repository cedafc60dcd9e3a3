// "Correction IA": the switch, honest about a correction nothing can answer,
// and the card that chooses where the model runs. `children` are drawn
// under the card (the application profiles).
import type { ComponentChildren } from "preact";
import { useEditor } from "./context";
import { Group, Row, Switch } from "./controls";
import { correctionDescription, correctionNote, correctionState } from "./llm-provider";
import { LlmProviderCard, presetChoiceId } from "./LlmProviderCard";
import { useLlmStatus } from "./useLlmStatus";

function goToPresetChoice() {
  const choice = document.getElementById(presetChoiceId);
  choice?.scrollIntoView({ block: "center", behavior: "smooth" });
  choice?.focus({ preventScroll: true });
}

export function Correction({ children }: { children?: ComponentChildren }) {
  const { settings, save } = useEditor();
  const { status, refresh } = useLlmStatus();
  const state = correctionState(settings, status);
  // Without the back end's word the switch reads as the settings alone say.
  const neutralised = state.kind === "refused" || (state.kind === "unknown" && settings.localOnly);
  const checked = settings.cleanupEnabled && !neutralised;
  return (
    <Group title="Correction IA" description={correctionDescription(status)}>
      <Row label="Correction automatique" note={correctionNote(state, settings.localOnly)}>
        {state.kind === "unconfigured" ? (
          <>
            <span class="unconfigured" data-testid="correction-unconfigured">
              Non configurée
            </span>
            <button type="button" class="button small" onClick={goToPresetChoice}>
              Choisir un service
            </button>
          </>
        ) : (
          <Switch
            label="Correction automatique"
            checked={checked}
            disabled={neutralised}
            onChange={(cleanupEnabled) => save({ cleanupEnabled }, "Correction non enregistrée")}
          />
        )}
      </Row>
      <LlmProviderCard status={status} onChanged={refresh} />
      {children}
    </Group>
  );
}
