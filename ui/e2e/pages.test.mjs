// The pages against a real headless ulo-voice in Chromium:
//   node pages.test.mjs <ulo-voice> <screenshot dir> [<test model maker>]
// Screenshots (light and dark) land in the screenshot dir for a person to look at.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { execFileSync, spawn } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { call, invoke, pageUrl, serves, startApp } from "./app.mjs";
import { launchBrowser, openPage } from "./browser.mjs";
import { keepDictation } from "./kept-dictation.mjs";
import { startChatServer, startModelServer, startRecognitionServer } from "./model-server.mjs";

const [binary, screenshotDir, modelMaker] = process.argv.slice(2);
if (!binary || !screenshotDir) {
  console.error("usage: node pages.test.mjs <ulo-voice> <screenshot dir> [<test model maker>]");
  process.exit(2);
}
mkdirSync(screenshotDir, { recursive: true });

async function unservedCommands(app) {
  const missing = new Set();
  for (const command of ["overlay_current_state", "overlay_notch_metrics", "permissions_status"]) {
    if (!(await serves(app, command))) missing.add(command);
  }
  // The others change state when they run, so they are only assumed missing
  // alongside the harmless ones of the same area.
  if (missing.has("overlay_current_state")) ["overlay_cancel", "overlay_confirm", "window_start_drag"].forEach((c) => missing.add(c));
  if (missing.has("permissions_status")) ["show_settings_window", "hide_onboarding_window"].forEach((c) => missing.add(c));
  return missing;
}

const schemes = ["light", "dark"];

async function screenshots(context, url, name, unserved, ready) {
  for (const colorScheme of schemes) {
    const { page, errors } = await openPage(context, url, unserved);
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await ready(page);
    await page.screenshot({ path: join(screenshotDir, `${name}-${colorScheme}.png`), fullPage: true });
    assert.deepEqual(errors, [], `${name} (${colorScheme}) logged errors`);
    await page.close();
  }
}

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

