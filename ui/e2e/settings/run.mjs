// The settings window in Chromium against a running headless ulo-voice:
// every section loads and saves (checked in the store file on disk), and each
// section is photographed in the light and dark themes.
// Environment: ULO_BRIDGE_URL (origin), ULO_BRIDGE_TOKEN, ULO_DATA_DIR,
// ULO_SCREENSHOT_DIR.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { keepDictation } from "../kept-dictation.mjs";

const origin = process.env.ULO_BRIDGE_URL;
const token = process.env.ULO_BRIDGE_TOKEN;
const dataDir = process.env.ULO_DATA_DIR;
const shots = process.env.ULO_SCREENSHOT_DIR;
const storeFile = join(dataDir, "ulo-voice.store.json");
mkdirSync(shots, { recursive: true });

const stored = () => JSON.parse(readFileSync(storeFile, "utf8")).settings;

async function invoke(command, args = {}) {
  const response = await fetch(`${origin}/ipc/${command}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  assert.equal(response.status, 200, `${command}: ${text}`);
  return JSON.parse(text);
}

/** Polls the store file until `check` holds (saves are asynchronous to the click). */
async function storeBecomes(check, what) {
  for (let attempt = 0; attempt < 50; attempt++) {
    try {
      if (check(stored())) return;
    } catch {
      // The file is being replaced; read it again.
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail(`store file never showed ${what}: ${JSON.stringify(stored())}`);
}

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
const context = await browser.newContext({ viewport: { width: 1100, height: 820 }, locale: "fr-FR" });
const page = await context.newPage();
const calls = [];
const pageErrors = [];
page.on("request", (request) => {
  const path = new URL(request.url()).pathname;
  if (path.startsWith("/ipc/") && path !== "/ipc/events") calls.push({ command: path.slice(5), args: request.postDataJSON() });
});
page.on("pageerror", (error) => pageErrors.push(error.message));

const open = (name) => page.getByRole("navigation").getByRole("button", { name, exact: true }).click();
const toast = (title, detail = "") => page.locator(".toast").filter({ hasText: title }).filter({ hasText: detail }).first();
const switchNamed = (name) => page.getByRole("switch", { name, exact: true });

const failures = [];
async function step(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${String(error.message ?? error).split("\n").join("\n     ")}`);
    await page.screenshot({ path: join(shots, `failed-${name.replace(/\W+/g, "-")}.png`), fullPage: true });
  }
}

await invoke("history_record", { text: "je deploie sur versel", durationMs: 3200, appContext: "org.gnome.TextEditor" });
await page.goto(`${origin}/index.html?window=settings#token=${token}`);
await page.locator(".insights").waitFor();

await step("document title and sidebar order", async () => {
  assert.equal(await page.title(), "Ulo Voice — Settings");
  const items = await page.getByRole("navigation").getByRole("button").allInnerTexts();
  assert.deepEqual(items.map((text) => text.trim()), [
    "Insights", "Dictionnaire", "Snippets", "Raccourcis", "Dictée", "Historique", "Général", "Inviter un ami",
  ]);
});

await step("sections cross-fade: the old one fades out over the new one fading in", async () => {
  // Read in the click's own task (rendering is a microtask away, the fade's
  // end a 200 ms timer), so the check does not depend on the machine's speed.
  const during = await page.evaluate(async () => {
    const nav = document.querySelector('nav[aria-label="Sections"]');
    [...nav.querySelectorAll("button")].find((button) => button.textContent.trim() === "Dictionnaire").click();
    await new Promise((resolve) => setTimeout(resolve, 0));
    return [...document.querySelectorAll(".sections > .section")].map((section) => ({
      section: section.dataset.section ?? "leaving",
      inert: section.inert,
      animations: section.getAnimations().map((animation) => `${animation.animationName} ${animation.playState}`),
    }));
  });
  assert.deepEqual(during, [
    { section: "leaving", inert: true, animations: ["section-out running"] },
    { section: "dictionary", inert: false, animations: ["section-in running"] },
  ]);
  await page.waitForFunction(() => document.querySelectorAll(".sections > .section").length === 1);
  assert.equal(await page.locator(".sections > .section").getAttribute("data-section"), "dictionary");
});

