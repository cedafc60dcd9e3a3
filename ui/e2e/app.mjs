// Starts a headless ulo-voice with a private HOME and talks to its page bridge.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

export async function startApp(binary, environment = {}) {
  const home = mkdtempSync(join(tmpdir(), "ulo-pages-"));
  let log = "";
  const child = spawn(binary, ["--headless"], {
    env: { PATH: process.env.PATH, HOME: home, NO_COLOR: "1", ULO_BRIDGE_PORT: "0", ...environment },
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.on("data", (chunk) => (log += chunk));
  child.stderr.on("data", (chunk) => (log += chunk));
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const bridgeFile = join(home, ".cache", "com.quenlar.voice", "bridge.json");
  const app = {
    home,
    log: () => log,
    async stop() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
        await exited;
        clearTimeout(timer);
      }
      rmSync(home, { recursive: true, force: true });
    },
  };
  for (let attempt = 0; attempt < 300; attempt += 1) {
    if (child.exitCode !== null) break;
    if (log.includes("ulo-voice ready") && existsSync(bridgeFile)) {
      const { port, token } = JSON.parse(readFileSync(bridgeFile, "utf8"));
      Object.assign(app, { port, token, origin: `http://127.0.0.1:${port}` });
      return app;
    }
    await sleep(100);
  }
  await app.stop();
  throw new Error(`ulo-voice did not start:\n${log}`);
}

/** Calls a command through the bridge: {status, body}. */
export async function call(app, command, args = {}) {
  const response = await fetch(`${app.origin}/ipc/${command}`, {
    method: "POST",
    headers: { Authorization: `Bearer ${app.token}`, "Content-Type": "application/json" },
    body: JSON.stringify(args),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : null };
}

export async function invoke(app, command, args = {}) {
  const { status, body } = await call(app, command, args);
  if (status !== 200) throw new Error(`${command} answered ${status}: ${JSON.stringify(body)}`);
  return body;
}

/**
 * Whether the binary serves `command`: the bridge rejects an unknown name with
 * 400 {"code":"shell"} before any handler runs, so a call with no arguments
 * tells. Only used for commands that are harmless to run.
 */
export async function serves(app, command) {
  const { status, body } = await call(app, command);
  return !(status === 400 && body?.code === "shell" && /unknown command/i.test(body.message ?? ""));
}

export function pageUrl(app, page, window) {
  return `${app.origin}${page}?window=${window}#token=${app.token}`;
}
