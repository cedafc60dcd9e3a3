// A row whose switch is bound to one boolean field of the settings record.
import { useEditor } from "./context";
import { Row, Switch } from "./controls";

type BooleanField = "autoPunctuation" | "liveTranscription" | "showInMenuBar" | "localOnly" | "commandModeEnabled";

export function SettingSwitch({
  field,
  label,
  description,
  failureTitle,
}: {
  field: BooleanField;
  label: string;
  description?: string;
  failureTitle: string;
}) {
  const { settings, save } = useEditor();
  return (
    <Row label={label} description={description}>
      <Switch label={label} checked={settings[field]} onChange={(value) => save({ [field]: value }, failureTitle)} />
    </Row>
  );
}
