/*
 * Serves commands, events and pages to local clients through one Impl, whose handlers run on the
 * server's connection threads. bind() makes the token, installs the routes and takes the port;
 * serve() then writes the bridge file and starts the listener. Each request passes check_origin()
 * before its route: a command waits for the runtime's outcome, while an event stream reads a queue
 * that the bus fills. stop() closes those queues first, then ends the listener and removes the
 * file.
 */
#include "bridge/page_bridge.hpp"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include <httplib.h>

#include "bridge/bridge_server.hpp"
#include "bridge/pages.hpp"
#include "bridge/request_checks.hpp"
#include "commands/call_reply.hpp"
#include "commands/router.hpp"
#include "events/event_bus.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/channel.hpp"
#include "ulo/json_text.hpp"
#include "ulo/log.hpp"
#include "ulo/random.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

constexpr auto keep_alive_interval = std::chrono::seconds(15);
// How often an idle event stream checks that its client is still there.
constexpr auto liveness_interval = std::chrono::milliseconds(500);
// Arguments are small JSON objects; anything larger is refused unread.
constexpr std::size_t max_body_bytes = 8 * 1024 * 1024;
using EventQueue = Channel<std::string>;

void send_json(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(json_text(body), "application/json");
}

void send_shell_error(httplib::Response& response, int status, const std::string& message) {
  send_json(response, status, Json{{"code", "shell"}, {"message", message}});
}

// The empty line ends the event. A line break inside the name or the JSON text would end its field
// early, so neither may hold one.
std::string sse_block(const std::string& name, const Json& payload) {
  return "event: " + name + "\ndata: " + json_text(payload) + "\n\n";
}

}  // namespace

// The route handlers and the listener thread keep pointers into this object, so it stays in one
// place on the heap while PageBridge owns it.
struct PageBridge::Impl {
  Impl(BridgeContext bridge_context, const CommandRouter& command_router)
      : context(std::move(bridge_context)), router(command_router) {}

  const BridgeContext context;
  const CommandRouter& router;
  BridgeServer server;
  std::thread listener;
  // Port and token are set in bind(), before a request can be served, and then only read, so they
  // need no lock.
  std::uint16_t port = 0;
  std::string token;
  std::mutex streams_mutex;
  std::set<std::shared_ptr<EventQueue>> streams;
  bool stopped = false;

  bool authorised(const httplib::Request& request) const {
    const auto header = request.get_header_value("Authorization");
    const auto given = bearer_token(header);
    return given && token_matches(*given, token);
  }

  httplib::Server::HandlerResponse check_origin(const httplib::Request& request, httplib::Response& response) {
    // A missing Origin stays distinct from an empty one, as browsers send none with a plain page
    // load.
    const auto origin = request.has_header("Origin")
                            ? std::optional<std::string>(request.get_header_value("Origin"))
                            : std::nullopt;
    if (!host_allowed(request.get_header_value("Host"), port) || !origin_allowed(origin, port)) {
      send_shell_error(response, 403, "forbidden host or origin");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Runs before the body is read: a caller without the token never gets
    // its body read.
    if (request.method == "POST" && request.path.starts_with("/ipc/") && !authorised(request)) {
      send_shell_error(response, 401, "missing or wrong bridge token");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // Runs the command on the runtime; this connection's thread waits for it.
  CommandOutcome run_command(const std::string& name, const nlohmann::json& args) {
    auto reply = std::make_shared<std::promise<CommandOutcome>>();
    auto outcome = reply->get_future();
    router.dispatch(name, args, context.runtime, [reply](CommandOutcome done) { reply->set_value(std::move(done)); });
    try {
      return outcome.get();
    } catch (const std::future_error&) {  // the runtime stopped before running it
      return Result<Json>(fail(ErrorKind::internal, "command `" + name + "` dropped: the application is stopping"));
    }
  }

  void handle_command(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1];
    auto args = parse_json(request.body.empty() ? std::string_view("{}") : std::string_view(request.body));
    if (!args)
      return send_shell_error(response, 400, "command `" + name + "`: invalid JSON arguments: " + args.error());
    const auto reply = call_reply(run_command(name, *args));
    send_json(response, reply.status, reply.body);
  }

  void handle_events(const httplib::Request& request, httplib::Response& response) {
    // The token comes in the query because a browser's EventSource cannot set an Authorization
    // header.
    if (!token_matches(request.get_param_value("token"), token)) {
      return send_shell_error(response, 401, "missing or wrong bridge token");
    }
    auto queue = std::make_shared<EventQueue>();
    {
      // Checked and inserted under one lock: either stop() finds the queue and closes it, or this
      // sees stopped and refuses.
      std::lock_guard lock(streams_mutex);
      if (stopped) return send_shell_error(response, 503, "bridge stopping");
      streams.insert(queue);
    }
    // The callback only formats and queues the event; forward_events() writes it to the socket on
    // the connection's thread.
    const auto subscription = context.events.subscribe(
        "", [queue](const std::string& name, const Json& payload) { queue->send(sse_block(name, payload)); });
    response.set_header("Cache-Control", "no-store");
    // Streaming goes on after this handler returns: httplib calls the provider again until it
    // gives false, then the last function undoes both registrations, however the stream ended.
    response.set_chunked_content_provider(
        "text/event-stream",
        [queue](std::size_t, httplib::DataSink& sink) { return forward_events(*queue, sink); },
        [this, queue, subscription](bool) {
          // Done before taking the lock, so the bus is never called with streams_mutex held.
          context.events.unsubscribe(subscription);
          std::lock_guard lock(streams_mutex);
          streams.erase(queue);
        });
  }

  // Sends the next event, or a keep-alive comment after a quiet interval;
  // false ends the stream (bridge stopping, client gone).
  static bool forward_events(EventQueue& queue, httplib::DataSink& sink) {
    // Each call sends one block at most. An event arriving after 2.2 s goes out in the fifth wait
    // of 500 ms; with none for 15 s the keep-alive is sent, and the next call starts a new
    // interval.
    const auto quiet_until = std::chrono::steady_clock::now() + keep_alive_interval;
    while (std::chrono::steady_clock::now() < quiet_until) {
      if (auto block = queue.receive_for(liveness_interval)) return sink.write(block->data(), block->size());
      // Looked at after each empty wait, so a closed queue or a lost client ends the stream within
      // about half a second rather than at the next write.
      if (queue.closed() || !sink.is_writable()) return false;
    }
    static constexpr std::string_view keep_alive = ": keep-alive\n\n";
    return sink.write(keep_alive.data(), keep_alive.size());
  }

  void handle_page(const httplib::Request& request, httplib::Response& response) {
    const auto asset = find_page_asset(request.path);
    if (!asset) return send_shell_error(response, 404, "no page at " + request.path);
    response.set_header("Cache-Control", "no-store");
    response.set_content(std::string(asset->body), std::string(asset->content_type));
  }

  void install_routes() {
    server.set_payload_max_length(max_body_bytes);
    // The pages are never shown inside another site's frame (clickjacking).
    server.set_default_headers({{"X-Frame-Options", "DENY"}, {"Content-Security-Policy", "frame-ancestors 'none'"}});
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      return check_origin(request, response);
    });
    server.Post(R"(/ipc/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      handle_command(request, response);
    });
    // Registered before the catch-all below, because httplib takes the first pattern that matches.
    server.Get("/ipc/events", [this](const httplib::Request& request, httplib::Response& response) {
      handle_events(request, response);
    });
    server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      handle_page(request, response);
    });
  }

  std::expected<void, std::string> write_bridge_file() {
    // Written after binding, so with a requested port of 0 this holds the port the system chose.
    const auto contents = json_text(Json{{"port", port}, {"token", token}});
    return write_file_atomically(context.bridge_file, contents, 0600);
  }
};

