import { describe, expect, it } from "vitest";
import backEndRefusals from "../../../core/src/refusal.cpp?raw";
import { failureText, knownReasons } from "../../src/shared/failure-text";

const refused = (code: string, reason: string, args?: Record<string, string>) => ({
  code,
  message: `${code} error: the back end's own words`,
  reason,
  args,
});

describe("the text of a failure", () => {
  it("comes from the refusal's reason, with the values it names", () => {
    const cases: [ReturnType<typeof refused>, string][] = [
      [refused("settings", "model_in_use"), "Ce modèle est en cours d'utilisation : choisissez-en un autre avant de le supprimer."],
      [
        refused("settings", "command_shortcut_types_text"),
        "Une touche qui sert à écrire ne peut pas être seule (ou avec Maj) le raccourci du mode commande : elle ne " +
          "s'écrirait plus dans aucune application. Ajoutez Ctrl, Alt ou Super, ou choisissez une touche de fonction (F13 à F24).",
      ],
      [
        refused("settings", "shortcut_registration_failed"),
        "L'enregistrement des raccourcis a échoué — la touche est peut-être déjà prise par une autre application ou par le bureau.",
      ],
      [refused("transcription", "recognition_server_unreachable"), "Serveur de reconnaissance injoignable."],
      [refused("settings", "permission_pane_unknown", { pane: "camera" }), "volet de permission inconnu : camera"],
      [
        refused("internal", "sample_app_missing", { app: "l'éditeur de texte" }),
        "impossible d'ouvrir l'éditeur de texte : aucune application installée",
      ],
    ];
    for (const [failure, text] of cases) expect(failureText(failure), failure.reason).toBe(text);
  });

  it("falls back to the kind's text, then to the back end's message", () => {
    const cases: [unknown, string][] = [
      [{ code: "io", message: "io error: read failed" }, "Le fichier n'a pas pu être lu ou écrit. Vérifiez l'espace disque et les droits du dossier."],
      // French in the message is not taken for a page text: only a reason is.
      [{ code: "settings", message: "settings error: Clé vide" }, "Le réglage n'a pas pu être enregistré."],
      [refused("settings", "a_reason_from_a_newer_back_end"), "settings error: the back end's own words"],
      [{ code: "a_kind_from_a_newer_back_end", message: "something new" }, "something new"],
      [new TypeError("Failed to fetch"), "Une erreur interne est survenue. Réessayez."],
      [undefined, "Une erreur interne est survenue. Réessayez."],
    ];
    for (const [failure, text] of cases) expect(failureText(failure)).toBe(text);
  });

  it("is known for every refusal the back end lists, and for no other", () => {
    const backEnd = [...backEndRefusals.matchAll(/\{\w+, ErrorKind::\w+, "(\w+)"\}/g)].map(([, code]) => code);
    expect(backEnd.length).toBeGreaterThan(0);
    expect([...knownReasons].sort()).toEqual([...backEnd].sort());
  });
});
