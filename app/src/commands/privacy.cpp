#include "commands/privacy.hpp"

#include "privacy/privacy_drain.hpp"

namespace ulo::app {

void register_privacy_commands(CommandRouter& router) {
  router.add("privacy_stats", {}, [](const Args&, AppState& state) -> Result<Json> {
    auto total = drain_privacy_bytes(state);
    if (!total) return std::unexpected(total.error());
    Json result;
    result["lifetimeTextBytes"] = *total;
    // Audio never leaves the machine.
    result["audioBytes"] = 0;
    return result;
  });
}

}  // namespace ulo::app
