// Debian's Chromium driven by playwright-core, and a check that a page logged
// no error.
import { chromium } from "playwright-core";

export const chromiumPath = process.env.ULO_CHROMIUM ?? "/usr/bin/chromium";

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      "--no-sandbox",
      "--headless",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
}

/**
 * Opens a page and records its console errors and uncaught exceptions.
 * `unserved` lists commands the binary does not serve yet: their 400 answers
 * are expected and not counted as errors.
 */
export async function openPage(context, url, unserved = new Set()) {
  const page = await context.newPage();
  const errors = [];
  const rejected = new Set();
  page.on("response", (response) => {
    const match = /\/ipc\/([a-z_]+)$/.exec(new URL(response.url()).pathname);
    if (match && response.status() === 400 && unserved.has(match[1])) rejected.add(response.url());
  });
  page.on("console", (message) => {
    if (message.type() !== "error") return;
    if (rejected.has(message.location().url) || isUnservedRejection(message, unserved)) return;
    errors.push(`${message.text()} (${message.location().url ?? "?"})`);
  });
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  return { page, errors };
}

function isUnservedRejection(message, unserved) {
  const url = message.location().url ?? "";
  const match = /\/ipc\/([a-z_]+)$/.exec(url);
  return !!match && unserved.has(match[1]) && message.text().includes("400");
}
