// Section "Dictée": language, punctuation, live transcription and the correction model.
import { useEditor } from "./context";
import { Group, Row, Select } from "./controls";
import { Correction } from "./Correction";
import { FrenchText } from "./FrenchText";
import { KeepMicrophoneOpenRow } from "./KeepMicrophoneOpen";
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

export function Dictation() {
  const { settings, save } = useEditor();
  const profiles = settings.appProfiles.filter((profile) => profile.bundleId !== "default");
  return (
    <div class="section-body">
      <Group title="Transcription">
        <MicrophoneRow />
        <KeepMicrophoneOpenRow />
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
      <FrenchText />
      <Correction>
        {profiles.map((profile) => (
          <div class="profile" key={profile.bundleId}>
            <div class="profile-head">
              <strong>{profile.label}</strong>
              <code class="chip">{profile.bundleId}</code>
            </div>
            <p class="muted">{String(profile.promptAddon ?? "")}</p>
          </div>
        ))}
      </Correction>
    </div>
  );
}
