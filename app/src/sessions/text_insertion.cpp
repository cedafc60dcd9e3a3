/*
 * Checks the focus, then inserts the text through the desktop's input. Nothing is returned to the
 * caller: both failures end as a log line and an "app:error" event.
 */
#include "sessions/text_insertion.hpp"

#include "events/event_bus.hpp"
#include "services/focused_app.hpp"
#include "ulo/log.hpp"
#include "ulo/refusal.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
void paste_dictated(DesktopAccess& desktop, EventBus& events, const std::string& text, std::uint32_t typing_delay_ms) {
  // Tested first, because the insertion goes to whatever has the focus and would otherwise land in
  // one of our own windows.
  if (desktop.own_application_focused()) {
    log::warn(log_targets::dictation, "insertion skipped: Ulo Voice has focus");
    events.emit("app:error", {{"code", "keyboard"},
                              {"message", "Aurelo a le focus, insertion ignorée."},
                              {"reason", std::string(refusal_info(Refusal::own_focus_insert_skipped).code)}});
    return;
  }
  if (auto inserted = insert_text(desktop.input(), text, typing_delay_ms); !inserted) {
    log::error(log_targets::dictation, "insertion du texte échouée", {{"error", inserted.error().message()}});
    events.emit("app:error", inserted.error().to_json());
  }
}

}  // namespace ulo::app
