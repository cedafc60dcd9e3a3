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
#include "ulo/platform/page_host.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::app {

class EventBus;
class Runtime;

// The web views the pages live in (none without a desktop), the shell that
// runs their scripts, the bus whose events they get and the runtime their
// calls run on.
struct PagesContext {
  platform::PageHost* pages;
  platform::WindowShell& shell;
  EventBus& events;
  Runtime& runtime;
};

std::string reply_script(std::int64_t id, const CallReply& reply);
std::string event_script(const std::string& name, const Json& payload);

// Routes the pages' calls to `router` (on the runtime, never on the main
// thread) and forwards every event of the bus to every window.
void connect_pages(const PagesContext& context, const CommandRouter& router);

}  // namespace ulo::app
