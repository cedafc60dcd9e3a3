// The correction's provider card in Chromium against its own headless
// ulo-voice: a private session bus with an unlocked Secret Service for the
// keys, and a loopback OpenAI-compatible model server.
//   node llm-provider.mjs <ulo-voice> <screenshot dir>
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { invoke, pageUrl, startApp } from "../app.mjs";
import { launchBrowser } from "../browser.mjs";
import { startChatServer } from "../model-server.mjs";

const [binary, shots] = process.argv.slice(2);
if (!binary || !shots) {
  console.error("usage: node llm-provider.mjs <ulo-voice> <screenshot dir>");
  process.exit(2);
}
mkdirSync(shots, { recursive: true });

const services = [];
function run(command, args, env) {
  const child = spawn(command, args, { env, stdio: ["pipe", "pipe", "ignore"] });
  services.push(child);
  return child;
}

/** A private session bus and, where gnome-keyring is installed, an unlocked Secret Service on it. */
async function startSecretService(home) {
  const bus = run("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { PATH: process.env.PATH });
  const address = await new Promise((resolve, reject) => {
    bus.stdout.once("data", (chunk) => resolve(String(chunk).trim()));
    bus.once("error", reject);
  });
  const runtime = join(home, "runtime");
  mkdirSync(runtime, { mode: 0o700 });
  const env = { PATH: process.env.PATH, HOME: home, XDG_RUNTIME_DIR: runtime, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = run("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], env);
  keyring.once("error", () => undefined);
  // Its password must not be empty, or it makes no login keyring.
  keyring.stdin.end("e2e-llm");
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      const names = execFileSync("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/", "org.freedesktop.DBus.ListNames"], { env, encoding: "utf8" });
      if (names.includes('"org.freedesktop.secrets"')) return { address, keys: true };
    } catch {
      // The bus is still starting.
    }
    await sleep(100);
  }
  return { address, keys: false };
}

const work = mkdtempSync(join(tmpdir(), "ulo-llm-card-"));
const secrets = await startSecretService(work);
const server = await startChatServer({ models: ["qwen2.5:3b"], reply: "Bonjour, c'est prêt.", firstTokenMs: 150 });
const app = await startApp(binary, { DBUS_SESSION_BUS_ADDRESS: secrets.address, ULO_MODEL_BASE_URL: "http://127.0.0.1:9" });
const storeFile = join(app.home, ".local", "share", "com.quenlar.voice", "ulo-voice.store.json");
const stored = () => JSON.parse(readFileSync(storeFile, "utf8")).settings;

async function storeBecomes(check, what) {
  for (let attempt = 0; attempt < 50; attempt++) {
    try {
      if (check(stored())) return;
    } catch {
      // The file is being replaced; read it again.
    }
    await sleep(100);
  }
  assert.fail(`store file never showed ${what}: ${JSON.stringify(stored())}`);
}

const browser = await launchBrowser();
const context = await browser.newContext({ viewport: { width: 1100, height: 900 }, locale: "fr-FR" });
const page = await context.newPage();
const pageErrors = [];
page.on("pageerror", (error) => pageErrors.push(error.message));
// Every answer of the back end, to show that none carries the key back.
const answers = [];
page.on("response", (response) => {
  if (new URL(response.url()).pathname.startsWith("/ipc/") && !response.url().includes("/ipc/events")) {
    answers.push(response.text().catch(() => ""));
  }
});