describe("pages served by the headless app", () => {
  let app;
  let unserved;
  let context;
  before(async () => {
    app = await startApp(binary, { ULO_MODEL_BASE_URL: "http://127.0.0.1:1" });
    unserved = await unservedCommands(app);
    if (unserved.size) console.log(`# not served by this binary yet: ${[...unserved].join(", ")}`);
    context = await browser.newContext({ viewport: { width: 900, height: 700 }, locale: "fr-FR" });
  });
  after(async () => {
    await context?.close();
    await app?.stop();
  });

  it("shows the insights of a seeded history", async () => {
    const texts = [
      ["Bonjour à tous, voici le compte rendu de la réunion de ce matin.", 6000, "org.gnome.TextEditor"],
      ["Merci de confirmer votre présence avant vendredi midi.", 4000, "org.gnome.TextEditor"],
      ["Je vous envoie les documents dans la journée.", 3000, "firefox"],
    ];
    for (const [text, durationMs, appContext] of texts) {
      await invoke(app, "history_record", { text, durationMs, appContext });
    }
    const stats = await invoke(app, "history_stats");
    assert.equal(stats.totalDictations, 3);

    const opened = Date.now();
    const { page, errors } = await openPage(context, pageUrl(app, "/index.html", "settings"), unserved);
    await page.getByRole("heading", { name: "Insights" }).waitFor();
    const rows = page.locator(".tile-rows");
    await rows.getByText("mots dictés").waitFor();
    console.log(`# insights: figures drawn ${Date.now() - opened} ms after navigation started`);
    assert.equal((await rows.locator("dt").first().textContent()).trim(), String(stats.totalWords));
    assert.match(await rows.textContent(), /3dictées/);
    assert.match(await page.locator(".week-figures").textContent(), new RegExp(`Dictées${stats.daily.slice(7).reduce((s, d) => s + d.dictations, 0)}`));
    // Two applications, labelled by the last part of their identifiers.
    await page.getByText("TextEditor").waitFor();
    await page.getByText("67 %").waitFor();
    assert.equal(await page.title(), "Ulo Voice — Settings");
    // The day detail is reachable from the keyboard, not only on hover.
    await page.locator(".chart-day").last().focus();
    assert.match(await page.getByTestId("chart-hover").textContent(), new RegExp(`${stats.wordsToday} mots · 3 dictées`));
    assert.deepEqual(errors, []);
    await page.close();

    await screenshots(context, pageUrl(app, "/index.html", "settings"), "insights", unserved, (p) =>
      p.getByText("Usage par app").waitFor(),
    );
  });

  it("shows today's figures in the tray panel", async () => {
    const stats = await invoke(app, "history_stats");
    const tray = await browser.newContext({ viewport: { width: 300, height: 420 }, locale: "fr-FR" });
    try {
      const opened = Date.now();
      const { page, errors } = await openPage(tray, pageUrl(app, "/tray.html", "tray-panel"), unserved);
      await page.getByText("mots / minute").waitFor();
      console.log(`# tray panel: figures drawn ${Date.now() - opened} ms after navigation started`);
      const figures = page.locator(".tray-figure strong");
      assert.equal((await figures.nth(0).textContent()).trim(), String(stats.wordsToday));
      assert.equal((await figures.nth(1).textContent()).trim(), `${stats.currentStreakDays} j`);
      await page.getByText("14 derniers jours").waitFor();
      await page.getByRole("button", { name: "Ouvrir Aurelo" }).waitFor();
      await page.getByRole("button", { name: "Quitter Aurelo" }).waitFor();
      assert.deepEqual(errors, []);
      await page.close();
      await screenshots(tray, pageUrl(app, "/tray.html", "tray-panel"), "tray", unserved, (p) =>
        p.getByText("mots / minute").waitFor(),
      );
    } finally {
      await tray.close();
    }
  });

  it("counts the time saved under « Aujourd'hui » from today's dictations only", async () => {
    // A long day yesterday and a short one today: the figure is today's
    // (400 words typed take 10 min, 1 min spoken → 9 min), not the total's.
    const stats = {
      ...(await invoke(app, "history_stats")),
      totalWords: 4400,
      totalSpeakingMs: 660000,
      daily: [
        { date: "2026-12-14", words: 4000, dictations: 40, speakingMs: 600000 },
        { date: "2026-12-15", words: 400, dictations: 4, speakingMs: 60000 },
      ],
    };
    const tray = await browser.newContext({ viewport: { width: 300, height: 420 }, locale: "fr-FR" });
    try {
      await tray.route("**/ipc/history_stats", (route) => route.fulfill({ json: stats }));
      const { page, errors } = await openPage(tray, pageUrl(app, "/tray.html", "tray-panel"), unserved);
      const saved = page.locator(".tray-figure").filter({ hasText: "gagnées" }).locator("strong");
      await saved.waitFor();
      assert.equal((await saved.textContent()).trim(), "9 min");
      assert.deepEqual(errors, []);
    } finally {
      await tray.close();
    }
  });

  it("draws the overlay from the settings and follows a preview", async (t) => {
    const overlay = await browser.newContext({ viewport: { width: 480, height: 220 } });
    try {
      const settings = await invoke(app, "get_settings");
      const { page, errors } = await openPage(overlay, pageUrl(app, "/overlay.html", "overlay"), unserved);
      // Under the notch (the default) the page draws the island, elsewhere the capsule.
      await page.getByTestId(settings.overlayPosition === "notch" ? "island" : "resting-pill").waitFor();
      await screenshots(overlay, pageUrl(app, "/overlay.html", "overlay"), "overlay-idle-island", unserved, (p) =>
        p.getByTestId("island").waitFor(),
      );

      await invoke(app, "update_settings", { settings: { ...settings, overlayPosition: "bottom-center" } });
      await page.getByTestId("resting-pill").waitFor();
      await invoke(app, "update_settings", { settings: { ...settings, overlayPosition: "notch" } });
      await page.getByTestId("island").waitFor();
      await invoke(app, "update_settings", { settings: { ...settings, overlayPosition: "bottom-center" } });
      await page.getByTestId("resting-pill").waitFor();
      await screenshots(overlay, pageUrl(app, "/overlay.html", "overlay"), "overlay-idle-capsule", unserved, (p) =>
        p.getByTestId("resting-pill").waitFor(),
      );
      assert.deepEqual(errors, []);

      const preview = await call(app, "overlay_preview");
      if (preview.status === 400 && preview.body?.code === "shell") {
        t.skip("overlay_preview is not served by this binary: the scripted dictation is skipped");
        return;
      }
      assert.equal(preview.status, 200);
      await page.getByTestId("capsule").waitFor();
      await page.getByRole("button", { name: "Annuler" }).waitFor();
      await page.getByRole("button", { name: "Valider" }).waitFor();
      await page.locator(".badge-pill", { hasText: "FR" }).waitFor();
      await page.screenshot({ path: join(screenshotDir, "overlay-listening.png") });
      await page.getByTestId("resting-pill").waitFor({ timeout: 6000 });
      assert.deepEqual(errors, []);

      // No model here: a dictation fails with an error in the user's words,
      // and the next dictation (a preview) starts clean.
      assert.equal((await call(app, "start_recording")).status, 422);
      const failure = page.locator(".row-text.error-text");
      await failure.waitFor();
      assert.equal(await failure.textContent(), "Modèle Whisper non chargé. Téléchargez-le dans Réglages, onglet Général.");
      await page.screenshot({ path: join(screenshotDir, "overlay-error.png") });
      assert.equal((await call(app, "overlay_preview")).status, 200);
      await page.getByRole("button", { name: "Valider" }).waitFor();
      assert.equal(await failure.count(), 0, "the earlier error stayed on the new dictation");
      await page.getByTestId("resting-pill").waitFor({ timeout: 6000 });

      // The audio of an earlier failed dictation is kept: the error offers to
      // recognise it again, and says why that failed too.
      const kept = keepDictation(join(app.home, ".local", "share", "com.quenlar.voice"), 2);
      try {
        assert.equal((await call(app, "start_recording")).status, 422);
        await page.getByRole("button", { name: "Réessayer" }).click();
        await page.getByRole("button", { name: "Réessayer" }).waitFor();
        assert.equal(await failure.textContent(), "Modèle Whisper non chargé. Téléchargez-le dans Réglages, onglet Général.");
        await page.screenshot({ path: join(screenshotDir, "overlay-error-retry.png") });
      } finally {
        rmSync(kept, { force: true });
      }
    } finally {
      await overlay.close();
    }
  });
});

