import { useCallback, useEffect, useReducer, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { startWindowDrag } from "../shared/drag";
import { useModelDownload } from "../shared/model-download";
import { applyTheme, type ThemeChoice } from "../shared/theme";
import type { PermissionsGuidance, PermissionsStatus, VoiceSettings } from "../shared/types";
import { initialTrial, nextStep, shortcutLabel, steps, trialReducer, type Step } from "./steps";
import type { RowAction } from "./permissions";
import { PermissionsStep } from "./PermissionsStep";
import { DictationStep, ModelStep, Welcome } from "./Steps";
import { onMac, texts } from "./texts";
import { layoutRightAltIsAltGr } from "../settings/shortcut";

const ignore = () => undefined;
const permissionsPollMs = 1200;

function usePermissions(active: boolean): PermissionsStatus | null {
  const [permissions, setPermissions] = useState<PermissionsStatus | null>(null);
  useEffect(() => {
    if (!active) return;
    const ask = () => invoke<PermissionsStatus>("permissions_status").then(setPermissions).catch(ignore);
    ask();
    const timer = window.setInterval(ask, permissionsPollMs);
    return () => window.clearInterval(timer);
  }, [active]);
  return permissions;
}

// Asked once: the session does not change while the step is shown.
function useGuidance(active: boolean): PermissionsGuidance | null {
  const [guidance, setGuidance] = useState<PermissionsGuidance | null>(null);
  useEffect(() => {
    if (active) invoke<PermissionsGuidance>("permissions_guidance").then(setGuidance).catch(ignore);
  }, [active]);
  return guidance;
}

function runPermissionAction(action: RowAction) {
  if (action.kind === "prompt") invoke("permissions_prompt_microphone").catch(ignore);
  if (action.kind === "settings") invoke("permissions_open_settings", { pane: action.pane }).catch(ignore);
  if (action.kind === "copy") navigator.clipboard?.writeText(action.command).catch(ignore);
}

function useTrial() {
  const [trial, dispatch] = useReducer(trialReducer, initialTrial);
  useEffect(() => {
    const stops = [
      listen<{ state: string }>("recording:state", ({ state }) => dispatch({ type: "recording", state })),
      listen<{ code: string }>("app:error", ({ code }) => dispatch({ type: "error", code })),
      listen<{ text: string }>("transcription:final", ({ text }) => dispatch({ type: "final", text: text ?? "" })),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);
  return trial;
}

function finish() {
  invoke("show_settings_window")
    .catch(ignore)
    .finally(() => invoke("hide_onboarding_window").catch(ignore));
}

const stepLeaveMs = 180;

export function App() {
  const [step, setStep] = useState<Step>("welcome");
  const [shortcut, setShortcut] = useState<string | undefined>(undefined);
  const models = useModelDownload();
  const [openAppFailed, setOpenAppFailed] = useState(false);
  const permissions = usePermissions(step === "permissions");
  const guidance = useGuidance(step === "permissions");
  const trial = useTrial();
  const [leaving, setLeaving] = useState(false);
  // The step leaves (onboarding.css: step-out) before the next one comes in.
  const next = useCallback(() => {
    setLeaving(true);
    window.setTimeout(() => {
      setStep((current) => nextStep(current));
      setLeaving(false);
    }, stepLeaveMs);
  }, []);

  useEffect(() => {
    invoke<VoiceSettings>("get_settings")
      .then((settings) => {
        setShortcut(settings.shortcutRecord);
        applyTheme(settings.theme as ThemeChoice | undefined);
      })
      .catch(() => applyTheme("system"));
  }, []);

  return (
    <div class="onboarding" onMouseDown={startWindowDrag("onboarding")}>
      <div class={leaving ? "step-frame leaving" : "step-frame"} key={step}>
        {step === "welcome" && <Welcome onNext={next} />}
        {step === "model" && <ModelStep models={models} onNext={next} />}
        {step === "permissions" && (
          <PermissionsStep permissions={permissions} guidance={guidance} onAction={runPermissionAction} onNext={next} />
        )}
        {step === "dictation" && (
          <DictationStep
            trial={trial}
            shortcut={shortcutLabel(shortcut, onMac, layoutRightAltIsAltGr())}
            openAppFailed={openAppFailed}
            onOpenApp={() => {
              setOpenAppFailed(false);
              invoke("permissions_open_app", { name: texts.openAppName }).catch(() => setOpenAppFailed(true));
            }}
            onFinish={finish}
          />
        )}
      </div>
      <nav class="step-dots" aria-label="Étapes">
        {steps.map((each) => (
          <span key={each} class={each === step ? "step-dot current" : "step-dot"} />
        ))}
      </nav>
    </div>
  );
}
