#pragma once
// A WAV file of any rate and channel count, conditioned like microphone input
// into 16 kHz mono 16-bit samples.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace ulo::app {

// Errors name the problem: the file is missing, is not a WAV file, or holds
// a format the pipeline refuses.
std::expected<std::vector<std::int16_t>, std::string> read_wav_recording(const std::filesystem::path& file);

}  // namespace ulo::app