// The second walk uses the server the first one chose.
describe("a machine that recognises on a server", () => {
  let app;
  let recognition;
  before(async () => {
    recognition = await startRecognitionServer();
    app = await startApp(binary, { ULO_MODEL_BASE_URL: "http://127.0.0.1:1", OMP_WAIT_POLICY: "passive" });
  });
  after(async () => {
    await app?.stop();
    await recognition?.close();
  });

  it("continues past the model step with a tested server and no model", async () => {
    const unserved = await unservedCommands(app);
    const context = await browser.newContext({ viewport: { width: 680, height: 720 }, locale: "fr-FR" });
    try {
      const { page, errors } = await openPage(context, pageUrl(app, "/onboarding.html", "onboarding"), unserved);
      await page.getByRole("button", { name: "Commencer" }).click();
      await page.getByRole("heading", { name: "Le moteur de dictée" }).waitFor();
      const next = page.getByRole("button", { name: "Continuer" });
      assert.equal(await next.isDisabled(), true);
      await page.getByRole("button", { name: "J'ai un serveur de reconnaissance" }).click();
      const address = page.getByLabel("Adresse du serveur");
      await address.fill("http://127.0.0.1:1");
      await page.getByRole("button", { name: "Tester" }).click();
      await page.getByTestId("server-choice").getByText("Serveur de reconnaissance injoignable.").waitFor();
      assert.equal(await next.isDisabled(), true);
      assert.equal((await invoke(app, "get_settings")).recognizer, "local");

      await address.fill(recognition.url);
      await page.getByRole("button", { name: "Tester" }).click();
      await page.getByTestId("server-choice").getByRole("status").filter({ hasText: /Serveur prêt : aller-retour de \d+ ms/ }).waitFor();
      await page.waitForFunction(() => !document.querySelector(".step-frame.leaving"));
      await page.screenshot({ path: join(screenshotDir, "onboarding-server-light.png") });
      const settings = await invoke(app, "get_settings");
      assert.deepEqual([settings.recognizer, settings.recognizerUrl, settings.recognizerKind], ["server", recognition.url, "whispercpp"]);
      assert.equal(recognition.state.requests, 1);
      await next.click();
      await page.getByRole("heading", { name: "La correction IA (facultatif)" }).waitFor();
      // The unreachable server's refusal is the browser's console line for its 422, expected here.
      assert.deepEqual(errors.filter((error) => !error.includes("/ipc/recognizer_test")), []);
    } finally {
      await context.close();
    }
  });

  it("recognises a failed dictation's kept audio again from the history", async () => {
    const unserved = await unservedCommands(app);
    const context = await browser.newContext({ viewport: { width: 1100, height: 720 }, locale: "fr-FR" });
    const kept = keepDictation(join(app.home, ".local", "share", "com.quenlar.voice"), 2, { voiced: true });
    try {
      const { page } = await openPage(context, pageUrl(app, "/index.html", "settings"), unserved);
      await page.getByRole("navigation").getByRole("button", { name: "Historique", exact: true }).click();
      const notice = page.getByTestId("kept-dictation");
      await notice.getByRole("button", { name: "Réessayer" }).click();
      await page.locator(".toast").filter({ hasText: "Dictée transcrite : « Bonjour. »" }).waitFor();
      await notice.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Bonjour.", exact: true }).waitFor();
      assert.equal(existsSync(kept), false);
    } finally {
      rmSync(kept, { force: true });
      await context.close();
    }
  });
});

