#pragma once
// A stand-in for the language model's HTTP endpoints (or a file host) on 127.0.0.1: it records
// every request and answers with a script, typically a server-sent event
// stream written in chunks. Stopping waits for idle kept-alive connections
// to time out, so tests share one server per suite and reset() it per test.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace ulo::testing_support {

struct RecordedRequest {
  std::string path;
  httplib::Headers headers;
  std::string body;
  int remote_port = 0;

  bool has_header(const std::string& name) const { return headers.contains(name); }
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

class LoopbackModelServer {
 public:
  using Script = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit LoopbackModelServer(std::time_t keep_alive_seconds = 1) {
    server_.set_tcp_nodelay(true);  // each chunk leaves at once, as from a real endpoint
    server_.set_keep_alive_max_count(1'000'000);
    server_.set_keep_alive_timeout(keep_alive_seconds);
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      Script script;
      {
        const std::lock_guard lock(mutex_);
        requests_.push_back({request.path, request.headers, request.body, request.remote_port});
        script = script_;
      }
      if (script) script(request, response);
    };
    server_.Post(".*", answer);
    server_.Get(".*", answer);  // e.g. a file download
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Connections queue on the bound socket already; stop() needs the loop.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~LoopbackModelServer() {
    release();
    server_.stop();
    thread_.join();
  }

  LoopbackModelServer(const LoopbackModelServer&) = delete;
  LoopbackModelServer& operator=(const LoopbackModelServer&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void answer_with(Script script) {
    const std::lock_guard lock(mutex_);
    script_ = std::move(script);
  }

  // Forgets the recorded requests and the script; held streams are woken.
  void reset() {
    release();
    const std::lock_guard lock(mutex_);
    requests_.clear();
    script_ = nullptr;
    released_ = false;
  }

  std::vector<RecordedRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

  // Distinct client ports seen: one per TCP connection the client opened.
  std::size_t connections() const {
    const std::lock_guard lock(mutex_);
    std::set<int> ports;
    for (const auto& request : requests_) ports.insert(request.remote_port);
    return ports.size();
  }

  // Answers with `chunks` of an event stream, `pause` apart; with
  // `then_go_silent` the stream stays open without a byte until release().
  void stream(std::vector<std::string> chunks, std::chrono::milliseconds pause = std::chrono::milliseconds(0),
              bool then_go_silent = false) {
    answer_with([this, chunks = std::move(chunks), pause, then_go_silent](const httplib::Request&,
                                                                          httplib::Response& response) {
      response.set_chunked_content_provider(
          "text/event-stream", [this, chunks, pause, then_go_silent, next = std::size_t{0}](
                                   std::size_t, httplib::DataSink& sink) mutable {
            if (next < chunks.size()) {
              if (next > 0 && pause.count() > 0) std::this_thread::sleep_for(pause);
              const auto& chunk = chunks[next++];
              return sink.write(chunk.data(), chunk.size());
            }
            if (then_go_silent) {
              wait_for_release();
              return false;
            }
            sink.done();
            return true;
          });
    });
  }

  // Wakes streams held silent, so the server can stop.
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

 private:
  void wait_for_release() {
    std::unique_lock lock(mutex_);
    released_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
  Script script_;
  std::vector<RecordedRequest> requests_;
};

// Event-stream pieces in the provider's format.
namespace events {

inline std::string event(const std::string& name, const nlohmann::json& data) {
  return "event: " + name + "\ndata: " + data.dump() + "\n\n";
}
inline std::string message_start() {
  return event("message_start", {{"type", "message_start"}, {"message", {{"id", "msg_1"}, {"role", "assistant"}}}});
}
inline std::string text(const std::string& fragment) {
  return event("content_block_delta", {{"type", "content_block_delta"},
                                       {"index", 0},
                                       {"delta", {{"type", "text_delta"}, {"text", fragment}}}});
}
inline std::string stop_reason(const std::string& reason) {
  return event("message_delta", {{"type", "message_delta"}, {"delta", {{"stop_reason", reason}}}});
}
inline std::string message_stop() { return event("message_stop", {{"type", "message_stop"}}); }
inline std::string error() {
  return event("error", {{"type", "error"}, {"error", {{"type", "overloaded_error"}, {"message", "Overloaded"}}}});
}

// A whole answer: start, the fragments, end_turn, stop.
inline std::vector<std::string> answer(const std::vector<std::string>& fragments) {
  std::vector<std::string> chunks{message_start()};
  for (const auto& fragment : fragments) chunks.push_back(text(fragment));
  chunks.push_back(stop_reason("end_turn"));
  chunks.push_back(message_stop());
  return chunks;
}

}  // namespace events

// Chat Completions chunks as OpenAI-compatible servers (Ollama, llama.cpp's
// server, vLLM) stream them.
namespace chat_events {

inline std::string data(const nlohmann::json& chunk) { return "data: " + chunk.dump() + "\n\n"; }
inline std::string delta(const nlohmann::json& delta, const nlohmann::json& finish_reason = nullptr) {
  return data({{"id", "chatcmpl-7"},
               {"object", "chat.completion.chunk"},
               {"created", 1765000000},
               {"model", "qwen2.5:3b"},
               {"system_fingerprint", "fp_ollama"},
               {"choices", {{{"index", 0}, {"delta", delta}, {"finish_reason", finish_reason}}}}});
}
inline std::string role() { return delta({{"role", "assistant"}, {"content", ""}}); }
inline std::string text(const std::string& fragment) { return delta({{"content", fragment}}); }
inline std::string reasoning(const std::string& fragment) { return delta({{"reasoning_content", fragment}}); }
inline std::string finish(const std::string& reason) { return delta(nlohmann::json::object(), reason); }
inline std::string usage() {
  return data({{"id", "chatcmpl-7"}, {"choices", nlohmann::json::array()},
               {"usage", {{"prompt_tokens", 120}, {"completion_tokens", 9}, {"total_tokens", 129}}}});
}
inline std::string done() { return "data: [DONE]\n\n"; }
inline std::string error(const std::string& message) {
  return data({{"error", {{"message", message}, {"type", "server_error"}}}});
}

// A whole answer: the role, the fragments, "stop", usage, [DONE].
inline std::vector<std::string> answer(const std::vector<std::string>& fragments) {
  std::vector<std::string> chunks{role()};
  for (const auto& fragment : fragments) chunks.push_back(text(fragment));
  chunks.push_back(finish("stop"));
  chunks.push_back(usage());
  chunks.push_back(done());
  return chunks;
}

}  // namespace chat_events
}  // namespace ulo::testing_support
