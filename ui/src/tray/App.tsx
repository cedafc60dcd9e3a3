import { invoke } from "../ipc";
import { Gauge } from "../shared/Gauge";
import { Mark } from "../shared/Mark";
import { useOnVisible } from "../shared/hooks";
import { useStats } from "../shared/useStats";
import { formatMinutes, formatNumber, minutesSaved, wpmFigure } from "../insights/figures";
import { stripHeights } from "./strip";

const ignore = () => undefined;

export function App() {
  const { stats, reload } = useStats();
  useOnVisible(reload);
  return (
    <div class="tray">
      <header class="tray-header">
        <Mark size={22} />
        <strong>Aurelo</strong>
        <span class="muted tray-today">Aujourd'hui</span>
      </header>
      {stats ? <Figures stats={stats} /> : <div class="tray-loading"><span class="spinner" role="status" aria-label="Chargement" /></div>}
      <footer class="tray-actions">
        <button type="button" class="button primary" onClick={() => invoke("tray_open_settings").catch(ignore)}>
          Ouvrir Aurelo
        </button>
        <button type="button" class="button" onClick={() => invoke("tray_quit").catch(ignore)}>
          Quitter Aurelo
        </button>
      </footer>
    </div>
  );
}

function Figures({ stats }: { stats: NonNullable<ReturnType<typeof useStats>["stats"]> }) {
  // Under "Aujourd'hui": today's minutes, from today's row (the last day).
  const today = stats.daily.at(-1);
  const saved = today ? minutesSaved(today.words, today.speakingMs) : 0;
  const heights = stripHeights(stats.daily);
  return (
    <>
      <div class="tray-gauge">
        <Gauge size={132} fraction={Math.round(stats.averageWpm) / 200} value={wpmFigure(stats.averageWpm)} caption="mots / minute" />
      </div>
      <div class="tray-figures">
        <Figure value={formatNumber(stats.wordsToday)} label="mots" />
        <Figure value={`${stats.currentStreakDays} j`} label="série" />
        <Figure value={saved >= 1 ? formatMinutes(saved) : "–"} label="gagnées" />
      </div>
      {heights && (
        <section class="tray-strip" aria-label="14 derniers jours">
          <div class="muted tray-strip-title">14 derniers jours</div>
          <div class="tray-bars">
            {heights.map((height, index) => (
              <span
                key={stats.daily[index].date}
                class={index === heights.length - 1 ? "tray-bar last" : "tray-bar"}
                style={{ height: `${height}%` }}
                title={`${stats.daily[index].date} : ${stats.daily[index].words} mots`}
              />
            ))}
          </div>
        </section>
      )}
    </>
  );
}

function Figure({ value, label }: { value: string; label: string }) {
  return (
    <div class="tray-figure">
      <strong>{value}</strong>
      <span class="muted">{label}</span>
    </div>
  );
}
