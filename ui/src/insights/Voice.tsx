// "Votre voix": the user's average pitch on a low-to-high scale.
import { noteName, scaleHigh, scaleLow, scalePosition, voiceType, voiceTypes } from "./pitch";
import { usePitch } from "./usePitch";

const geometricMean = (low: number, high: number) => Math.sqrt(low * high);
const percent = (frequency: number) => `${scalePosition(frequency) * 100}%`;

export function Voice() {
  const { memory, live } = usePitch();
  const average = memory && memory.count >= 10 ? Math.exp(memory.logMean) : null;
  const type = average === null ? null : voiceType(average);
  return (
    <section class="card insights-card voice">
      <header class="card-header">
        <h3>Votre voix</h3>
        <span class="muted">grave → aigu</span>
      </header>
      <div class="voice-figure" data-testid="voice-average">
        <strong>{average === null ? "–" : `${Math.round(average)} Hz`}</strong>
        <span class="muted">
          {average === null
            ? "Parle un peu pour révéler ta voix"
            : `Ta voix en moyenne · ≈ ${noteName(average)} · ${type}`}
        </span>
      </div>
      <div class="voice-scale">
        {voiceTypes.map((band) => (
          <span
            key={band.name}
            class={band.name === type ? "voice-band mine" : "voice-band"}
            style={{ left: percent(band.low), width: `calc(${percent(band.high)} - ${percent(band.low)})` }}
          />
        ))}
        <div class="ticks">
          {Array.from({ length: 56 }, (_, index) => (
            <span key={index} class="tick" style={{ left: `${(index / 55) * 100}%` }} />
          ))}
          {voiceTypes.slice(1).map((band) => (
            <span key={band.name} class="tick tall" style={{ left: percent(band.low) }} />
          ))}
        </div>
        <span
          class="voice-marker"
          style={{ left: percent(average ?? geometricMean(scaleLow, scaleHigh)) }}
          data-empty={average === null}
        />
        {live !== null && <span class="voice-live" style={{ left: percent(live) }} />}
        <div class="voice-names">
          {voiceTypes.map((band) => (
            <span
              key={band.name}
              class={band.name === type ? "mine" : undefined}
              style={{ left: percent(geometricMean(band.low, band.high)) }}
            >
              {band.name}
            </span>
          ))}
        </div>
      </div>
      <div class="live-scale">
        <span class="muted">Temps réel</span>
        <div class="ticks small">
          {Array.from({ length: 16 }, (_, index) => (
            <span key={index} class="tick" style={{ left: `${(index / 15) * 100}%` }} />
          ))}
          {live !== null && <span class="voice-live" style={{ left: percent(live) }} />}
        </div>
        <span class="live-value">{live !== null ? `${Math.round(live)} Hz` : "–"}</span>
      </div>
    </section>
  );
}
