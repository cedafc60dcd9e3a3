// The whole-state entry points the sessions still call, each handing the
// narrow services on; they go once the sessions are given their services.

#include "privacy/privacy_drain.hpp"
#include "services/focused_app.hpp"
#include "startup/service_views.hpp"
#include "state/app_state.hpp"
#include "vocab/learning.hpp"

namespace ulo::app {

void drain_privacy_counter(AppState& state) { drain_privacy_counter(state.stores); }

void detect_new_terms(AppState& state) { detect_new_terms(history_handle(state), settings_services(state)); }

bool own_application_focused(const PlatformServices& platform) {
  return own_application_focused(*platform.input, platform.pages != nullptr ? platform.shell.get() : nullptr);
}

}  // namespace ulo::app
