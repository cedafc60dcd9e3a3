#pragma once
// The recogniser's per-recording decoding choices: encoder context, thread
// count and the language tag as whisper.cpp takes it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ulo::asr {

inline constexpr std::size_t kSampleRate = 16'000;
inline constexpr int kFullAudioContext = 1'500;
inline constexpr int kMinAudioContext = 512;
inline constexpr std::size_t kReducedContextLimit = 400'000;  // 25 s

// Encoder frames for `kept_samples` of 16 kHz audio: 50 per second plus 96 of
// headroom, within [512, 1500], for recordings of 1 to 399,999 samples; 0 (the
// model's full context) otherwise.
int audio_ctx(std::size_t kept_samples);

// The machine's parallelism capped at 8; 4 when it is unknown (0).
int decoding_threads(unsigned hardware_concurrency);

// "fr-FR" -> "fr", "EN" -> "en": the text before the first "-", ASCII lower-cased.
std::string normalise_language(std::string_view tag);

// The language parameter for whisper.cpp: nullopt keeps its default, "" asks
// for automatic detection (the normalised tag "auto"), else the code.
std::optional<std::string> whisper_language(const std::optional<std::string>& normalised);

}  // namespace ulo::asr
