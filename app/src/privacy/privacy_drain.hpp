#pragma once
// Moving the pending count of text bytes sent to the language model into the
// lifetime total of the settings store ("privacyTextBytesLifetime").

#include <cstdint>

#include "ulo/error.hpp"

namespace ulo::app {

class KvStoreService;

inline constexpr const char* privacy_lifetime_key = "privacyTextBytesLifetime";
inline constexpr const char* privacy_audio_lifetime_key = "privacyAudioBytesLifetime";

// Returns the lifetime total after adding the pending bytes. When the store
// cannot be opened the pending bytes stay pending; when it cannot be saved
// they are already in the store's in-memory total, for the next save.
Result<std::uint64_t> drain_privacy_bytes(KvStoreService& stores);
// The same for the audio bytes sent to a recognition server
// ("privacyAudioBytesLifetime").
Result<std::uint64_t> drain_privacy_audio_bytes(KvStoreService& stores);

// The same for the end of a dictation or command-mode run: failures are
// logged at DEBUG and dropped.
void drain_privacy_counter(KvStoreService& stores);

}  // namespace ulo::app