await step("general: theme, overlay position, login item unavailable", async () => {
  await open("Général");
  await page.getByRole("radio", { name: "Sombre" }).click();
  assert.equal(await page.locator("html").getAttribute("data-theme"), "dark");
  await storeBecomes((s) => s.theme === "dark", "theme dark");
  await page.getByRole("radio", { name: "Clair" }).click();
  await storeBecomes((s) => s.theme === "light", "theme light");
  await page.getByLabel("Position de la capsule").selectOption("bottom-right");
  await storeBecomes((s) => s.overlayPosition === "bottom-right", "overlay bottom-right");
  await switchNamed("Lancer au démarrage").and(page.locator(":disabled")).waitFor();
  await page.getByText("Indisponible ici").waitFor();
  await switchNamed("Afficher dans la barre de menu").click();
  await storeBecomes((s) => s.showInMenuBar === false, "showInMenuBar off");
  await page.getByText("0 octet au total").waitFor();
  await page.getByText("Aucun compte connecté").waitFor();
});

await step("strict local mode neutralises a correction beyond this machine without changing it", async () => {
  await switchNamed("Mode local strict").click();
  await page.getByTestId("text-counter").filter({ hasText: "réseau coupé" }).waitFor();
  await storeBecomes((s) => s.localOnly === true && s.cleanupEnabled === true, "localOnly on, cleanup kept");
  await open("Dictée");
  const correction = switchNamed("Correction automatique");
  assert.equal(await correction.isDisabled(), true);
  assert.equal(await correction.getAttribute("aria-checked"), "false");
  await page.getByText("Neutralisée par le mode local strict").waitFor();
  // The way out stays offered: a service on this machine is allowed.
  await page.getByLabel("Service de correction").waitFor();
  await open("Raccourcis");
  const commandMode = switchNamed("Activer le mode commande");
  assert.equal(await commandMode.isDisabled(), true);
  await page.getByText("Neutralisé par le mode local strict").waitFor();
  const note = await commandMode.getAttribute("aria-describedby");
  assert.match(await page.locator(`[id="${note.split(" ").pop()}"]`).textContent(), /mode local strict/);
  await page.screenshot({ path: join(shots, "command-mode-local-only.png"), fullPage: true });
  await open("Général");
  await switchNamed("Mode local strict").click();
  await page.getByTestId("text-counter").filter({ hasText: "0 octet au total" }).waitFor();
  await open("Dictée");
  // No key, no proxy, no service chosen: the correction says it cannot run.
  await page.getByTestId("correction-unconfigured").filter({ hasText: "Non configurée" }).waitFor();
  await storeBecomes((s) => s.cleanupEnabled === true, "cleanup kept");
});

await step("dictation: the microphone choice starts at the system's default", async () => {
  await open("Dictée");
  const microphone = page.getByRole("combobox", { name: "Microphone", exact: true });
  assert.equal(await microphone.inputValue(), "");
  assert.equal(await microphone.locator("option").first().textContent(), "Par défaut du système");
  assert.equal(stored().inputDevice, null);
});

await step("dictation: the microphone kept open says so, and saves its minutes", async () => {
  const keepOpen = page.getByRole("combobox", { name: "Micro toujours prêt", exact: true });
  assert.equal(await keepOpen.inputValue(), "0");
  assert.equal(stored().keepMicrophoneOpenMinutes, 0);
  await page.getByText("le voyant du micro du bureau reste allumé").waitFor();
  await keepOpen.selectOption("10");
  await storeBecomes((s) => s.keepMicrophoneOpenMinutes === 10, "keepMicrophoneOpenMinutes 10");
  await keepOpen.selectOption("0");
  await storeBecomes((s) => s.keepMicrophoneOpenMinutes === 0, "keepMicrophoneOpenMinutes 0");
});

await step("dictation: language, switches, model, profiles", async () => {
  await page.getByLabel("Langue principale").selectOption("en-GB");
  await storeBecomes((s) => s.language === "en-GB", "language en-GB");
  await switchNamed("Ponctuation automatique").click();
  await storeBecomes((s) => s.autoPunctuation === false, "autoPunctuation off");
  await page.getByRole("radio", { name: "Sonnet (précis)" }).click();
  await storeBecomes((s) => s.cleanupModel === "sonnet", "cleanupModel sonnet");
  const profiles = await page.locator(".profile code").allInnerTexts();
  assert.ok(profiles.length > 0, "no profile listed");
  assert.ok(!profiles.includes("default"), "the default profile is listed");
});

