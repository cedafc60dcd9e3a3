#pragma once
// The web-view transport of the command and event interface: pages post
// {"id","command","args"} as text; the reply comes back as
// window.__uloIpcReply(id, status, body) and every event as
// window.__uloIpcEvent(name, payload), with the page bridge's statuses and
// bodies.

#include <cstdint>
#include <string>

#include "commands/call_reply.hpp"
#include "commands/router.hpp"
#include "desktop/page_call.hpp"

namespace ulo::app {

struct AppState;

std::string reply_script(std::int64_t id, const CallReply& reply);
std::string event_script(const std::string& name, const Json& payload);

// Routes the pages' calls to `router` (on the runtime, never on the main
// thread) and forwards every event of the bus to every window.
void connect_pages(AppState& state, const CommandRouter& router);

}  // namespace ulo::app
