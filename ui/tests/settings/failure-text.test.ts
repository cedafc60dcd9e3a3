import { describe, expect, it } from "vitest";
import { failureText } from "../../src/shared/failure-text";

describe("failures in the user's words", () => {
  it.each([
    [
      "the back end's own French sentence, without its prefix",
      { code: "settings", message: "settings error: Une touche qui sert à écrire ne peut pas être seule le raccourci de dictée." },
      "Une touche qui sert à écrire ne peut pas être seule le raccourci de dictée.",
    ],
    [
      "a French sentence without its technical detail",
      {
        code: "settings",
        message: "settings error: L'enregistrement des raccourcis a échoué — la touche est prise. Détail : global shortcut error: register record `F18` failed",
      },
      "L'enregistrement des raccourcis a échoué — la touche est prise.",
    ],
    [
      "an English detail gives the kind's sentence",
      { code: "settings", message: "settings error: invalid shortcut `BrowserBack`: unknown key code `BrowserBack`" },
      "Le réglage n'a pas pu être enregistré.",
    ],
    ["an audio failure", { code: "audio", message: "audio device error: no default input device" }, "Le microphone ne répond pas. Vérifiez qu'il est branché et choisi dans les réglages du son."],
    [
      "the recognition server's French lead without the transport's English",
      {
        code: "transcription",
        message: "transcription error: Serveur de reconnaissance injoignable : Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server",
      },
      "Serveur de reconnaissance injoignable.",
    ],
    ["an unknown code", { code: "teapot", message: "short and stout" }, "Une erreur interne est survenue. Réessayez."],
    ["a thrown exception", new Error("fetch failed"), "Une erreur interne est survenue. Réessayez."],
    ["a French message with a code-like quote stays out", { code: "io", message: "io error: écriture de `/x` refusée" }, "Le fichier n'a pas pu être lu ou écrit. Vérifiez l'espace disque et les droits du dossier."],
  ])("%s", (_, failure, text) => expect(failureText(failure)).toBe(text));
});
