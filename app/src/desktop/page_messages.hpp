#pragma once
// The web-view transport of the command and event interface: pages post
// {"id","command","args"} as text; the reply comes back as
// window.__uloIpcReply(id, status, body) and every event as
// window.__uloIpcEvent(name, payload), with the page bridge's statuses and
// bodies.

#include <cstdint>
#include <expected>
#include <string>

#include "commands/call_reply.hpp"
#include "commands/router.hpp"

namespace ulo::app {

struct AppState;

struct PageCall {
  std::int64_t id = 0;
  std::string command;
  nlohmann::json args;
};

// The call in a page's message. A message without a usable id cannot be
// answered: error without id. A bad command or arguments: the id and the
// rejection to send back.
struct PageCallError {
  std::int64_t id = 0;  // 0: no reply possible
  std::string message;
};
std::expected<PageCall, PageCallError> parse_page_call(const std::string& message);

std::string reply_script(std::int64_t id, const CallReply& reply);
std::string event_script(const std::string& name, const Json& payload);

// Routes the pages' calls to `router` (on the runtime, never on the main
// thread) and forwards every event of the bus to every window.
void connect_pages(AppState& state, const CommandRouter& router);

}  // namespace ulo::app
