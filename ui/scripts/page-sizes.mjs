// Gzip size of what each page loads (its HTML, scripts, preloaded chunks and
// style sheets; fonts excluded): node page-sizes.mjs <built pages dir>.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

const dist = process.argv[2] ?? "dist";
const pages = ["overlay", "index", "tray", "onboarding"];

for (const page of pages) {
  const html = readFileSync(join(dist, `${page}.html`), "utf8");
  const assets = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)].map((match) => match[1]);
  const files = [`${page}.html`, ...new Set(assets)];
  const bytes = files.reduce((sum, file) => sum + gzipSync(readFileSync(join(dist, file))).length, 0);
  console.log(`${page}.html: ${(bytes / 1024).toFixed(1)} kB gzip (${files.length} files)`);
}
