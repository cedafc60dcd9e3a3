/*
 * Pure helpers that turn a recording's length, the machine's thread count and a language tag into
 * decoding parameters.
 */
#include "ulo/asr/decoding.hpp"

#include <algorithm>

namespace ulo::asr {

int audio_ctx(std::size_t kept_samples) {
  if (kept_samples == 0 || kept_samples >= kReducedContextLimit) return 0;
  // ⌈n ÷ 16,000 × 50⌉ = ⌈n ÷ 320⌉, in integers.
  constexpr std::size_t samples_per_frame = kSampleRate / 50;
  const auto frames = static_cast<int>((kept_samples + samples_per_frame - 1) / samples_per_frame);
  // One second is 16,000 samples, so 50 frames, and 146 goes into the clamp.
  return std::clamp(frames + 96, kMinAudioContext, kFullAudioContext);
}

int decoding_threads(unsigned hardware_concurrency) {
  if (hardware_concurrency == 0) return 4;
  return static_cast<int>(std::min(hardware_concurrency, 8U));
}

std::string normalise_language(std::string_view tag) {
  std::string code(tag.substr(0, tag.find('-')));
  for (auto& c : code) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return code;
}

std::optional<std::string> whisper_language(const std::optional<std::string>& normalised) {
  if (!normalised) return std::nullopt;
  // The match is exact, so "AUTO" is caught only after normalise_language; nullopt stays distinct
  // from the empty string.
  if (*normalised == "auto") return std::string();
  return normalised;
}

}  // namespace ulo::asr
