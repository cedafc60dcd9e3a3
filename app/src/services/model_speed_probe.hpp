#pragma once
// Times the real recogniser on random-weight models of one catalogue
// variant's dimensions, before that variant is downloaded, and scales the
// result to the stop → text time of 10 s of speech.
//
// Two models are timed, with one and with `kProbeLayers` layers on each side;
// their difference gives the cost of a layer (over two layers, so that a
// moment of load weighs half as much), the rest the fixed cost (spectrogram,
// convolutions, vocabulary projection), so no model of the full size has to
// be written. The encoder runs on a short audio context and is scaled to the
// context of 10 s; the decoder's cost per step is scaled to the tokens of 10 s
// of French speech.

#include <cstdint>
#include <stop_token>

#include "ulo/asr/model_catalogue.hpp"
#include "ulo/error.hpp"

namespace ulo::app {

// Decoder steps of 10 s of dictated French (about 25 words, with the prompt
// and timestamps).
inline constexpr int kDecodeStepsPer10s = 45;

// Layers on each side of the larger timed model.
inline constexpr int kProbeLayers = 3;

// One model's measured phases, in milliseconds.
struct PhaseTimes {
  double encode_ms = 0;
  double decode_ms = 0;  // all decoder passes
};

// The estimate for 10 s of speech from the two timed models (one and
// `kProbeLayers` layers per side), scaled to the variant's layers; the timed encoder ran on
// `probe_ctx` audio frames, the decoder on `probe_steps` passes.
std::uint32_t scale_to_10s(const PhaseTimes& one_layer, const PhaseTimes& more_layers,
                           const asr::ModelDimensions& dimensions, int probe_ctx, int probe_steps);

// Measures the variant on this machine with `threads` decoding threads.
// Minutes at worst on a slow machine; ends early, with an error, when `stop`
// is requested.
Result<std::uint32_t> estimate_stop_to_text_ms(const asr::ModelVariant& variant, int threads, std::stop_token stop);

}  // namespace ulo::app
