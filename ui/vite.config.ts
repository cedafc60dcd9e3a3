import { resolve } from "node:path";
import { defineConfig } from "vitest/config";

// One entry per window; assets get content hashes so the embedded copies never
// go stale in a web view's cache.
const pages = ["index", "onboarding", "tray", "overlay"];

export default defineConfig({
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  base: "/",
  build: {
    outDir: process.env.ULO_PAGES_OUT_DIR ?? "dist",
    emptyOutDir: true,
    target: "es2020",
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rollupOptions: {
      input: Object.fromEntries(pages.map((page) => [page, resolve(__dirname, `${page}.html`)])),
    },
  },
  test: {
    include: ["tests/**/*.test.ts"],
    environment: "node",
  },
});
