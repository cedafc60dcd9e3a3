#include "commands/toggle.hpp"

#include "shortcuts/hotkey_dispatcher.hpp"

namespace ulo::app {
namespace {

Result<Json> queue(HotkeyDispatcherSlot& slot, HotkeyEvent event) {
  const auto dispatcher = slot.get();
  if (!dispatcher || !dispatcher->send(event)) return fail(ErrorKind::shortcut, "the shortcut handler is not running");
  return Json(nullptr);
}

}  // namespace

void register_toggle_commands(CommandRouter& router, ToggleContext context) {
  auto& dispatcher = context.dispatcher;
  router.add("toggle_recording", {},
             [&dispatcher](const Args&) { return queue(dispatcher, HotkeyEvent::RecordToggled); });
  router.add("toggle_command_mode", {},
             [&dispatcher](const Args&) { return queue(dispatcher, HotkeyEvent::CommandToggled); });
}

}  // namespace ulo::app