const failures = [];
async function step(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${String(error.message ?? error).split("\n").join("\n     ")}`);
    await page.screenshot({ path: join(shots, `failed-llm-${name.replace(/\W+/g, "-")}.png`), fullPage: true });
  }
}

const open = (name) => page.getByRole("navigation").getByRole("button", { name, exact: true }).click();
const switchNamed = (name) => page.getByRole("switch", { name, exact: true });
const toast = (title) => page.locator(".toast").filter({ hasText: title }).first();
const card = page.getByTestId("llm-provider-card");
const service = page.getByLabel("Service de correction");
const modelInput = card.getByRole("combobox", { name: "Modèle", exact: true });
const keyInput = card.getByLabel("Clé d'API");
const testResult = page.getByTestId("llm-test-result");
const chooseService = (label) => service.selectOption({ label });
// The result of this click, not an earlier one still shown.
const testConnection = async () => {
  await page.evaluate(() => document.querySelector('[data-testid="llm-test-result"]')?.setAttribute("data-earlier", ""));
  await card.getByRole("button", { name: "Tester la connexion" }).click();
  const result = page.locator('[data-testid="llm-test-result"]:not([data-earlier])');
  await result.waitFor();
  return (await result.textContent()).trim();
};
const typeModel = async (model) => {
  await modelInput.fill(model);
  await modelInput.press("Enter");
  await storeBecomes((s) => s.llmModel === model, `model ${model}`);
};
/** Waits until `read` gives `expected` (the page follows the store a moment later). */
async function becomes(read, expected, what) {
  let value;
  for (let attempt = 0; attempt < 50; attempt++) {
    value = await read();
    if (value === expected) return;
    await sleep(100);
  }
  assert.fail(`${what}: ${JSON.stringify(value)}, expected ${JSON.stringify(expected)}`);
}
const photograph = async (name) => {
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme, reducedMotion: "reduce" });
    await page.waitForTimeout(150);
    await page.locator(".group", { has: card }).screenshot({ path: join(shots, `${name}-${colorScheme}.png`) });
  }
  await page.emulateMedia({ colorScheme: "light" });
};

await page.goto(pageUrl(app, "/index.html", "settings"));
await page.locator(".insights").waitFor();

await step("unconfigured: the switch says so and leads to the service choice", async () => {
  await open("Dictée");
  await page.getByTestId("correction-unconfigured").filter({ hasText: "Non configurée" }).waitFor();
  assert.equal(await switchNamed("Correction automatique").count(), 0);
  const group = page.locator(".group", { has: card });
  assert.doesNotMatch(await group.locator(".group-header").textContent(), /Incluse avec Aurelo/);
  await page.getByRole("button", { name: "Choisir un service" }).click();
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Service de correction");
  await photograph("llm-card-unconfigured");
});

await step("presets save the provider and the address; the key only beyond this machine", async () => {
  // [label, provider, address, model saved, key field]
  const table = [
    ["Mistral", "openai", "https://api.mistral.ai/v1", "mistral-small-latest", true],
    ["LM Studio", "openai", "http://127.0.0.1:1234/v1", null, false],
    ["llama.cpp", "openai", "http://127.0.0.1:8080/v1", null, false],
    ["OpenAI", "openai", "https://api.openai.com/v1", "gpt-4o-mini", true],
    ["Sur cette machine (Ollama)", "openai", "http://127.0.0.1:11434/v1", null, false],
    ["Anthropic", "anthropic", "", null, true],
  ];
  for (const [label, provider, address, model, key] of table) {
    await chooseService(label);
    await storeBecomes(
      (s) => s.llmProvider === provider && s.llmBaseUrl === address && (model === null || s.llmModel === model),
      `${label}: ${provider} ${address} ${model ?? ""}`,
    );
    await keyInput.waitFor({ state: key ? "visible" : "hidden", timeout: 3000 }).catch(() => assert.fail(`${label}: key field`));
    await becomes(() => service.evaluate((choice) => choice.selectedOptions[0].textContent), label, "the service shown");
  }
  // Anthropic keeps its own model choice.
  await card.getByRole("radio", { name: "Sonnet (précis)" }).click();
  await storeBecomes((s) => s.cleanupModel === "sonnet", "cleanupModel sonnet");
});

await step("another service: its model list, the first model taken", async () => {
  const listed = server.state.requests.length;
  await chooseService("Autre service compatible OpenAI");
  const address = card.getByLabel("Adresse du service");
  await address.fill(server.baseUrl);
  await address.press("Enter");
  await storeBecomes((s) => s.llmProvider === "openai" && s.llmBaseUrl === server.baseUrl, "the stand-in's address");
  await storeBecomes((s) => s.llmModel === "qwen2.5:3b", "the listed model adopted");
  await becomes(() => modelInput.inputValue(), "qwen2.5:3b", "the model field");
  assert.deepEqual(await card.locator("datalist option").evaluateAll((options) => options.map((o) => o.value)), ["qwen2.5:3b"]);
  await card.getByText("1 modèle proposé par ce service.").waitFor();
  assert.ok(server.state.requests.slice(listed).some((request) => request.method === "GET" && request.url === "/v1/models"));
  await page.getByText("La correction tourne sur cette machine : rien ne part de cet ordinateur.").waitFor();
  assert.equal(await switchNamed("Correction automatique").getAttribute("aria-checked"), "true");
});

await step("connection test: the answer's times, a missing model, in French", async () => {
  const text = await testConnection();
  assert.match(text, /^Connexion réussie avec qwen2\.5:3b : premier mot en [\d\u202f]+ ms, réponse complète en [\d\u202f]+ ms\.$/);
  const [first, total] = [...text.matchAll(/en ([\d\u202f]+) ms/g)].map((match) => Number(match[1].replace(/\u202f/g, "")));
  assert.ok(first >= 150, `first token after ${first} ms, the server waits 150`);
  assert.ok(total > first, `the whole answer after ${total} ms, its first token after ${first}`);
  const request = server.state.requests.at(-1);
  assert.equal(request.url, "/v1/chat/completions");
  assert.equal(request.body.model, "qwen2.5:3b");
  assert.equal(request.body.stream, true);
  assert.equal(request.authorization, null, "a key was sent where none is stored");
  await photograph("llm-card-tested");

  await typeModel("absent-model");
  await testResult.waitFor({ state: "detached", timeout: 3000 }).catch(() => assert.fail("a result about another model stayed"));
  assert.equal(await testConnection(), "Ce modèle n'existe pas sur ce service.");
  await typeModel("qwen2.5:3b");
});

await step("key: stored in the secret store, never shown back, sent to the service, removable", async () => {
  if (!secrets.keys) {
    console.log("     (skipped: no Secret Service; gnome-keyring-daemon is not installed)");
    return;
  }
  const secret = `sk-e2e-${Math.random().toString(36).slice(2)}`;
  await keyInput.fill(secret);
  await card.getByRole("button", { name: "Enregistrer" }).click();
  await toast("Clé enregistrée").waitFor();
  await card.locator(".key-state").filter({ hasText: "Clé enregistrée" }).waitFor();
  assert.equal(await keyInput.count(), 0, "the key field stays once the key is stored");
  const values = await page.evaluate(() => [...document.querySelectorAll("input, textarea")].map((field) => field.value));
  assert.ok(!values.some((value) => value.includes(secret)), "a field still holds the key");
  assert.ok(!(await page.content()).includes(secret), "the key is in the page");
  assert.ok(!(await page.locator("body").innerText()).includes(secret), "the key is in the page's text");
  assert.ok(!readFileSync(storeFile, "utf8").includes(secret), "the key is in the store file");
  assert.ok(!(await Promise.all(answers)).some((body) => body.includes(secret)), "a command answered with the key");
  await page.screenshot({ path: join(shots, "llm-card-key-saved.png"), fullPage: true });

  server.state.requireKey = secret;
  try {
    assert.match(await testConnection(), /^Connexion réussie/);
    assert.equal(server.state.requests.at(-1).authorization, `Bearer ${secret}`);
    await card.getByRole("button", { name: "Supprimer" }).click();
    await toast("Clé supprimée").waitFor();
    await card.locator(".key-state").waitFor({ state: "detached" });
    assert.equal(await testConnection(), "Clé refusée par le service. Vérifiez-la ou enregistrez-en une autre.");
  } finally {
    server.state.requireKey = null;
  }
});

await step("plain http to the internet is refused, in French", async () => {
  await chooseService("Autre service compatible OpenAI");
  const address = card.getByLabel("Adresse du service");
  await address.fill("http://llm.exemple.com/v1");
  await address.press("Enter");
  await storeBecomes((s) => s.llmBaseUrl === "http://llm.exemple.com/v1", "the plain-http address");
  await card.locator(".row-note").getByText(/^Adresse refusée : en http:\/\/ simple/).waitFor();
  await page.getByText("L'adresse du service choisi est refusée : voir ci-dessous.").waitFor();
  await photograph("llm-card-insecure");
  await card.getByLabel("Adresse du service").waitFor({ state: "visible" });
  await card.getByLabel("Adresse du service").fill(server.baseUrl);
  await card.getByLabel("Adresse du service").press("Enter");
  await storeBecomes((s) => s.llmBaseUrl === server.baseUrl && s.llmModel === "qwen2.5:3b", "the stand-in again");
});

await step("strict local mode: a model on this machine still corrects, any other is refused", async () => {
  await open("Général");
  await switchNamed("Mode local strict").click();
  await storeBecomes((s) => s.localOnly === true, "localOnly on");
  await page.getByText("La correction tourne sur cette machine : le texte transcrit ne quitte pas cet ordinateur.").waitFor();
  await page.getByText("Coupe tout envoi : la correction IA et le mode commande passent par le modèle de cette machine").waitFor();
  await page.locator(".group", { hasText: "Des compteurs mesurés en direct" }).screenshot({ path: join(shots, "llm-privacy-local-only.png") });
  await open("Dictée");
  await page.getByText("Mode local strict : la correction tourne sur cette machine, rien ne part de cet ordinateur.").waitFor();
  const correction = switchNamed("Correction automatique");
  assert.equal(await correction.isDisabled(), false);
  assert.equal(await correction.getAttribute("aria-checked"), "true");
  assert.match(await testConnection(), /^Connexion réussie/);
  await photograph("llm-card-local-only");

  await chooseService("Mistral");
  await storeBecomes((s) => s.llmBaseUrl === "https://api.mistral.ai/v1", "Mistral under strict local mode");
  await page.getByText("Neutralisée par le mode local strict (Réglages, onglet Général) : seul un service sur cette machine est permis.").waitFor();
  assert.equal(await correction.isDisabled(), true);
  assert.equal(await correction.getAttribute("aria-checked"), "false");
  await photograph("llm-card-refused");
});

await step("no page error", async () => assert.deepEqual(pageErrors, []));

await browser.close();
await app.stop();
await server.close();
for (const child of services.reverse()) child.kill("SIGTERM");
rmSync(work, { recursive: true, force: true });
if (failures.length) {
  console.log(`${failures.length} step(s) failed; screenshots in ${shots}`);
  process.exit(1);
}
console.log(`all provider-card steps passed; screenshots in ${shots}`);