await step("shortcuts: suggested key, capture of lone right Alt and of a combination", async () => {
  await open("Raccourcis");
  await page.getByRole("button", { name: "F18" }).click();
  await toast("Raccourci mis à jour").waitFor();
  await storeBecomes((s) => s.shortcutRecord === "F18", "shortcut F18");

  calls.length = 0;
  await page.getByRole("button", { name: "Changer" }).click();
  await page.getByText("Pressez votre touche ou combinaison…").waitFor();
  assert.equal(calls[0]?.command, "unregister_recording_shortcut", "capture did not pause the shortcut first");
  await page.keyboard.down("AltRight");
  await page.getByText("Relâchez pour confirmer").waitFor();
  await page.keyboard.up("AltRight");
  await storeBecomes((s) => s.shortcutRecord === "AltRight", "shortcut AltRight");
  await page.getByTestId("current-shortcut").getByText(/La touche Alt( Gr)?, à droite du clavier/).waitFor();

  await page.getByRole("button", { name: "Changer" }).click();
  // Keys pressed before the capture listens would be lost, as for a person.
  await page.getByText("Pressez votre touche ou combinaison…").waitFor();
  await page.keyboard.down("Meta");
  await page.keyboard.down("Shift");
  await page.keyboard.down("KeyK");
  await page.keyboard.up("KeyK");
  await page.keyboard.up("Shift");
  await page.keyboard.up("Meta");
  // The earlier toast may still be shown: wait for the one about this combination, drawn as key caps.
  const combination = page.locator(".toast").filter({ has: page.getByLabel("Maj Super K", { exact: true }) });
  await combination.or(toast("Raccourci invalide")).first().waitFor();
  const committed = calls.filter((call) => call.command === "update_settings").pop();
  assert.equal(committed.args.settings.shortcutRecord, "Shift+Command+KeyK");
  await combination.filter({ hasText: "Raccourci mis à jour" }).waitFor({ timeout: 1000 });
  assert.deepEqual(await combination.first().locator("kbd").allInnerTexts(), ["Maj", "Super", "K"]);
  await storeBecomes((s) => s.shortcutRecord === "Shift+Command+KeyK", "shortcut Shift+Command+KeyK");
});

await step("shortcuts: cancelling a capture restores the registration", async () => {
  const current = stored().shortcutRecord;
  calls.length = 0;
  await page.getByRole("button", { name: "Changer" }).click();
  await page.getByRole("button", { name: "Annuler" }).click();
  await page.getByRole("button", { name: "Changer" }).waitFor();
  await page.waitForTimeout(200);
  assert.deepEqual(calls.map((call) => call.command), ["unregister_recording_shortcut", "register_recording_shortcut"]);
  assert.deepEqual(calls[1].args, { shortcut: current });
  assert.equal(stored().shortcutRecord, current);
});