/** Whether something already answers at `url` (a model server of the machine itself). */
async function answers(url) {
  try {
    await fetch(url, { signal: AbortSignal.timeout(500) });
    return true;
  } catch {
    return false;
  }
}

describe("onboarding with no model", { skip: !modelMaker && "no test model maker given" }, () => {
  let app;
  let server;
  let workDir;
  // A language-model server where LM Studio listens, when that port is free
  // and Ollama's (asked first) is silent: the onboarding must offer it.
  let lmStudio = null;
  before(async () => {
    if (!(await answers("http://127.0.0.1:11434/v1/models"))) {
      lmStudio = await startChatServer({ port: 1234 }).catch(() => null);
    }
    workDir = mkdtempSync(join(tmpdir(), "ulo-model-"));
    const model = join(workDir, "model.bin");
    execFileSync(modelMaker, [model], { stdio: "ignore" });
    // Whichever variant this machine's speed recommends.
    server = await startModelServer("*", model, { pieces: 20, pauseMs: 200 });
    app = await startApp(binary, { ULO_MODEL_BASE_URL: server.url, OMP_WAIT_POLICY: "passive" });
  });
  after(async () => {
    await app?.stop();
    await server?.close();
    await lmStudio?.close();
    rmSync(workDir, { recursive: true, force: true });
  });

  it("offers the variant recommended by this machine's speed and walks to the first dictation", async () => {
    const unserved = await unservedCommands(app);
    const context = await browser.newContext({ viewport: { width: 680, height: 560 }, locale: "fr-FR" });
    try {
      const { page, errors } = await openPage(context, pageUrl(app, "/onboarding.html", "onboarding"), unserved);
      await page.getByRole("heading", { name: "Bienvenue sur Aurelo" }).waitFor();
      await page.screenshot({ path: join(screenshotDir, "onboarding-welcome-light.png") });
      await page.getByRole("button", { name: "Commencer" }).click();
      await page.getByRole("heading", { name: "Le moteur de dictée" }).waitFor();
      // Each variant's speed is measured first (seconds), then the most accurate fast one is offered.
      const offer = page.getByRole("button", { name: /^Télécharger / });
      await offer.waitFor({ timeout: 180_000 });
      await page.getByRole("button", { name: "Autre modèle…" }).click();
      await page.getByTestId("variant-medium").waitFor();
      await page.screenshot({ path: join(screenshotDir, "onboarding-model-offer-light.png") });
      await offer.click();
      await page.getByText("Téléchargement…").waitFor();
      await page.screenshot({ path: join(screenshotDir, "onboarding-download-light.png") });
      await page.getByText("Moteur prêt").waitFor({ timeout: 60_000 });
      assert.equal((await invoke(app, "model_status")).status, "ready");
      await page.screenshot({ path: join(screenshotDir, "onboarding-model-light.png") });
      await page.getByRole("button", { name: "Continuer" }).click();
      await page.getByRole("heading", { name: "La correction IA (facultatif)" }).waitFor();
      const use = page.getByRole("button", { name: /^Utiliser / });
      const nothing = page.getByText(/^Aucun serveur de modèle ne répond/);
      await use.or(nothing).first().waitFor();
      await page.waitForFunction(() => !document.querySelector(".step-frame.leaving"));
      await page.screenshot({ path: join(screenshotDir, "onboarding-correction-light.png") });
      if (lmStudio) {
        assert.equal(await use.textContent(), "Utiliser LM Studio");
        await use.click();
        await page.getByRole("heading", { name: "Trois autorisations" }).waitFor();
        const settings = await invoke(app, "get_settings");
        assert.deepEqual([settings.llmProvider, settings.llmBaseUrl, settings.llmModel], ["openai", "http://127.0.0.1:1234/v1", "qwen2.5:3b"]);
      } else {
        // This machine's own servers are not ours to configure: pass.
        await page.getByRole("button", { name: (await nothing.count()) ? "Continuer" : "Plus tard" }).click();
        await page.getByRole("heading", { name: "Trois autorisations" }).waitFor();
      }
      await page.getByText("Microphone", { exact: true }).waitFor();
      await page.getByRole("button", { name: "Continuer quand même (la dictée peut ne pas fonctionner)" }).click();
      await page.getByRole("heading", { name: "Votre première dictée, en vrai" }).waitFor();
      await page.locator(".keycap", { hasText: "Alt Gr" }).waitFor();
      // With no text editor installed the button says so instead of doing nothing.
      const editors = ["gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma", "featherpad", "leafpad"];
      const path = (process.env.PATH ?? "").split(":");
      if (!editors.some((editor) => path.some((dir) => existsSync(join(dir, editor))))) {
        await page.getByRole("button", { name: "Ouvrir un éditeur de texte" }).click();
        await page.getByRole("alert").filter({ hasText: "Aucun éditeur de texte n'a été trouvé" }).waitFor();
      }
      await page.emulateMedia({ colorScheme: "dark" });
      await page.screenshot({ path: join(screenshotDir, "onboarding-dictation-dark.png") });
      // The refused opening is the browser's console line for its 422, expected here.
      assert.deepEqual(errors.filter((error) => !error.includes("/ipc/permissions_open_app")), []);
    } finally {
      await context.close();
    }
  });
});


