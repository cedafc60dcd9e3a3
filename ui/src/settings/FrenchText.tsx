// Group "Texte en français": spoken formatting commands and French typography,
// the text steps that make a dictation read right without the correction.
import { useEditor } from "./context";
import { Group, Row, Segmented, Switch } from "./controls";

const formattingModes = [
  { value: "auto", label: "Auto" },
  { value: "on", label: "Toujours" },
  { value: "off", label: "Jamais" },
] as const;

export function FrenchText() {
  const { settings, save } = useEditor();
  const french = settings.language.startsWith("fr");
  const onlyFrench = french ? undefined : "Pour une dictée en français : sans effet dans la langue choisie.";
  return (
    <Group
      title="Texte en français"
      description="Ponctuation dictée et typographie appliquées sur cet ordinateur, même sans correction IA."
    >
      <Row
        label="Commandes de mise en forme"
        description="« virgule », « point », « point d'interrogation », « deux points », « à la ligne », « nouveau paragraphe », « ouvrez les guillemets »… Auto : seulement quand la correction IA ne réécrit pas le texte."
        note={onlyFrench ?? "« Bonjour virgule ça va point d'interrogation » → « Bonjour, ça va ? »"}
      >
        <Segmented
          label="Commandes de mise en forme"
          value={settings.spokenFormatting}
          options={[...formattingModes]}
          onChange={(spokenFormatting) => save({ spokenFormatting }, "Réglage non enregistré")}
        />
      </Row>
      <Row
        label="Typographie française"
        description="Espace fine insécable avant ; : ! ? et dans « ». Jamais dans un terminal ou un éditeur de code, ni dans une adresse ou une heure."
        note={onlyFrench ?? "« Ça va? » → « Ça va\u202F? »"}
      >
        <Switch
          label="Typographie française"
          checked={settings.frenchTypography}
          onChange={(frenchTypography) => save({ frenchTypography }, "Réglage non enregistré")}
        />
      </Row>
    </Group>
  );
}
