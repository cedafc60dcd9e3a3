import { resolve } from "node:path";
import { loadEnv, type Plugin } from "vite";
import { defineConfig } from "vitest/config";

// The settings page may talk to one outside host: the hosted sign-in service
// named at build time (VITE_ULO_AUTH_URL). Its origin joins that page's
// connect-src; without it the pages reach nothing but their own origin.
function signInOrigin(mode: string): Plugin {
  const configured = loadEnv(mode, __dirname, "VITE_").VITE_ULO_AUTH_URL?.trim();
  const origin = configured ? new URL(configured).origin : null;
  return {
    name: "ulo-sign-in-origin",
    transformIndexHtml(html, context) {
      if (!origin || !context.filename.endsWith("index.html")) return html;
      return html.replace("connect-src 'self'", `connect-src 'self' ${origin}`);
    },
  };
}

// One entry per window; assets get content hashes so the embedded copies never
// go stale in a web view's cache.
const pages = ["index", "onboarding", "tray", "overlay"];

export default defineConfig(({ mode }) => ({
  plugins: [signInOrigin(mode)],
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
}));
