/*
 * Connects the pages' script to the application without HTTP: a page's message is parsed,
 * dispatched to the router, and answered by running a script in the same window. Bus events go one
 * way only, as a script run in each application window.
 */
#include "bridge/page_messages.hpp"

#include "events/event_bus.hpp"
#include "ulo/log.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

// Page text may carry ill-formed UTF-8; it must not stop a reply.
std::string script_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string reply_script(std::int64_t id, const CallReply& reply) {
  return "window.__uloIpcReply(" + std::to_string(id) + ", " + std::to_string(reply.status) + ", " +
         script_json(reply.body) + ");";
}

// The guard skips a page that has not defined the function. The name is written as JSON, so quotes
// in it cannot end the string.
std::string event_script(const std::string& name, const Json& payload) {
  return "window.__uloIpcEvent && window.__uloIpcEvent(" + script_json(Json(name)) + ", " + script_json(payload) +
         ");";
}

void connect_pages(const PagesContext& context, const CommandRouter& router) {
  if (context.pages == nullptr) return;
  auto& shell = context.shell;
  auto& runtime = context.runtime;
  // The handler is called after this function has returned, so it captures shell, runtime and
  // router themselves rather than the context; they must outlast it.
  context.pages->on_page_message([&runtime, &router, &shell](const std::string& label, const std::string& text) {
    auto call = parse_page_call(text);
    if (!call) {
      log::warn(log_targets::pages, "page message refused", {{"window", label}, {"error", call.error().message}});
      // A reply needs the call's number to reach its caller; without a positive one the refusal is
      // only logged.
      if (call.error().id > 0)
        (void)shell.run_script(label, reply_script(call.error().id, shell_rejection(call.error().message)));
      return;
    }
    // Dispatched like a bridge call: handlers that wait run on the blocking pool.
    router.dispatch(call->command, call->args, runtime,
                    [&shell, label, id = call->id, command = call->command](CommandOutcome outcome) {
                      const auto reply = call_reply(outcome);
                      log::debug(log_targets::pages, "page call answered",
                                 {{"window", label}, {"command", command}, {"status", reply.status}});
                      (void)shell.run_script(label, reply_script(id, reply));
                    });
  });
  context.events.subscribe("", [&shell](const std::string& name, const Json& payload) {
    const auto script = event_script(name, payload);
    for (const auto& window : platform::application_windows()) (void)shell.run_script(window.label, script);
  });
}

}  // namespace ulo::app
