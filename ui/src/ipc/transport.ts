// The two ways a page reaches the back end. In a desktop web view the shell
// injects a script message handler and answers through two global functions;
// in a browser the page bridge serves commands over HTTP and events as a
// server-sent event stream, authorised by the token in the URL fragment.

export type EventHandler = (payload: unknown) => void;

/** A command's answer as the back end sent it: HTTP-like status and body. */
export interface Reply {
  status: number;
  body: unknown;
}

export interface Transport {
  call(command: string, args: Record<string, unknown>): Promise<Reply>;
  /** Starts delivering `event` to `deliver`; called once per event name. */
  watch(event: string, deliver: (payload: unknown) => void): void;
}

interface MessageHandler {
  postMessage(message: string): void;
}

interface DesktopWindow {
  webkit?: { messageHandlers?: { ipc?: MessageHandler } };
  __uloIpcReply?: (id: number, status: number, body: unknown) => void;
  __uloIpcEvent?: (name: string, payload: unknown) => void;
}

export function desktopHandler(scope: unknown): MessageHandler | undefined {
  return (scope as DesktopWindow).webkit?.messageHandlers?.ipc;
}

export function desktopTransport(scope: object, handler: MessageHandler): Transport {
  const desktop = scope as DesktopWindow;
  const pending = new Map<number, (reply: Reply) => void>();
  const watchers = new Map<string, (payload: unknown) => void>();
  let nextId = 1;
  desktop.__uloIpcReply = (id, status, body) => {
    const settle = pending.get(id);
    pending.delete(id);
    settle?.({ status, body });
  };
  desktop.__uloIpcEvent = (name, payload) => watchers.get(name)?.(payload);
  return {
    call(command, args) {
      const id = nextId++;
      return new Promise((resolve) => {
        pending.set(id, resolve);
        try {
          handler.postMessage(JSON.stringify({ id, command, args }));
        } catch (failure) {
          pending.delete(id);
          resolve({ status: 0, body: failure });
        }
      });
    },
    watch(event, deliver) {
      watchers.set(event, deliver);
    },
  };
}

const tokenKey = "ulo.bridgeToken";

/** The bridge token: from the URL fragment, kept for reloads of the same tab. */
export function bridgeToken(location: Location, storage: Storage | undefined): string {
  const fromFragment = new URLSearchParams(location.hash.slice(1)).get("token");
  try {
    if (fromFragment) storage?.setItem(tokenKey, fromFragment);
    return fromFragment ?? storage?.getItem(tokenKey) ?? "";
  } catch {
    return fromFragment ?? "";
  }
}

const keepaliveLimit = 8 * 1024;

export function bridgeTransport(token: string): Transport {
  let stream: EventSource | undefined;
  return {
    async call(command, args) {
      const payload = JSON.stringify(args);
      const response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: payload,
        // A call made while the page unloads (giving the dictation key back)
        // must outlive the page; browsers cap such bodies at 64 KiB in all.
        keepalive: payload.length < keepaliveLimit,
      });
      const text = await response.text();
      let body: unknown = text;
      try {
        body = text ? JSON.parse(text) : null;
      } catch {
        // A body that is not JSON is passed on as text and wrapped by the caller.
      }
      return { status: response.status, body };
    },
    watch(event, deliver) {
      stream ??= new EventSource(`/ipc/events?token=${encodeURIComponent(token)}`);
      stream.addEventListener(event, (message) => {
        try {
          deliver(JSON.parse((message as MessageEvent<string>).data));
        } catch {
          // A malformed event is dropped; the next one is independent.
        }
      });
    },
  };
}