await step("shortcuts: every way a capture ends leaves the stored key registered", async () => {
  const registered = async () => (await invoke("shortcuts_status")).recording;
  const becomes = async (check, what) => {
    for (let attempt = 0; attempt < 100; attempt++) {
      if (check(await registered())) return;
      await page.waitForTimeout(100);
    }
    assert.fail(`${what}: registered ${await registered()}, stored ${stored().shortcutRecord}`);
  };
  const press = async (...keys) => {
    for (const key of keys) await page.keyboard.down(key);
    for (const key of [...keys].reverse()) await page.keyboard.up(key);
  };
  const capture = async () => {
    await page.getByRole("button", { name: "Changer" }).click();
    await page.getByText("Pressez votre touche ou combinaison…").waitFor();
    await becomes((shortcut) => shortcut === null, "capture did not pause the key");
  };
  // A key the back end does not know; the browser reports it all the same.
  const unknownKey = () =>
    page.evaluate(() => {
      for (const type of ["keydown", "keyup"]) window.dispatchEvent(new KeyboardEvent(type, { code: "BrowserBack" }));
    });
  const endings = [
    ["commit a new key", async () => {
      await press("Control", "Alt", "KeyD");
      await storeBecomes((s) => s.shortcutRecord === "Control+Alt+KeyD", "Control+Alt+KeyD stored");
      await page.locator(".toast").filter({ hasText: "Raccourci mis à jour", has: page.getByLabel("Ctrl Alt D", { exact: true }) }).waitFor();
      await page.screenshot({ path: join(shots, "shortcut-updated-toast.png") });
    }],
    ["commit the same key", async () => {
      await press("Control", "Alt", "KeyD");
      await toast("Raccourci mis à jour").waitFor();
    }],
    ["a key the back end refuses", async () => {
      await unknownKey();
      await toast("Raccourci invalide", "Le réglage n'a pas pu être enregistré.").waitFor();
    }],
    ["a bare letter refused, then Escape", async () => {
      await press("KeyA");
      await page.getByRole("alert").filter({ hasText: "« A » ne peut pas servir de raccourci" }).waitFor();
      await page.screenshot({ path: join(shots, "shortcut-capture-refused.png") });
      assert.equal(stored().shortcutRecord, "Control+Alt+KeyD");
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Changer" }).waitFor();
      await page.waitForFunction(() => document.activeElement?.textContent === "Changer", null, { timeout: 2000 });
    }],
    ["Tab", async () => {
      await page.keyboard.press("Tab");
      await page.getByRole("button", { name: "Changer" }).waitFor();
    }],
    ["Annuler", () => page.getByRole("button", { name: "Annuler" }).click()],
    ["another section opened", () => open("Dictée")],
    ["the window hidden (the page sees it)", () =>
      page.evaluate(() => {
        Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
        delete document.visibilityState;
      })],
    ["the window hidden (by the back end)", () => invoke("hide_settings_window")],
    ["the page reloaded", () => page.reload()],
  ];
  await open("Raccourcis");
  for (const [name, end] of endings) {
    if (!(await page.getByRole("button", { name: "Changer" }).isVisible())) await open("Raccourcis");
    await capture();
    await end();
    await becomes((shortcut) => shortcut === stored().shortcutRecord, `after "${name}"`);
    if (await page.getByRole("button", { name: "Annuler" }).isVisible()) {
      await page.getByRole("button", { name: "Annuler" }).click();
    }
  }
  await page.locator(".insights").waitFor();
  await open("Raccourcis");
  assert.equal(stored().shortcutRecord, "Control+Alt+KeyD");
});

await step("shortcuts: mode and command mode", async () => {
  await page.getByRole("radio", { name: /Basculer/ }).click();
  await storeBecomes((s) => s.mode === "toggle", "mode toggle");
  await page.getByRole("button", { name: "F18" }).click();
  await storeBecomes((s) => s.shortcutRecord === "F18", "shortcut F18 again");
  await switchNamed("Activer le mode commande").click();
  await storeBecomes((s) => s.commandModeEnabled === true, "command mode on");
  await page.getByText("Exemples d'instructions").waitFor();
  await page.getByRole("button", { name: /^F17/ }).click();
  await toast("Raccourci commande mis à jour").waitFor();
  await storeBecomes((s) => s.shortcutCommand === "F17", "command shortcut F17");
  await page.getByRole("button", { name: "F19" }).first().click();
  await storeBecomes((s) => s.shortcutRecord === "F19", "shortcut F19");
});

await step("snippets: add, refuse a duplicate trigger, edit, delete", async () => {
  await open("Snippets");
  await page.getByText("Aucun snippet pour l'instant.").waitFor();
  await page.getByRole("button", { name: "Ajouter un snippet" }).click();
  await page.getByPlaceholder("mon email").fill("  ma signature ");
  await page.getByLabel("Aurelo écrit").fill("Camille Martin, {{date}}");
  await page.keyboard.press("Enter");
  await toast("Snippet enregistré").waitFor();
  await storeBecomes((s) => s.snippets.length === 1 && s.snippets[0].trigger === "ma signature", "one snippet");
  await page.getByRole("button", { name: "Ajouter un snippet" }).click();
  await page.getByPlaceholder("mon email").fill("MA SIGNATURE");
  await page.getByLabel("Aurelo écrit").fill("autre");
  await page.getByRole("button", { name: "Enregistrer" }).click();
  await toast("Ce déclencheur existe déjà").waitFor();
  await page.keyboard.press("Escape");
  const id = stored().snippets[0].id;
  await page.locator(".snippet").hover();
  await page.getByRole("button", { name: "Modifier" }).click();
  await page.getByLabel("Aurelo écrit").fill("C. Martin");
  await page.keyboard.press("Enter");
  await storeBecomes((s) => s.snippets.length === 1 && s.snippets[0].id === id && s.snippets[0].expansion === "C. Martin", "edited snippet");
  await page.locator(".snippet").hover();
  await page.getByRole("button", { name: "Supprimer ma signature" }).click();
  await storeBecomes((s) => s.snippets.length === 0, "snippet deleted");
  await page.getByText("Aucun snippet pour l'instant.").waitFor();
});

