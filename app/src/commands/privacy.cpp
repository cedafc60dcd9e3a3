#include "commands/privacy.hpp"

#include "privacy/privacy_drain.hpp"

namespace ulo::app {

void register_privacy_commands(CommandRouter& router, PrivacyContext context) {
  router.add("privacy_stats", {}, [&stores = context.stores](const Args&) -> Result<Json> {
    auto total = drain_privacy_bytes(stores);
    if (!total) return std::unexpected(total.error());
    // Audio leaves the machine only for a recognition server the user chose.
    auto audio = drain_privacy_audio_bytes(stores);
    if (!audio) return std::unexpected(audio.error());
    Json result;
    result["lifetimeTextBytes"] = *total;
    result["audioBytes"] = *audio;
    return result;
  });
}

}  // namespace ulo::app
