import { describe, expect, it } from "vitest";
import { Ipc, toCommandError } from "../src/ipc";
import { bridgeToken, desktopTransport } from "../src/ipc/transport";

function desktop() {
  const posted: { id: number; command: string; args: unknown }[] = [];
  const scope: Record<string, unknown> = {};
  const ipc = new Ipc(desktopTransport(scope, { postMessage: (message) => posted.push(JSON.parse(message)) }));
  const reply = scope.__uloIpcReply as (id: number, status: number, body: unknown) => void;
  const event = scope.__uloIpcEvent as (name: string, payload: unknown) => void;
  return { ipc, posted, reply, event };
}

describe("desktop transport", () => {
  it("matches replies to calls by id, in any order", async () => {
    const { ipc, posted, reply } = desktop();
    const first = ipc.invoke("ping");
    const second = ipc.invoke("history_get", { id: "x" });
    expect(posted).toEqual([
      { id: 1, command: "ping", args: {} },
      { id: 2, command: "history_get", args: { id: "x" } },
    ]);
    reply(2, 200, null);
    reply(1, 200, "pong");
    await expect(first).resolves.toBe("pong");
    await expect(second).resolves.toBeNull();
  });

  it("rejects with the back end's error record, or wraps it as internal", async () => {
    const { ipc, reply } = desktop();
    const cases: [number, unknown, unknown][] = [
      [422, { code: "not_found", message: "not found: x" }, { code: "not_found", message: "not found: x" }],
      [400, { code: "shell", message: "unknown command: nope" }, { code: "shell", message: "unknown command: nope" }],
      [500, "boom", { code: "internal", message: "boom" }],
      [500, null, { code: "internal", message: "Unknown error" }],
    ];
    for (const [index, [status, body, expected]] of cases.entries()) {
      const call = ipc.invoke("anything");
      reply(index + 1, status, body);
      await expect(call).rejects.toEqual(expected);
    }
  });

  it("delivers events to every listener until it stops", () => {
    const { ipc, event } = desktop();
    const seen: unknown[] = [];
    const stop = ipc.listen("recording:state", (payload) => seen.push(["a", payload]));
    ipc.listen("recording:state", (payload) => seen.push(["b", payload]));
    event("recording:state", { state: "listening" });
    stop();
    event("recording:state", { state: "idle" });
    event("audio:volume", { rms: 1 });
    expect(seen).toEqual([
      ["a", { state: "listening" }],
      ["b", { state: "listening" }],
      ["b", { state: "idle" }],
    ]);
  });
});

describe("errors and token", () => {
  it("wraps failures that are not error records", () => {
    expect(toCommandError(new Error("offline"))).toEqual({ code: "internal", message: "offline" });
    expect(toCommandError({ code: 3 })).toEqual({ code: "internal", message: "Unknown error" });
  });

  it("reads the token from the fragment and keeps it for reloads", () => {
    const saved = new Map<string, string>();
    const storage = {
      getItem: (key: string) => saved.get(key) ?? null,
      setItem: (key: string, value: string) => void saved.set(key, value),
    } as unknown as Storage;
    expect(bridgeToken({ hash: "#token=abc123" } as Location, storage)).toBe("abc123");
    expect(bridgeToken({ hash: "" } as Location, storage)).toBe("abc123");
    expect(bridgeToken({ hash: "" } as Location, undefined)).toBe("");
  });
});
