#include "privacy/privacy_drain.hpp"

#include <limits>
#include <mutex>
#include <optional>

#include "settings/settings_store.hpp"
#include "startup/app_state.hpp"
#include "ulo/log.hpp"
#include "ulo/privacy/audio_bytes.hpp"
#include "ulo/privacy/text_bytes.hpp"
#include "ulo/saturating.hpp"

namespace ulo::app {
namespace {

// Two overlapping drains must not both read the old total and each write
// their own sum: the second write would lose the first drain's bytes.
std::mutex drain_mutex;

// Anything other than a non-negative JSON integer counts as nothing stored.
std::uint64_t stored_total(const std::optional<nlohmann::ordered_json>& value) {
  if (!value || !value->is_number_integer()) return 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  const auto signed_value = value->get<std::int64_t>();
  return signed_value < 0 ? 0 : static_cast<std::uint64_t>(signed_value);
}

// Adds what `take` gives to the lifetime total under `key`; bytes that cannot
// be saved go back to `give_back` for the next drain.
Result<std::uint64_t> drain_into(AppState& state, const char* key, std::uint64_t (*take)(),
                                 void (*give_back)(std::uint64_t)) {
  auto store = state.stores.open(settings_store_name);
  if (!store) return fail(ErrorKind::settings, "could not open settings store: " + store.error());
  std::lock_guard lock(drain_mutex);
  const auto pending = take();
  const auto total = saturating_add(stored_total((*store)->get(key)), pending);
  if (pending == 0) return total;
  if (auto saved = (*store)->put(key, total); !saved) {
    give_back(pending);  // counted again at the next drain
    return fail(ErrorKind::settings, "could not save privacy stats: " + saved.error().detail());
  }
  return total;
}

}  // namespace

Result<std::uint64_t> drain_privacy_bytes(AppState& state) {
  return drain_into(state, privacy_lifetime_key, privacy::take_pending_text_bytes, privacy::add_text_bytes);
}

Result<std::uint64_t> drain_privacy_audio_bytes(AppState& state) {
  return drain_into(state, privacy_audio_lifetime_key, privacy::take_pending_audio_bytes, privacy::add_audio_bytes);
}

void drain_privacy_counter(AppState& state) {
  for (auto* drain : {drain_privacy_bytes, drain_privacy_audio_bytes}) {
    if (auto drained = drain(state); !drained) {
      log::debug("ulo_voice::privacy", "drain du compteur privacy reporté", {{"error", drained.error().message()}});
    }
  }
}

}  // namespace ulo::app
