import { useCallback, useEffect, useReducer, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { startWindowDrag } from "../shared/drag";
import { useCrossFade } from "../shared/cross-fade";
import { useModelDownload } from "../shared/model-download";
import { applyTheme, type ThemeChoice } from "../shared/theme";
import type { PermissionsGuidance, PermissionsStatus, VoiceSettings } from "../shared/types";
import { initialTrial, nextStep, shortcutLabel, steps, trialReducer, type Step } from "./steps";
import type { RowAction } from "./permissions";
import { PermissionsStep } from "./PermissionsStep";
import { findLocalServer, localServerSettings, type LocalServer } from "./local-model";
import { CorrectionStep, DictationStep, ModelStep, Welcome, type LocalSearch } from "./Steps";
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

// Asked again while the step is shown: the paste's reach changes when the
// user answers the desktop's own dialog (GNOME's remote interaction).
function useGuidance(active: boolean): PermissionsGuidance | null {
  const [guidance, setGuidance] = useState<PermissionsGuidance | null>(null);
  useEffect(() => {
    if (!active) return;
    const ask = () => invoke<PermissionsGuidance>("permissions_guidance").then(setGuidance).catch(ignore);
    ask();
    const timer = window.setInterval(ask, permissionsPollMs);
    return () => window.clearInterval(timer);
  }, [active]);
  return guidance;
}

// Looked for once, when the step first shows: a server started later is found from the settings.
function useLocalSearch(active: boolean): LocalSearch {
  const [search, setSearch] = useState<LocalSearch | null>(null);
  useEffect(() => {
    if (!active || search) return;
    setSearch({ state: "searching" });
    findLocalServer(invoke).then((server) => setSearch(server ? { state: "found", server } : { state: "none" }));
  }, [active, search]);
  return search ?? { state: "searching" };
}

async function saveLocalServer(server: LocalServer): Promise<void> {
  const settings = await invoke<VoiceSettings>("get_settings");
  await invoke("update_settings", { settings: { ...settings, ...localServerSettings(server) } });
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

// Steps cross-fade (onboarding.css: step-in, step-out).
const stepFadeMs = 300;

export function App() {
  const { current: step, outgoing, show } = useCrossFade<Step>("welcome", stepFadeMs);
  const [shortcut, setShortcut] = useState<string | undefined>(undefined);
  const models = useModelDownload();
  const [openAppFailed, setOpenAppFailed] = useState(false);
  const permissions = usePermissions(step === "permissions");
  const guidance = useGuidance(step === "permissions");
  const trial = useTrial();
  const localSearch = useLocalSearch(step === "correction");
  const [savingServer, setSavingServer] = useState(false);
  const [serverFailed, setServerFailed] = useState(false);
  const next = useCallback(() => show(nextStep(step)), [show, step]);
  const chooseServer = (server: LocalServer) => {
    setSavingServer(true);
    setServerFailed(false);
    saveLocalServer(server)
      .then(next, () => setServerFailed(true))
      .finally(() => setSavingServer(false));
  };

  useEffect(() => {
    invoke<VoiceSettings>("get_settings")
      .then((settings) => {
        setShortcut(settings.shortcutRecord);
        applyTheme(settings.theme as ThemeChoice | undefined);
      })
      .catch(() => applyTheme("system"));
  }, []);

  const renderStep = (shown: Step) => (
    <>
      {shown === "welcome" && <Welcome onNext={next} />}
      {shown === "model" && <ModelStep models={models} onNext={next} />}
      {shown === "correction" && (
        <CorrectionStep
          search={localSearch}
          saving={savingServer}
          failed={serverFailed}
          onUse={chooseServer}
          onNext={next}
        />
      )}
      {shown === "permissions" && (
        <PermissionsStep permissions={permissions} guidance={guidance} onAction={runPermissionAction} onNext={next} />
      )}
      {shown === "dictation" && (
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
    </>
  );

  return (
    <div class="onboarding" onMouseDown={startWindowDrag("onboarding")}>
      <div class="step-stack">
        {outgoing !== undefined && (
          <div class="step-frame leaving" key={outgoing} aria-hidden="true" inert>
            {renderStep(outgoing)}
          </div>
        )}
        <div class="step-frame" key={step}>
          {renderStep(step)}
        </div>
      </div>
      <nav class="step-dots" aria-label="Étapes">
        {steps.map((each) => (
          <span key={each} class={each === step ? "step-dot current" : "step-dot"} />
        ))}
      </nav>
    </div>
  );
}
