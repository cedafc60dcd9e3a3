import { render, type ComponentChild } from "preact";

/** Renders `app` into #root; without it the page cannot run, so it stops with `missingMessage`. */
export function mount(app: ComponentChild, missingMessage: string): void {
  const root = document.getElementById("root");
  if (!root) throw new Error(missingMessage);
  render(app, root);
}
