#!/usr/bin/env python3
"""A loopback HTTP server for the desktop end-to-end tier, on a free port.

  loopback_server.py DIR

Writes its port to DIR/port once it listens, then serves:
  GET /<name>         the file DIR/files/<name> (the model download)
  POST /v1/messages   the language-model provider: each request body with
                      content is appended to DIR/requests, one line each; the
                      answer is streamed as the provider's server-sent events
                      with the text of DIR/answer, or, when DIR/answer holds
                      "fail", refused with status 500. Bodiless posts (the
                      connection warm-up) get an empty 200.
  GET /v1/models      an OpenAI-compatible server's model list (qwen2.5:3b)
  POST /v1/chat/completions
                      that server's streamed answer, shaped like Ollama's: a
                      role chunk, a reasoning block, the text of
                      DIR/chat_answer, "stop", usage, [DONE]; each request
                      body is appended to DIR/chat_requests
"""
import json
import os
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

state_dir = sys.argv[1] if len(sys.argv) == 2 else sys.exit(__doc__)


def sse(name, data):
    return f"event: {name}\ndata: {json.dumps(data, ensure_ascii=False)}\n\n".encode()


def answer_events(text):
    return b"".join([
        sse("message_start", {"type": "message_start", "message": {"id": "msg_e2e", "role": "assistant"}}),
        sse("content_block_delta", {"type": "content_block_delta", "index": 0,
                                    "delta": {"type": "text_delta", "text": text}}),
        sse("message_delta", {"type": "message_delta", "delta": {"stop_reason": "end_turn"}}),
        sse("message_stop", {"type": "message_stop"}),
    ])


def chat_chunk(delta, finish=None):
    chunk = {"id": "chatcmpl-e2e", "object": "chat.completion.chunk", "model": "qwen2.5:3b",
             "system_fingerprint": "fp_ollama",
             "choices": [{"index": 0, "delta": delta, "finish_reason": finish}]}
    return f"data: {json.dumps(chunk, ensure_ascii=False)}\n\n".encode()


def chat_events(text):
    usage = {"id": "chatcmpl-e2e", "choices": [], "usage": {"prompt_tokens": 200, "completion_tokens": 12}}
    return b"".join([
        chat_chunk({"role": "assistant", "content": ""}),
        chat_chunk({"content": "<think>Je corrige la dictée.</think>\n\n"}),
        chat_chunk({"content": text}),
        chat_chunk({}, "stop"),
        f"data: {json.dumps(usage)}\n\n".encode(),
        b"data: [DONE]\n\n",
    ])


MODELS = {"object": "list", "data": [{"id": "qwen2.5:3b", "object": "model", "owned_by": "library"}]}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/v1/models":
            self.reply(200, json.dumps(MODELS).encode(), "application/json")
            return
        name = os.path.basename(self.path)
        path = os.path.join(state_dir, "files", name)
        if not name or not os.path.isfile(path):
            self.reply(404, b"not found", "text/plain")
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(os.path.getsize(path)))
        self.end_headers()
        with open(path, "rb") as source:
            while chunk := source.read(1 << 20):
                self.wfile.write(chunk)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        if self.path == "/v1/chat/completions" and body:
            with open(os.path.join(state_dir, "chat_requests"), "ab") as requests:
                requests.write(body.replace(b"\n", b" ") + b"\n")
            with open(os.path.join(state_dir, "chat_answer"), encoding="utf-8") as answer_file:
                self.reply(200, chat_events(answer_file.read()), "text/event-stream")
            return
        if self.path != "/v1/messages":
            self.reply(404, b"not found", "text/plain")
            return
        if not body:
            self.reply(200, b"{}", "application/json")
            return
        with open(os.path.join(state_dir, "requests"), "ab") as requests:
            requests.write(body.replace(b"\n", b" ") + b"\n")
        with open(os.path.join(state_dir, "answer"), encoding="utf-8") as answer_file:
            answer = answer_file.read()
        if answer == "fail":
            error = {"type": "error", "error": {"type": "api_error", "message": "provider down for the test"}}
            self.reply(500, json.dumps(error).encode(), "application/json")
            return
        self.reply(200, answer_events(answer), "text/event-stream")


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(os.path.join(state_dir, "port.part"), "w") as port_file:
    port_file.write(str(server.server_address[1]))
os.rename(os.path.join(state_dir, "port.part"), os.path.join(state_dir, "port"))
server.serve_forever()
