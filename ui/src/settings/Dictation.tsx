// Section "Dictée": language, punctuation, live transcription and the correction model.
import { useEditor } from "./context";
import { Group, Row, Segmented, Select, Switch } from "./controls";
import { MicrophoneRow } from "./MicrophoneChoice";
import { RecognitionEngine } from "./RecognitionEngine";
import { SettingSwitch } from "./SettingSwitch";

const languages = [
  { value: "fr-FR", label: "Français" },
  { value: "en-US", label: "English (US)" },
  { value: "en-GB", label: "English (UK)" },
  { value: "es-ES", label: "Español" },
  { value: "de-DE", label: "Deutsch" },
  { value: "it-IT", label: "Italiano" },
  { value: "pt-BR", label: "Português (BR)" },
  { value: "auto", label: "Auto-detect" },
];

const models = [
  { value: "haiku", label: "Haiku (rapide)" },
  { value: "sonnet", label: "Sonnet (précis)" },
] as const;

export function Dictation() {
  const { settings, save } = useEditor();
  const neutralised = settings.localOnly;
  const correcting = settings.cleanupEnabled && !neutralised;
  const profiles = settings.appProfiles.filter((profile) => profile.bundleId !== "default");
  return (
    <div class="section-body">
      <Group title="Transcription">
        <MicrophoneRow />
        <Row label="Langue principale">
          <Select
            label="Langue principale"
            value={settings.language}
            options={languages}
            onChange={(language) => save({ language }, "Langue non enregistrée")}
          />
        </Row>
        <SettingSwitch
          field="autoPunctuation"
          label="Ponctuation automatique"
          description="Virgules, points et majuscules ajoutés à la transcription."
          failureTitle="Réglage non enregistré"
        />
        <SettingSwitch
          field="liveTranscription"
          label="Transcription pendant la parole"
          description="Les segments partent dans le moteur aux pauses : le texte complet arrive plus vite au relâchement."
          failureTitle="Réglage non enregistré"
        />
      </Group>
      <RecognitionEngine />
      <Group
        title="Correction IA"
        description="La transcription passe par l'IA d'Aurelo pour corriger fautes, ponctuation et tournures avant la frappe. Incluse avec Aurelo, rien à configurer. Le ton s'adapte à l'app active (Slack décontracté, Mail formel). En cas d'échec, le texte brut est tapé sans bloquer."
      >
        <Row
          label="Correction automatique"
          note={
            neutralised
              ? "Neutralisée par le mode local strict (Réglages, onglet Général) : rien ne part de cet ordinateur."
              : "Ajoute ~500 ms avant la frappe. Active par défaut."
          }
        >
          <Switch
            label="Correction automatique"
            checked={correcting}
            disabled={neutralised}
            onChange={(cleanupEnabled) => save({ cleanupEnabled }, "Correction non enregistrée")}
          />
        </Row>
        {correcting && (
          <Row label="Modèle" description="Haiku : rapide. Sonnet : plus précis sur les homophones et le jargon.">
            <Segmented
              label="Modèle"
              value={settings.cleanupModel}
              options={[...models]}
              onChange={(cleanupModel) => save({ cleanupModel }, "Modèle non enregistré")}
            />
          </Row>
        )}
        {profiles.map((profile) => (
          <div class="profile" key={profile.bundleId}>
            <div class="profile-head">
              <strong>{profile.label}</strong>
              <code class="chip">{profile.bundleId}</code>
            </div>
            <p class="muted">{String(profile.promptAddon ?? "")}</p>
          </div>
        ))}
      </Group>
    </div>
  );
}
