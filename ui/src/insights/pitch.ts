// The user's voice pitch: a live value and a long-term mean, in the log domain.

export const pitchStorageKey = "aurelo.voicePitch.v1";
const maxCount = 50000;

export interface PitchMemory {
  logMean: number;
  count: number;
}

export function readPitchMemory(storage: Pick<Storage, "getItem"> | undefined): PitchMemory | null {
  try {
    const raw = storage?.getItem(pitchStorageKey);
    if (!raw) return null;
    const value = JSON.parse(raw) as Partial<PitchMemory>;
    if (typeof value.logMean !== "number" || !Number.isFinite(value.logMean)) return null;
    if (typeof value.count !== "number" || !(value.count > 0)) return null;
    return { logMean: value.logMean, count: Math.min(value.count, maxCount) };
  } catch {
    return null;
  }
}

export function writePitchMemory(storage: Pick<Storage, "setItem"> | undefined, memory: PitchMemory): void {
  try {
    storage?.setItem(pitchStorageKey, JSON.stringify(memory));
  } catch {
    // A full or refused store only costs the memory across sessions.
  }
}

export function updateMemory(memory: PitchMemory | null, f0: number): PitchMemory {
  const sample = Math.log(f0);
  if (!memory) return { logMean: sample, count: 1 };
  const count = Math.min(memory.count + 1, maxCount);
  return { count, logMean: memory.logMean + (sample - memory.logMean) / count };
}

export function updateLive(live: number | null, f0: number): number {
  const sample = Math.log(f0);
  return live === null ? sample : live + 0.35 * (sample - live);
}

const noteNames = ["Do", "Do♯", "Ré", "Ré♯", "Mi", "Fa", "Fa♯", "Sol", "Sol♯", "La", "La♯", "Si"];

export function noteName(frequency: number): string {
  const n = Math.round(69 + 12 * Math.log2(frequency / 440));
  const name = noteNames[((n % 12) + 12) % 12];
  return `${name}${Math.floor(n / 12) - 1}`;
}

export interface VoiceType {
  name: string;
  low: number;
  high: number;
}

export const voiceTypes: VoiceType[] = [
  { name: "Basse", low: 65, high: 110 },
  { name: "Baryton", low: 110, high: 147 },
  { name: "Ténor", low: 147, high: 196 },
  { name: "Alto", low: 196, high: 262 },
  { name: "Mezzo", low: 262, high: 349 },
  { name: "Soprano", low: 349, high: 1000 },
];

export function voiceType(frequency: number): string {
  return voiceTypes.find((type) => frequency >= type.low && frequency < type.high)?.name ?? "Soprano";
}

export const scaleLow = 65;
export const scaleHigh = 1000;

/** Position 0..1 on the logarithmic scale from 65 to 1000 Hz. */
export function scalePosition(frequency: number): number {
  const position = (Math.log(frequency) - Math.log(scaleLow)) / (Math.log(scaleHigh) - Math.log(scaleLow));
  return Math.min(1, Math.max(0, position));
}
