// The pages' one door to the back end: `invoke` calls a command, `listen`
// subscribes to an event. Pages never know which transport carries them.
import { toCommandError } from "./errors";
import {
  bridgeToken,
  bridgeTransport,
  desktopHandler,
  desktopTransport,
  type EventHandler,
  type Transport,
} from "./transport";

export { errorMessage, isCommandError, toCommandError, type CommandError } from "./errors";

export class Ipc {
  private readonly handlers = new Map<string, Set<EventHandler>>();

  constructor(private readonly transport: Transport) {}

  /** Resolves with the command's result; rejects with a {code, message} record. */
  async invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    let reply;
    try {
      reply = await this.transport.call(command, args);
    } catch (failure) {
      throw toCommandError(failure);
    }
    if (reply.status === 200) return reply.body as T;
    throw toCommandError(reply.body);
  }

  /** Calls `handler` for every `event`; returns the function that stops it. */
  listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
    let set = this.handlers.get(event);
    if (!set) {
      const created = new Set<EventHandler>();
      this.handlers.set(event, created);
      this.transport.watch(event, (payload) => {
        for (const each of [...created]) each(payload);
      });
      set = created;
    }
    const entry = handler as EventHandler;
    set.add(entry);
    return () => set.delete(entry);
  }
}

function pickTransport(): Transport {
  const handler = desktopHandler(window);
  if (handler) return desktopTransport(window, handler);
  let storage: Storage | undefined;
  try {
    storage = window.sessionStorage;
  } catch {
    storage = undefined;
  }
  return bridgeTransport(bridgeToken(window.location, storage));
}

let shared: Ipc | undefined;

function ipc(): Ipc {
  shared ??= new Ipc(pickTransport());
  return shared;
}

export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return ipc().invoke<T>(command, args);
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  return ipc().listen<T>(event, handler);
}

/** The window label this page was opened for (`?window=`), or `fallback`. */
export function windowLabel(fallback: string): string {
  return new URLSearchParams(window.location.search).get("window") ?? fallback;
}