await step("dictionary: add, case-insensitive duplicate, remove, correct, pack", async () => {
  await open("Dictionnaire");
  const addWord = async (word) => {
    await page.getByRole("button", { name: "Ajouter un mot" }).click();
    await page.getByPlaceholder("Nouveau mot, Entrée pour ajouter").fill(word);
    await page.keyboard.press("Enter");
  };
  await addWord(" Supabase ");
  await storeBecomes((s) => s.customVocabulary.includes("Supabase"), "Supabase added");
  await addWord("supabase");
  await addWord("Versel");
  await storeBecomes((s) => s.customVocabulary.join() === "Supabase,Versel", "no case duplicate");
  await page.getByRole("button", { name: "Versel", exact: true }).click();
  await page.getByLabel("Corriger Versel").fill("Vercel");
  await page.keyboard.press("Enter");
  await storeBecomes((s) => s.customVocabulary.join() === "Supabase,Vercel" && s.vocabularyDenylist.includes("Versel"), "corrected");
  await page.getByRole("button", { name: "Retirer Supabase" }).click();
  await storeBecomes((s) => s.customVocabulary.join() === "Vercel" && s.vocabularyDenylist.includes("Supabase"), "removed");
  const pack = page.locator('[data-pack="business"]');
  await pack.getByRole("button", { name: "Ajouter" }).click();
  await toast("Pack « Business et startup » ajouté").getByText("38 termes ajoutés à votre dictionnaire.").waitFor();
  await storeBecomes((s) => s.customVocabulary.length === 39 && s.customVocabulary[0] === "URSSAF", "pack first");
  assert.equal(await pack.getByRole("button", { name: "Ajouté" }).isDisabled(), true);
  await page.locator('[data-pack="dev"]').getByText("47 termes, 46 manquants").waitFor();
});

await step("history: editing an entry teaches the dictionary", async () => {
  await open("Historique");
  await page.getByTestId("history-description").filter({ hasText: "1 transcription · corrigez" }).waitFor();
  await page.getByText(/ · 3,2 s · TextEditor$/).waitFor();
  await page.getByRole("button", { name: "je deploie sur versel" }).click();
  await page.getByLabel("Texte de la transcription").fill("  je deploie sur versel  ");
  calls.length = 0;
  await page.getByRole("button", { name: "Enregistrer" }).click();
  await page.getByRole("button", { name: "je deploie sur versel" }).waitFor();
  assert.ok(!calls.some((call) => call.command === "history_update"), "an unchanged edit reached the back end");
  await page.getByRole("button", { name: "je deploie sur versel" }).click();
  await page.getByLabel("Texte de la transcription").fill("Je déploie sur Netlify");
  await page.keyboard.press("Control+Enter");
  await toast("Retenu : Netlify").waitFor();
  await storeBecomes((s) => s.customVocabulary.includes("Netlify"), "learned term stored");
  await open("Dictionnaire");
  await page.getByRole("button", { name: "Netlify", exact: true }).waitFor();
});

await step("history: a failed dictation's kept audio offers a retry", async () => {
  const kept = keepDictation(dataDir, 2);
  try {
    await open("Insights");
    await open("Historique");
    const notice = page.getByTestId("kept-dictation");
    await notice.getByText("Une dictée de 2 s n'a pas pu être transcrite.", { exact: false }).waitFor();
    await notice.getByRole("button", { name: "Réessayer" }).click();
    // No model here and no server chosen: the failure is said and the audio stays for a later try.
    await notice.getByRole("alert").filter({ hasText: "Modèle Whisper non chargé." }).waitFor();
    await notice.getByRole("button", { name: "Réessayer" }).waitFor();
    assert.equal((await invoke("kept_dictation_status")).kept, true);
    await page.screenshot({ path: join(shots, "history-kept-dictation.png"), fullPage: true });
  } finally {
    rmSync(kept, { force: true });
  }
});

await step("invitation page without a configured link", async () => {
  await open("Inviter un ami");
  await page.getByTestId("invite-no-link").waitFor();
  const inviteButton = page.getByRole("button", { name: "Inviter", exact: true });
  assert.equal(await inviteButton.isDisabled(), true);
  const address = page.getByLabel("Adresse email de votre ami");
  await address.fill("ami@exemple.fr");
  await address.press("Enter");
  await toast("Invitation prête").getByText("Votre client mail s'ouvre.").waitFor();
  assert.equal(await address.inputValue(), "");
});

