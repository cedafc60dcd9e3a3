/*
 * Connects the web views to the command router and the event bus. A page's text is parsed,
 * dispatched, and answered by running a script in the window that sent it. Events take the other
 * direction: each one becomes a script that is run in every application window. The callbacks hold
 * references to the state, the router and the shell, which must therefore outlive them.
 */
#include "desktop/page_messages.hpp"

#include "startup/app_state.hpp"
#include "ulo/log.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::pages";

// Page text may carry ill-formed UTF-8; it must not stop a reply.
std::string script_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string reply_script(std::int64_t id, const CallReply& reply) {
  return "window.__uloIpcReply(" + std::to_string(id) + ", " + std::to_string(reply.status) + ", " +
         script_json(reply.body) + ");";
}

// The name goes through JSON too, which quotes and escapes it as a script string. The leading test
// skips pages that have not defined the event function.
std::string event_script(const std::string& name, const Json& payload) {
  return "window.__uloIpcEvent && window.__uloIpcEvent(" + script_json(Json(name)) + ", " + script_json(payload) +
         ");";
}

void connect_pages(AppState& state, const CommandRouter& router) {
  if (state.platform.pages == nullptr) return;
  auto& shell = *state.platform.shell;
  state.platform.pages->on_page_message([&state, &router, &shell](const std::string& label, const std::string& text) {
    auto call = parse_page_call(text);
    if (!call) {
      log::warn(target, "page message refused", {{"window", label}, {"error", call.error().message}});
      // A message such as {"id":7} has a usable id but no command, so call 7 gets a rejection.
      // Without a valid id the error carries 0 and the refusal is only logged.
      if (call.error().id > 0) (void)shell.run_script(label, reply_script(call.error().id, shell_rejection(call.error().message)));
      return;
    }
    // Dispatched like a bridge call: handlers that wait run on the blocking pool.
    router.dispatch(call->command, call->args, state,
                    [&shell, label, id = call->id, command = call->command](CommandOutcome outcome) {
                      const auto reply = call_reply(outcome);
                      log::debug(target, "page call answered",
                                 {{"window", label}, {"command", command}, {"status", reply.status}});
                      (void)shell.run_script(label, reply_script(id, reply));
                    });
  });
  // The empty name subscribes to every event. The script is built once per event and reused for
  // all windows.
  state.events.subscribe("", [&shell](const std::string& name, const Json& payload) {
    const auto script = event_script(name, payload);
    for (const auto& window : platform::application_windows()) (void)shell.run_script(window.label, script);
  });
}

}  // namespace ulo::app
