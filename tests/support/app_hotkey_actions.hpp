#pragma once
// The key actions of an application, wired as start-up wires them.

#include "shortcuts/hotkey_actions.hpp"
#include "startup/app_state.hpp"

namespace ulo::testing_support {

inline app::HotkeyActions hotkey_actions_of(app::AppState& state) {
  return app::HotkeyActions(state.dictation, state.command_session, [&state] { return state.settings.get(); },
                            state.events);
}

}  // namespace ulo::testing_support
