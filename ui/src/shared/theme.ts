// Light and dark themes: "system" follows the desktop's appearance and keeps
// following its changes.
export type ThemeChoice = "system" | "light" | "dark";

const darkQuery = "(prefers-color-scheme: dark)";

export function resolveTheme(choice: ThemeChoice | undefined, systemDark: boolean): "light" | "dark" {
  if (choice === "light" || choice === "dark") return choice;
  return systemDark ? "dark" : "light";
}

let current: ThemeChoice = "system";
let following = false;

function paint(): void {
  const systemDark = window.matchMedia?.(darkQuery).matches ?? false;
  document.documentElement.dataset.theme = resolveTheme(current, systemDark);
}

export function applyTheme(choice: ThemeChoice | undefined): void {
  current = choice === "light" || choice === "dark" ? choice : "system";
  if (!following) {
    following = true;
    window.matchMedia?.(darkQuery).addEventListener("change", paint);
  }
  paint();
}

export function prefersReducedMotion(): boolean {
  return window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
}
