// Loopback servers the pages' tests talk to: a model host that sends one
// file in slow pieces (the download's progress), a language-model server and
// a recognition server.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

/** Serves `sourcePath` as `fileName`; "*" serves it under any model name. */
export async function startModelServer(fileName, sourcePath, { pieces = 8, pauseMs = 150 } = {}) {
  const body = readFileSync(sourcePath);
  const server = createServer(async (request, response) => {
    const served = fileName === "*" ? /^\/ggml-[\w.-]+\.bin$/.test(request.url) : request.url === `/${fileName}`;
    if (!served) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": body.length });
    const size = Math.ceil(body.length / pieces);
    for (let start = 0; start < body.length; start += size) {
      response.write(body.subarray(start, start + size));
      await sleep(pauseMs);
    }
    response.end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * A loopback stand-in for an OpenAI-compatible model server (Ollama, llama.cpp,
 * LM Studio), shaped like their traffic: `GET /v1/models` lists `models`,
 * `POST /v1/chat/completions` streams `reply` in `data:` chunks (a role-only
 * first chunk, then after `firstTokenMs` one content delta per word every
 * `tokenMs`, a final usage chunk, `data: [DONE]`). An
 * unknown model gets a 404 and, once `requireKey` is set, a missing or other
 * key a 401, both with an `{"error":{"message"}}` body. `requests` keeps what
 * each request carried.
 */
export async function startChatServer({ models = ["qwen2.5:3b"], reply = "Bonjour.", firstTokenMs = 120, tokenMs = 20, port = 0 } = {}) {
  const state = { requireKey: null, requests: [] };
  const json = (response, status, body) =>
    response.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(body));
  const error = (response, status, message, type) => json(response, status, { error: { message, type } });
  const server = createServer(async (request, response) => {
    let body = "";
    for await (const chunk of request) body += chunk;
    const authorization = request.headers.authorization ?? null;
    state.requests.push({ method: request.method, url: request.url, authorization, body: body ? JSON.parse(body) : null });
    if (state.requireKey && authorization !== `Bearer ${state.requireKey}`) {
      return error(response, 401, "Incorrect API key provided.", "invalid_request_error");
    }
    if (request.method === "GET" && request.url === "/v1/models") {
      return json(response, 200, { object: "list", data: models.map((id) => ({ id, object: "model", owned_by: "library" })) });
    }
    if (request.method !== "POST" || request.url !== "/v1/chat/completions") return error(response, 404, "not found");
    const { model } = JSON.parse(body);
    if (!models.includes(model)) return error(response, 404, `model '${model}' not found`, "not_found_error");
    response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
    const chunk = (delta, finish = null) =>
      `data: ${JSON.stringify({ id: "chatcmpl-1", object: "chat.completion.chunk", model, choices: [{ index: 0, delta, finish_reason: finish }] })}\n\n`;
    response.write(chunk({ role: "assistant", content: "" }));
    await sleep(firstTokenMs);
    for (const word of reply.split(/(?<= )/)) {
      response.write(chunk({ content: word }));
      await sleep(tokenMs);
    }
    response.write(chunk({}, "stop"));
    response.write(`data: ${JSON.stringify({ id: "chatcmpl-1", object: "chat.completion.chunk", model, choices: [], usage: { prompt_tokens: 20, completion_tokens: 3, total_tokens: 23 } })}\n\n`);
    response.end("data: [DONE]\n\n");
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}/v1`,
    state,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * A loopback stand-in for whisper.cpp's whisper-server: `POST /inference`
 * (a multipart form) answers `{"text": reply}`; `requests` counts them.
 */
export async function startRecognitionServer({ reply = " Bonjour." } = {}) {
  const state = { requests: 0 };
  const server = createServer(async (request, response) => {
    for await (const _ of request);
    if (request.method !== "POST" || request.url !== "/inference") return response.writeHead(404).end();
    state.requests += 1;
    response.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ text: reply }));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    state,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
