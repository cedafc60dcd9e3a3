// "<Super><Alt>d" as the user reads it: "Super+Alt+D".
export function acceleratorLabel(binding: string): string {
  const modifiers = [...binding.matchAll(/<([^>]+)>/g)].map(([, name]) =>
    name === "Primary" || name === "Control" ? "Ctrl" : name,
  );
  const key = binding.replace(/<[^>]+>/g, "");
  return [...modifiers, key.length === 1 ? key.toUpperCase() : key].join("+");
}
