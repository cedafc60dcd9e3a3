/*
 * Builds the audio that the dictation benchmarks play and lets them wait until enough of it has
 * been metered. Sentences are spoken into a WAV file by an external program, read back and joined
 * in memory. Separately, a counter fed by bus events wakes the waiting benchmark; it must exist
 * before the dictation starts, as earlier events are not counted.
 */
#include "spoken_dictation.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/wav_input.hpp"
#include "run_program.hpp"

namespace ulo::bench {

platform::VirtualInput spoken_microphone(double seconds, const std::filesystem::path& scratch) {
  static const std::vector<std::string> sentences{
      "Bonjour à toute l'équipe, voici le compte rendu de la réunion de ce matin.",
      "Nous avons validé le budget de douze mille euros pour le deuxième trimestre.",
      "La livraison du prototype est prévue pour le quinze mars, sauf imprévu.",
      "Merci de relire le document partagé et d'envoyer vos remarques avant vendredi.",
      "Le prochain point aura lieu mardi à dix heures trente dans la grande salle.",
  };
  platform::VirtualInput microphone;
  // The bound assumes 16-bit mono at 22,050 Hz: 10 s needs 441,000 bytes. Whole sentences
  // overshoot it.
  for (std::size_t i = 0; microphone.bytes.size() < static_cast<std::size_t>(seconds * 22'050 * 2); ++i) {
    const auto wav = scratch / "sentence.wav";
    if (test::run_program({"espeak-ng", "-v", "fr", "-w", wav.string(), sentences[i % sentences.size()]}) != 0) {
      throw std::runtime_error("espeak-ng failed");
    }
    auto sentence = platform::load_wav_input(wav, "micro");
    if (!sentence) throw std::runtime_error(sentence.error());
    if (microphone.bytes.empty()) microphone.config = sentence->config;
    microphone.bytes.insert(microphone.bytes.end(), sentence->bytes.begin(), sentence->bytes.end());
    // The added bytes are zero, hence silence.
    microphone.bytes.resize(microphone.bytes.size() + static_cast<std::size_t>(sentence->config.sample_rate) * 2);
  }
  const auto frame_bytes = microphone.config.channels * platform::sample_format_bytes(microphone.config.format);
  // Rounding to whole frames before multiplying keeps the cut from splitting a sample.
  microphone.bytes.resize(static_cast<std::size_t>(seconds * microphone.config.sample_rate) * frame_bytes);
  microphone.name = "micro";
  microphone.real_time = true;
  return microphone;
}

BlockCounter::BlockCounter(app::EventBus& bus) : bus_(bus) {
  subscription_ = bus_.subscribe("audio:volume", [this](const std::string&, const auto&) {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  });
}

// The callback captures `this`, so the subscription must not outlive the counter.
BlockCounter::~BlockCounter() { bus_.unsubscribe(subscription_); }

// Counts from construction, not from this call; false means the timeout passed first.
bool BlockCounter::wait_for(std::size_t blocks, std::chrono::seconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return count_ >= blocks; });
}

}  // namespace ulo::bench
