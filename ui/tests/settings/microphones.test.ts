import { describe, expect, it } from "vitest";
import { microphoneOptions } from "../../src/settings/MicrophoneChoice";

const built = { id: "alsa_input.pci-0000_00_1f.3.analog-stereo", name: "Audio interne Stéréo analogique", isDefault: true };
const headset = { id: "alsa_input.usb-Jabra-00.mono-fallback", name: "Micro-casque USB", isDefault: false };

describe("microphone choices", () => {
  it.each([
    ["the default first, then each by its name", [built, headset], null, ["Par défaut du système", built.name, headset.name]],
    ["a chosen one still plugged in", [built, headset], headset.id, ["Par défaut du système", built.name, headset.name]],
    ["a chosen one that is gone stays visible", [built], headset.id, ["Par défaut du système", built.name, `${headset.id} (débranché)`]],
    ["no server: the default only", [], null, ["Par défaut du système"]],
  ])("%s", (_, microphones, chosen, labels) => {
    expect(microphoneOptions(microphones, chosen).map((option) => option.label)).toEqual(labels);
  });
});