// GNOME's settings store on a private session bus (dconf activated there),
// shared by the app and the test through one config and runtime directory.
const mediaKeysSchema = "/usr/share/glib-2.0/schemas/org.gnome.settings-daemon.plugins.media-keys.gschema.xml";
const mediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const customRoot = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings";

async function startGnomeSettingsBus() {
  const dir = mkdtempSync(join(tmpdir(), "ulo-gnome-"));
  const environment = {
    PATH: process.env.PATH,
    HOME: dir,
    XDG_CONFIG_HOME: join(dir, "config"),
    XDG_RUNTIME_DIR: join(dir, "runtime"),
    GSETTINGS_BACKEND: "dconf",
  };
  mkdirSync(environment.XDG_RUNTIME_DIR, { mode: 0o700 });
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    env: environment,
    stdio: ["ignore", "pipe", "pipe"],
  });
  // Its log (activations, fd limits) is only worth showing when it fails.
  let log = "";
  daemon.stderr.on("data", (chunk) => (log += chunk));
  const address = await new Promise((resolve, reject) => {
    let printed = "";
    daemon.stdout.on("data", (chunk) => {
      printed += chunk;
      if (printed.includes("\n")) resolve(printed.trim());
    });
    daemon.once("exit", (code) => reject(new Error(`dbus-daemon exited with ${code}:\n${log}`)));
  });
  const exited = new Promise((resolve) => daemon.once("exit", resolve));
  Object.assign(environment, { DBUS_SESSION_BUS_ADDRESS: address });
  const gsettings = (...args) => execFileSync("gsettings", args, { env: environment, encoding: "utf8" }).trim();
  return {
    environment,
    gsettings,
    // One key of a custom shortcut, read or (with a value) written.
    entry: (id, key, ...value) =>
      gsettings(value.length ? "set" : "get", `${mediaKeys}.custom-keybinding:${customRoot}/${id}/`, key, ...value),
    async stop() {
      if (daemon.exitCode === null) {
        daemon.kill("SIGTERM");
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

describe("settings on a GNOME Wayland session", { skip: !existsSync(mediaKeysSchema) && "GNOME's shortcut schemas are not installed" }, () => {
  let bus;
  let app;
  before(async () => {
    bus = await startGnomeSettingsBus();
    // The user's own shortcut already holds the default dictation key.
    bus.entry("custom0", "name", "Notes");
    bus.entry("custom0", "command", "gnote");
    bus.entry("custom0", "binding", "<Super><Alt>d");
    bus.gsettings("set", mediaKeys, "custom-keybindings", `['${customRoot}/custom0/']`);
    // No compositor is needed: the guidance reads the session from the
    // environment. The app keeps its own HOME; dconf follows the XDG dirs.
    const { HOME: _busHome, ...settingsStore } = bus.environment;
    app = await startApp(binary, {
      ...settingsStore,
      XDG_CURRENT_DESKTOP: "GNOME",
      WAYLAND_DISPLAY: "wayland-ulo-test",
      ULO_MODEL_BASE_URL: "http://127.0.0.1:1",
    });
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
  });

  it("offers the toggle commands and adds the user's keys to GNOME's custom shortcuts", async () => {
    const guidance = await invoke(app, "permissions_guidance");
    assert.deepEqual([guidance.session, guidance.shortcutReach, guidance.desktopShortcuts], ["wayland", "none", "gnome"]);
    const unserved = await unservedCommands(app);
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 }, locale: "fr-FR" });
    try {
      await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: app.origin });
      const { page, errors } = await openPage(context, pageUrl(app, "/index.html", "settings"), unserved);
      await page.emulateMedia({ reducedMotion: "reduce" });
      await page.getByRole("navigation").getByRole("button", { name: "Raccourcis", exact: true }).click();
      const section = page.locator("section.group").filter({ has: page.getByRole("heading", { name: "Dans toutes les apps" }) });
      await section.waitFor();
      const commands = await section.locator("code").allTextContents();
      assert.deepEqual(commands, [guidance.toggleCommand, guidance.commandToggleCommand]);
      await section.getByRole("button", { name: "Copier la commande" }).first().click();
      await section.getByRole("button", { name: "Copiée" }).waitFor();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), guidance.toggleCommand);

      // Alt Gr, the default, is no GNOME accelerator: GNOME's defaults are asked for.
      const outcome = section.getByTestId("desktop-shortcuts-outcome");
      await section.getByText("Super+Alt+D pour la dictée, Super+Alt+C pour le mode commande").waitFor();
      await section.getByRole("button", { name: "Ajouter le raccourci à GNOME" }).click();
      await outcome.filter({ hasText: "GNOME n'a pas pu l'ajouter (Super+Alt+D sert déjà au raccourci « Notes »)." }).waitFor();
      assert.equal(bus.gsettings("get", mediaKeys, "custom-keybindings"), `['${customRoot}/custom0/']`);
      await page.screenshot({ path: join(screenshotDir, "settings-gnome-shortcuts-refused-light.png"), fullPage: true });

      // A dictation key GNOME can bind is the one asked for.
      await page.getByRole("button", { name: "Super Maj V", exact: true }).click();
      await section.getByText("Super+Shift+V pour la dictée, Super+Alt+C pour le mode commande").waitFor();
      assert.equal(await outcome.count(), 0, "GNOME's refusal of other keys stayed");
      await section.getByRole("button", { name: "Ajouter le raccourci à GNOME" }).click();
      await outcome.filter({ hasText: "Ajouté à GNOME : Super+Shift+V démarre et arrête la dictée, Super+Alt+C le mode commande." }).waitFor();
      assert.equal(bus.entry("ulo-voice-toggle", "binding"), "'<Super><Shift>v'");
      assert.equal(bus.entry("ulo-voice-toggle", "command"), `'${guidance.toggleCommand}'`);
      assert.equal(bus.entry("ulo-voice-command-toggle", "binding"), "'<Super><Alt>c'");
      assert.equal(bus.entry("custom0", "binding"), "'<Super><Alt>d'");
      for (const colorScheme of schemes) {
        await page.emulateMedia({ colorScheme });
        await section.screenshot({ path: join(screenshotDir, `settings-gnome-shortcuts-${colorScheme}.png`) });
      }
      assert.deepEqual(errors.filter((error) => !error.includes("/ipc/desktop_shortcuts_add")), []);
    } finally {
      await context.close();
    }
  });
});