await step("a failed save shows the error toast and keeps the previous record", async () => {
  await open("Dictée");
  const before = await switchNamed("Transcription pendant la parole").getAttribute("aria-checked");
  // A directory where the store file was: every save fails, whoever runs the test.
  renameSync(storeFile, `${storeFile}.saved`);
  mkdirSync(storeFile);
  try {
    await switchNamed("Transcription pendant la parole").click();
    // In the user's words, never the back end's English detail.
    const failure = toast("Réglage non enregistré", "Le réglage n'a pas pu être enregistré.");
    await failure.waitFor();
    assert.doesNotMatch(await failure.textContent(), /settings|store|error/i);
    assert.equal(await switchNamed("Transcription pendant la parole").getAttribute("aria-checked"), before);
  } finally {
    rmSync(storeFile, { recursive: true });
    renameSync(`${storeFile}.saved`, storeFile);
  }
});

await step("screenshots of every section, light and dark", async () => {
  await page.waitForTimeout(4200); // let the toasts leave
  const sections = ["Insights", "Dictionnaire", "Snippets", "Raccourcis", "Dictée", "Historique", "Général", "Inviter un ami"];
  for (const theme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: theme });
    const snippets = [{ id: "8c1f9a52-4d2e-4b8e-9d7a-2f4e6b1c3a90", trigger: "mon email", expansion: "camille.martin@exemple.fr" }];
    await invoke("update_settings", { settings: { ...stored(), theme: "system", snippets } });
    for (const [index, name] of sections.entries()) {
      await open(name);
      await page.waitForTimeout(350);
      const file = `${index + 1}-${name.toLowerCase().replace(/\W+/g, "-")}-${theme}.png`;
      await page.screenshot({ path: join(shots, file), fullPage: true });
    }
  }
});

await step("clearing the history asks for confirmation", async () => {
  await open("Historique");
  const clear = page.getByRole("button", { name: "Effacer tout" });
  await clear.click();
  await page.getByRole("button", { name: "Confirmer l'effacement ?" }).waitFor();
  await page.getByRole("button", { name: "Effacer tout" }).waitFor({ timeout: 4500 });
  assert.equal(await invoke("history_count"), 1, "the first click alone cleared the history");
  await clear.click();
  await page.getByRole("button", { name: "Confirmer l'effacement ?" }).click();
  await toast("Historique vidé").waitFor();
  await page.getByText("Vos transcriptions apparaîtront ici").waitFor();
  assert.equal(await invoke("history_count"), 0);
});

await step("a failed first load offers a retry, for the settings and the history", async () => {
  const refusals = { get_settings: 1, history_list: 1 };
  for (const command of Object.keys(refusals)) {
    await page.route(`**/ipc/${command}`, (route) => {
      if (refusals[command]-- <= 0) return route.continue();
      return route.fulfill({ status: 422, contentType: "application/json", body: JSON.stringify({ code: "io", message: "io error: read failed" }) });
    });
  }
  try {
    await page.reload();
    await open("Dictée");
    await page.getByText("Vos réglages n'ont pas pu être chargés.").waitFor();
    await page.screenshot({ path: join(shots, "settings-load-failed.png"), fullPage: true });
    await page.getByRole("button", { name: "Réessayer" }).click();
    await page.getByLabel("Langue principale").waitFor();
    await open("Historique");
    const failure = page.getByRole("alert").filter({ hasText: "L'historique n'a pas pu être chargé." });
    await failure.getByText("Le fichier n'a pas pu être lu ou écrit.").waitFor();
    assert.equal(await page.getByText("Vos transcriptions apparaîtront ici").count(), 0);
    await page.screenshot({ path: join(shots, "history-load-failed.png"), fullPage: true });
    await failure.getByRole("button", { name: "Réessayer" }).click();
    await page.getByText("Vos transcriptions apparaîtront ici").waitFor();
  } finally {
    await page.unrouteAll();
  }
});

await step("no page error", async () => assert.deepEqual(pageErrors, []));

await browser.close();
if (failures.length) {
  console.log(`${failures.length} step(s) failed; screenshots in ${shots}`);
  process.exit(1);
}
console.log(`all steps passed; screenshots in ${shots}`);
