// Section "Général": appearance, start-up, model, privacy, account and a microphone test.
import { useEffect, useState } from "preact/hooks";
import { invoke } from "../ipc";
import { useModelDownload } from "../shared/model-download";
import { applyTheme } from "../shared/theme";
import { useEditor } from "./context";
import { Group, Row, Segmented, Select, Switch } from "./controls";
import { MicTest } from "./MicTest";
import { ModelCard } from "./ModelCard";
import { Privacy } from "./Privacy";
import type { Settings } from "./record";
import { SettingSwitch } from "./SettingSwitch";
import { Sync } from "./Sync";
import { failureToast } from "./toasts";

const themes = [
  { value: "system", label: "Système" },
  { value: "light", label: "Clair" },
  { value: "dark", label: "Sombre" },
] as const;

const positions = [
  { value: "bottom-center", label: "Bas, centré" },
  { value: "bottom-right", label: "Bas, à droite" },
  { value: "top-center", label: "Haut, centré" },
  { value: "notch", label: "Sous l'encoche" },
  { value: "custom", label: "Personnalisé" },
];

export function General() {
  const models = useModelDownload();
  return (
    <div class="section-body">
      <Appearance />
      <Startup />
      <ModelCard models={models} />
      <Privacy />
      <Sync />
      <MicTest modelReady={models.model.status === "ready"} />
      <p class="hint">Aurelo {import.meta.env.VITE_ULO_VERSION ?? "(version de développement)"}</p>
    </div>
  );
}

function Appearance() {
  const { settings, save } = useEditor();
  const chooseTheme = async (theme: Settings["theme"]) => {
    applyTheme(theme);
    if (!(await save({ theme }, "Thème non enregistré"))) applyTheme(settings.theme);
  };
  const preview = () => invoke("overlay_preview").catch((failure) => failureToast("Aperçu impossible", failure));
  return (
    <Group title="Apparence">
      <Row label="Thème" description="Suit la préférence système par défaut.">
        <Segmented label="Thème" value={settings.theme} options={[...themes]} onChange={chooseTheme} />
      </Row>
      <Row label="Position de la capsule" description="Où l'indicateur apparaît pendant la dictée.">
        <Select
          label="Position de la capsule"
          value={settings.overlayPosition}
          options={positions}
          onChange={(overlayPosition) => save({ overlayPosition }, "Position non enregistrée")}
        />
        <button type="button" class="button" onClick={preview}>
          Aperçu
        </button>
      </Row>
    </Group>
  );
}

interface LoginItem {
  available: boolean;
  enabled: boolean;
  /** The status could not be read: the switch cannot say anything true. */
  unknown?: boolean;
}

function Startup() {
  const { settings, save } = useEditor();
  const [loginItem, setLoginItem] = useState<LoginItem | null>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    invoke<LoginItem>("login_item_status")
      .then((status) => {
        setLoginItem(status);
        // The autostart file is what happens at login: the stored setting follows it.
        if (status.available && status.enabled !== settings.launchAtStartup) {
          void save({ launchAtStartup: status.enabled }, "Lancement au démarrage");
        }
      })
      .catch(() => setLoginItem({ available: false, enabled: false, unknown: true }));
  }, []);
  const toggle = async (enabled: boolean) => {
    if (!loginItem) return;
    setBusy(true);
    setLoginItem({ ...loginItem, enabled });
    try {
      await invoke(enabled ? "login_item_enable" : "login_item_disable");
    } catch (failure) {
      failureToast("Lancement au démarrage", failure);
      setLoginItem({ ...loginItem, enabled: !enabled });
      setBusy(false);
      return;
    }
    // Not saved: the autostart file goes back as it was, so switch, file and setting agree.
    if (!(await save({ launchAtStartup: enabled }, "Lancement au démarrage"))) {
      await invoke(enabled ? "login_item_disable" : "login_item_enable").catch(() => undefined);
      setLoginItem({ ...loginItem, enabled: !enabled });
    }
    setBusy(false);
  };
  const unavailable = loginItem !== null && !loginItem.available;
  return (
    <Group title="Démarrage">
      <Row
        label="Lancer au démarrage"
        description="Aurelo s'ouvrira automatiquement à chaque session."
        note={
          loginItem?.unknown
            ? "L'état du lancement au démarrage n'a pas pu être lu. Rouvrez les réglages pour réessayer."
            : unavailable
              ? "Indisponible ici : ce mode sans fenêtres ne gère pas l'ouverture de session."
              : undefined
        }
      >
        <Switch
          label="Lancer au démarrage"
          checked={loginItem?.enabled ?? false}
          disabled={loginItem === null || unavailable || busy}
          onChange={toggle}
        />
      </Row>
      <SettingSwitch
        field="showInMenuBar"
        label="Afficher dans la barre de menu"
        description="Icône système discrète. Masquée, Aurelo reste actif : relancez-le pour rouvrir ces réglages."
        failureTitle="Réglage non enregistré"
      />
    </Group>
  );
}