PageBridge::PageBridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A bridge that was bound but not served has no listener, so stop() leaves the bridge file alone.
PageBridge::~PageBridge() { stop(); }

std::expected<std::unique_ptr<PageBridge>, std::string> PageBridge::bind(BridgeContext context,
                                                                         const CommandRouter& router,
                                                                         std::uint16_t port) {
  auto impl = std::make_unique<Impl>(std::move(context), router);
  auto token = random_hex(32);
  if (!token) return std::unexpected(token.error());
  impl->token = std::move(*token);
  impl->install_routes();
  // Both ways end as one number: the port in use, or -1 on failure. A request for 8080 gives 8080,
  // or -1 when it is taken; 0 gives the free port found.
  const int bound = port == 0 ? impl->server.bind_to_any_port("127.0.0.1")
                              : (impl->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port));
  impl->server.deepen_backlog();
  impl->port = static_cast<std::uint16_t>(bound);
  return std::unique_ptr<PageBridge>(new PageBridge(std::move(impl)));
}

std::expected<void, std::string> PageBridge::serve() {
  // The file comes first: a client that reads it at once waits in the bound socket's queue until
  // the listener runs.
  if (auto written = impl_->write_bridge_file(); !written) return std::unexpected(written.error());
  impl_->listener = std::thread([server = &impl_->server] { server->listen_after_bind(); });
  // stop() only reaches a server whose loop has begun.
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  log::info(log_targets::bridge, "page bridge listening",
            {{"url", "http://127.0.0.1:" + std::to_string(impl_->port) + "/"}});
  return {};
}

std::expected<std::unique_ptr<PageBridge>, std::string> PageBridge::start(BridgeContext context,
                                                                          const CommandRouter& router,
                                                                          std::uint16_t port) {
  auto bridge = bind(std::move(context), router, port);
  if (!bridge) return bridge;
  if (auto served = (*bridge)->serve(); !served) return std::unexpected(served.error());
  return bridge;
}

std::uint16_t PageBridge::port() const { return impl_->port; }

const std::string& PageBridge::token() const { return impl_->token; }

std::size_t PageBridge::open_streams() const {
  std::lock_guard lock(impl_->streams_mutex);
  return impl_->streams.size();
}

void PageBridge::stop() {
  if (!impl_ || !impl_->listener.joinable()) return;
  {
    std::lock_guard lock(impl_->streams_mutex);
    impl_->stopped = true;
    for (const auto& stream : impl_->streams) stream->close();
  }
  // The lock must be free by now: the join waits for the connection threads, and those take it to
  // release their streams.
  impl_->server.stop();
  impl_->listener.join();
  std::error_code ignored;
  // The form with an error code does not throw when the removal fails, which matters because the
  // destructor comes through here.
  std::filesystem::remove(impl_->context.bridge_file, ignored);
}

std::expected<std::uint16_t, std::string> bridge_port_from_environment() {
  const char* text = std::getenv("ULO_BRIDGE_PORT");
  if (text == nullptr || *text == '\0') return 0;
  unsigned value = 0;
  const std::string_view view(text);
  // The whole text must be a number: `80a` stops before the end, `-1` fails at once, and `70000`
  // parses but exceeds 65535.
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (error != std::errc() || end != view.data() + view.size() || value > 65535) {
    return std::unexpected("ULO_BRIDGE_PORT must be a port number, got `" + std::string(view) + "`");
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace ulo::app
