// "Confidentialité": live counters of what left the machine.
import { useCallback, useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../ipc";
import { useEditor } from "./context";
import { Group, Row } from "./controls";
import { formatBytes } from "./format";
import { SettingSwitch } from "./SettingSwitch";
import { useLlmStatus } from "./useLlmStatus";

interface PrivacyStats {
  lifetimeTextBytes: number;
  audioBytes: number;
}

export function Privacy() {
  const { settings } = useEditor();
  const [stats, setStats] = useState<PrivacyStats | null>(null);
  const refresh = useCallback(() => {
    invoke<PrivacyStats>("privacy_stats")
      .then(setStats)
      .catch(() => undefined);
  }, []);
  useEffect(() => {
    refresh();
    return listen("transcription:final", refresh);
  }, [refresh]);
  // A model on this machine receives the text without it leaving the computer.
  const onThisMachine = useLlmStatus().status?.reach === "loopback";
  const textValue = settings.localOnly ? "réseau coupé" : `${formatBytes(stats?.lifetimeTextBytes ?? 0)} au total`;
  return (
    <Group title="Confidentialité" description="Des compteurs mesurés en direct, pas des promesses.">
      {settings.recognizer === "server" ? (
        <Row
          label={<Counter on={false} label="Audio de dictée" />}
          description="Vous avez choisi un serveur de reconnaissance : l'audio de vos dictées part vers lui, et vers lui seul."
        >
          <span class="counter-value" data-testid="audio-counter">
            {`${formatBytes(stats?.audioBytes ?? 0)} au total`}
          </span>
        </Row>
      ) : (
        <Row
          label={<Counter on label="Audio de dictée" />}
          description="La voix est transcrite sur cet ordinateur. L'audio ne part que si vous choisissez un serveur de reconnaissance."
        >
          <span class="counter-value">{stats?.audioBytes ? `${formatBytes(stats.audioBytes)} envoyés par le passé` : "0 octet envoyé"}</span>
        </Row>
      )}
      <Row
        label={<Counter on={settings.localOnly || onThisMachine} label="Texte vers l'IA de correction" />}
        description={
          onThisMachine
            ? "La correction tourne sur cette machine : le texte transcrit ne quitte pas cet ordinateur."
            : "Seul le texte déjà transcrit part vers l'IA, et uniquement si la correction est activée."
        }
      >
        <span class="counter-value" data-testid="text-counter">
          {textValue}
        </span>
      </Row>
      <SettingSwitch
        field="localOnly"
        label="Mode local strict"
        description={
          onThisMachine
            ? "Coupe tout envoi : la correction IA et le mode commande passent par le modèle de cette machine, la sync est désactivée. La dictée et le nettoyage local restent complets."
            : "Coupe tout envoi : correction IA, mode commande et sync désactivés. La dictée et le nettoyage local restent complets."
        }
        failureTitle="Mode local non enregistré"
      />
    </Group>
  );
}

function Counter({ on, label }: { on: boolean; label: string }) {
  return (
    <span class="counter">
      <span class={on ? "dot on" : "dot"} aria-hidden="true" />
      {label}
    </span>
  );
}
