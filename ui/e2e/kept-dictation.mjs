// The audio a failed dictation leaves for a retry, as the back end keeps it.
import { writeFileSync } from "node:fs";
import { join } from "node:path";

/** Silence, or a voiced 180 Hz tone, as a 16 kHz mono 16-bit WAV. */
function wav(seconds, voiced) {
  const dataBytes = seconds * 16000 * 2;
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + dataBytes, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(16000, 24);
  header.writeUInt32LE(32000, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36);
  header.writeUInt32LE(dataBytes, 40);
  const samples = Buffer.alloc(dataBytes);
  if (voiced) {
    for (let i = 0; i < dataBytes / 2; i += 1) samples.writeInt16LE(Math.round(6000 * Math.sin((2 * Math.PI * 180 * i) / 16000)), 2 * i);
  }
  return Buffer.concat([header, samples]);
}

/** Keeps `seconds` of audio in the data directory; returns the file. */
export function keepDictation(dataDir, seconds, { voiced = false } = {}) {
  const file = join(dataDir, "kept-dictation.wav");
  writeFileSync(file, wav(seconds, voiced));
  return file;
}
