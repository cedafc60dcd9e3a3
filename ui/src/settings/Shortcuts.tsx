// Section "Raccourcis": the dictation key, how it is used, and command mode.
import { useEditor } from "./context";
import { Group, Row, Switch } from "./controls";
import { DesktopShortcuts } from "./DesktopShortcuts";
import type { Settings } from "./record";
import { ShortcutCapture } from "./ShortcutCapture";
import {
  commandChoices,
  keyCaps,
  layoutRightAltIsAltGr,
  loneModifier,
  loneModifierCaption,
  recordingChoices,
  shortcutName,
  type ShortcutChoice,
} from "./shortcut";
import { toast } from "./toasts";

/** The key caps of a shortcut as every page names it ("Alt Gr", not "AltRight"). */
function capsOf(shortcut: string, altGr: boolean): string[] {
  return loneModifier(shortcut, altGr) ? [shortcutName(shortcut, altGr)] : keyCaps(shortcut);
}

const modes = [
  {
    value: "hold",
    label: "Maintenir pour parler",
    text: "Vous parlez tant que la touche est enfoncée, vous relâchez pour arrêter. Comme un talkie-walkie.",
  },
  {
    value: "toggle",
    label: "Basculer",
    text: "Une pression démarre la dictée, une autre l'arrête. Pratique pour les longs passages, mains libres.",
  },
] as const;

export function Shortcuts() {
  const { settings, save } = useEditor();
  const isAltGr = layoutRightAltIsAltGr();
  const saveRecord = async (shortcutRecord: string) => {
    if (await save({ shortcutRecord }, "Raccourci invalide")) {
      toast({ variant: "success", title: "Raccourci mis à jour", keys: capsOf(shortcutRecord, isAltGr) });
    }
  };
  return (
    <div class="section-body">
      <Group title="Dictée">
        <Row label="Votre raccourci de dictée" description="Pressez-le dans n'importe quelle app, même quand Aurelo est masqué.">
          <ShortcutCapture current={settings.shortcutRecord} onCommit={saveRecord} />
        </Row>
        <CurrentShortcut shortcut={settings.shortcutRecord} altGr={isAltGr} />
      </Group>
      <DesktopShortcuts recordShortcut={settings.shortcutRecord} commandShortcut={settings.shortcutCommand} />
      <Group
        title="Touches suggérées"
        description="Choisissez une touche. Toutes évitent les raccourcis habituels du bureau, donc aucun conflit avec vos autres apps."
      >
        <ChoiceButtons choices={recordingChoices(isAltGr)} current={settings.shortcutRecord} onPick={(choice) => saveRecord(choice.value)} />
      </Group>
      <Group title="Comment vous parlez" description="Deux façons de déclencher la dictée avec votre raccourci.">
        <div class="mode-choices" role="radiogroup" aria-label="Comment vous parlez">
          {modes.map((mode) => (
            <button
              key={mode.value}
              type="button"
              role="radio"
              aria-checked={settings.mode === mode.value}
              class={settings.mode === mode.value ? "mode-choice active" : "mode-choice"}
              onClick={() => settings.mode !== mode.value && save({ mode: mode.value }, "Mode non enregistré")}
            >
              <strong>{mode.label}</strong>
              <span class="muted">{mode.text}</span>
            </button>
          ))}
        </div>
      </Group>
      <CommandMode settings={settings} save={save} />
    </div>
  );
}

function CurrentShortcut({ shortcut, altGr }: { shortcut: string; altGr: boolean }) {
  const lone = loneModifier(shortcut, altGr);
  return (
    <div class="current-shortcut" data-testid="current-shortcut">
      <span class="caps">
        {lone ? <kbd class="wide">{lone.name}</kbd> : keyCaps(shortcut).map((cap, index) => <kbd key={index}>{cap}</kbd>)}
      </span>
      <span class="muted">
        {lone ? loneModifierCaption(lone) : "Pressez ces touches en même temps pour lancer la dictée."}
      </span>
    </div>
  );
}

function ChoiceButtons({
  choices,
  current,
  taken,
  onPick,
}: {
  choices: ShortcutChoice[];
  current: string;
  taken?: string;
  onPick: (choice: ShortcutChoice) => void;
}) {
  return (
    <div class="choice-grid">
      {choices.map((choice) => {
        const isTaken = choice.value === taken;
        const hint = isTaken ? "déjà pris par la dictée" : choice.hint;
        return (
          <button
            key={choice.value}
            type="button"
            class={choice.value === current ? "choice active" : "choice"}
            aria-pressed={choice.value === current}
            disabled={isTaken}
            onClick={() => choice.value !== current && onPick(choice)}
          >
            <span>{choice.label}</span>
            {hint && <span class="choice-hint muted">{hint}</span>}
          </button>
        );
      })}
    </div>
  );
}

function CommandMode({ settings, save }: ReturnType<typeof useEditor> & { settings: Settings }) {
  const neutralised = settings.localOnly;
  const active = settings.commandModeEnabled && !neutralised;
  const pickCommand = async (choice: ShortcutChoice) => {
    if (await save({ shortcutCommand: choice.value }, "Raccourci invalide")) {
      toast({ variant: "success", title: "Raccourci commande mis à jour", keys: capsOf(choice.value, false) });
    }
  };
  return (
    <Group
      title="Mode commande"
      description="Un second raccourci pour transformer du texte à la voix (« rends ça plus formel », « traduis en anglais ») : la sélection est réécrite par l'IA et collée à sa place."
    >
      <Row
        label="Activer le mode commande"
        description="L'IA d'Aurelo réécrit ou génère le texte. Incluse, rien à configurer."
        note={
          neutralised
            ? "Neutralisé par le mode local strict (Réglages, onglet Général) : le mode commande envoie votre texte à l'IA."
            : undefined
        }
      >
        <Switch
          label="Activer le mode commande"
          checked={active}
          disabled={neutralised}
          onChange={(commandModeEnabled) => save({ commandModeEnabled }, "Activation impossible")}
        />
      </Row>
      {active && (
        <div class="command-details">
          <h3>Comment ça marche</h3>
          <ol class="steps">
            <li>1. Sélectionnez du texte (ou rien du tout, pour en générer).</li>
            <li>2. Maintenez la touche ci-dessous et dictez votre instruction.</li>
            <li>3. Relâchez : Aurelo réécrit et colle le résultat au curseur.</li>
          </ol>
          <h3>Exemples d'instructions</h3>
          <ul class="recipes">
            {settings.commandRecipes.map((recipe) => (
              <li key={recipe.id}>
                <strong>{recipe.label}</strong>
                <span class="muted">{recipe.prompt}</span>
              </li>
            ))}
          </ul>
          <h3>Sa touche</h3>
          <p class="muted">Différente de celle de la dictée. Choisissez-en une.</p>
          <ChoiceButtons
            choices={commandChoices}
            current={settings.shortcutCommand}
            taken={settings.shortcutRecord}
            onPick={pickCommand}
          />
        </div>
      )}
    </Group>
  );
}
