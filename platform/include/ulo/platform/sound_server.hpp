#pragma once
// The sound server (PulseAudio, or PipeWire through its PulseAudio service):
// the microphones a user knows by the names the desktop's sound settings
// show, and capture from the one they chose.

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "ulo/platform/audio_host.hpp"

namespace ulo::platform {

struct SoundSource {
  std::string id;    // the source's stable name ("alsa_input.usb-…")
  std::string name;  // its description ("Micro-casque USB")
  bool is_default = false;
  bool operator==(const SoundSource&) const = default;
};

// The server's sources, monitors of outputs left out, in the server's order.
std::expected<std::vector<SoundSource>, std::string> list_sound_sources();

// An audio host on the sound server: its input devices are the sources, each
// named by its id; the default device records from the server's default
// source. Streams read mono float samples at 16 kHz (the server converts), and
// follow the server when it moves them (their source removed: to the default).
std::shared_ptr<AudioHost> make_sound_server_host();

}  // namespace ulo::platform
