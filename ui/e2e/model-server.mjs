// A loopback model host that sends one file in slow pieces, so the pages can
// show the download's progress; `fileName` "*" serves it under any model name.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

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
