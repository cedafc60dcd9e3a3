// Command failures reach the pages as {code, message}, and a refusal the
// pages word themselves adds its stable `reason` and the `args` its text
// names; anything else (a network failure, a thrown exception) is wrapped as
// an internal error.
export interface CommandError {
  code: string;
  message: string;
  reason?: string;
  args?: Record<string, string>;
}

function refusalOf(record: Record<string, unknown>): Pick<CommandError, "reason" | "args"> {
  if (typeof record.reason !== "string") return {};
  const args = typeof record.args === "object" && record.args !== null ? (record.args as Record<string, string>) : undefined;
  return args ? { reason: record.reason, args } : { reason: record.reason };
}

export function isCommandError(value: unknown): value is CommandError {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.code === "string" && typeof record.message === "string";
}

export function toCommandError(failure: unknown): CommandError {
  if (isCommandError(failure)) {
    return { code: failure.code, message: failure.message, ...refusalOf(failure as unknown as Record<string, unknown>) };
  }
  if (failure instanceof Error && failure.message) return { code: "internal", message: failure.message };
  if (typeof failure === "string" && failure) return { code: "internal", message: failure };
  return { code: "internal", message: "Unknown error" };
}

/** The message of a failure, or `fallback` when it carries none. */
export function errorMessage(failure: unknown, fallback: string): string {
  const { message } = toCommandError(failure);
  return message && message !== "Unknown error" ? message : fallback;
}
