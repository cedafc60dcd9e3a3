#include "sessions/segmenter.hpp"

#include <algorithm>

#include "sessions/live_cleanup.hpp"
#include "events/event_bus.hpp"
#include "runtime/runtime.hpp"
#include "ulo/asr/stop_plan.hpp"
#include "ulo/audio/levels.hpp"
#include "ulo/itn.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "ulo/vocab_correct.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view target = "ulo_voice::dictation";

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) {
    if (text.empty()) continue;
    if (!out.empty()) out += ' ';
    out += text;
  }
  return out;
}

}  // namespace

void RecordingState::wait_for_segments() {
  // Segments started meanwhile join the list; they are taken on the next turn.
  for (;;) {
    std::vector<std::future<void>> started;
    {
      std::lock_guard lock(pending_mutex);
      started.swap(pending);
    }
    if (started.empty()) return;
    for (auto& segment : started) segment.wait();
  }
}

TranscribeRequest transcribe_request(const SessionSnapshot& snapshot, std::vector<std::int16_t> samples) {
  return {std::move(samples), snapshot.custom_vocabulary, snapshot.language, snapshot.auto_punctuation};
}

Result<Transcript> recognise(const Recogniser& recogniser, const TranscribeRequest& request) {
  try {
    return recogniser.transcribe(request);
  } catch (const std::exception& crash) {
    return fail(ErrorKind::transcription, std::string("whisper task crashed: ") + crash.what());
  } catch (...) {
    return fail(ErrorKind::transcription, "whisper task crashed: unknown exception");
  }
}

bool Segmenter::on_block(const audio::AudioBlock& block) {
  const auto levels = audio::block_levels(block);
  ports_.events.emit("audio:volume", {{"rms", levels.rms},
                                      {"peak", levels.peak},
                                      {"f0", levels.f0 ? nlohmann::ordered_json(*levels.f0) : nullptr}});
  std::size_t length = 0;
  {
    std::lock_guard lock(recording_.samples_mutex);
    recording_.samples.insert(recording_.samples.end(), block.begin(), block.end());
    length = recording_.samples.size();
  }
  planner_.observe(length, levels.rms);
  // Only this thread starts segments, so the count read here cannot grow meanwhile.
  if (recording_.in_flight.load() < context_.snapshot.recogniser->parallel_segments() &&
      planner_.cut_wanted(cut_basis())) {
    if (auto cut = planner_.take_cut(cut_basis())) start_segment(*cut);
  }
  if (length >= kSafetyCapSamples) {
    log::warn(target, "recording hit the safety cap — stopping capture", {{"seconds", 300}});
    return false;
  }
  return true;
}

// With nothing in flight every segment started has ended: one that failed
// left its samples uncommitted, and they are cut again.
std::size_t Segmenter::cut_basis() const {
  const auto committed = static_cast<std::size_t>(recording_.committed.load());
  return recording_.in_flight.load() == 0 ? committed : std::max(committed, recording_.cut_end);
}

void Segmenter::start_segment(const Cut& cut) {
  recording_.in_flight.fetch_add(1);
  recording_.cut_end = cut.to;
  std::vector<std::int16_t> samples;
  {
    std::lock_guard lock(recording_.samples_mutex);
    samples.assign(recording_.samples.begin() + static_cast<std::ptrdiff_t>(cut.from),
                   recording_.samples.begin() + static_cast<std::ptrdiff_t>(cut.to));
  }
  log::debug(target, "pré-transcription d'un segment",
             {{"from_sample", cut.from}, {"to_sample", cut.to}, {"seconds", (cut.to - cut.from) / 16'000},
              {"forced", cut.forced}});
  {
    std::lock_guard lock(recording_.segment_mutex);
    recording_.live_segment = RecordingState::LiveSegment{cut.from, cut.to, std::chrono::steady_clock::now(),
                                                          std::make_shared<Abandoning>()};
  }
  std::lock_guard lock(recording_.pending_mutex);
  auto committed = std::make_shared<std::promise<void>>();
  auto previous = std::exchange(recording_.last_commit, committed->get_future().share());
  // The recognition outlives this segmenter (it ends with the recording);
  // it takes only what lives until the worker has waited for it.
  recording_.pending.push_back(ports_.runtime.spawn_blocking(
      [&ports = ports_, &context = context_, &recording = recording_, cleanup = cleanup_, cut,
       samples = std::move(samples), previous = std::move(previous), committed]() mutable {
        recognise_segment(ports, context, recording, cleanup, cut, std::move(samples), previous);
        committed->set_value();
      }));
}

std::shared_ptr<Abandoning> RecordingState::segment_started() {
  std::lock_guard lock(segment_mutex);
  if (live_segment) live_segment->started = std::chrono::steady_clock::now();
  return live_segment ? live_segment->abandon : nullptr;
}

void RecordingState::segment_ended(std::size_t length, bool recognised) {
  std::lock_guard lock(segment_mutex);
  if (recognised && live_segment) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - live_segment->started);
    ms_per_frame = asr::measured_speed(length, elapsed).ms_per_frame;
  }
  live_segment.reset();
}

void Segmenter::recognise_segment(const DictationPorts& ports, const WorkerContext& context, RecordingState& recording,
                                  LiveCleanup* cleanup, const Cut& cut, std::vector<std::int16_t> samples,
                                  const std::shared_future<void>& previous) {
  const auto& snapshot = context.snapshot;
  const auto length = samples.size();
  auto request = transcribe_request(snapshot, std::move(samples));
  request.abandon = recording.segment_started();
  auto transcript = recognise(*snapshot.recogniser, request);
  recording.segment_ended(length, transcript.has_value());
  if (previous.valid()) previous.wait();
  // An earlier segment that failed left its samples to the final pass, which
  // recognises these with them.
  if (transcript && recording.committed.load() != cut.from) {
    log::info(target, "segment laissé à la passe finale après un segment échoué", {{"seconds", length / 16'000}});
    recording.in_flight.fetch_sub(1);
    return;
  }
  if (!transcript) {
    if (request.abandon && request.abandon->requested.load()) {
      log::info(target, "segment abandonné à l'arrêt, reconnu avec la fin", {{"seconds", length / 16'000}});
    } else {
      log::warn(target, "pré-transcription échouée, le segment repartira dans la passe finale",
                {{"error", transcript.error().message()}});
    }
    recording.in_flight.fetch_sub(1);
    return;
  }
  const std::string text(llm::trim(transcript->text));
  std::string committed_text;
  {
    std::lock_guard lock(recording.texts_mutex);
    if (!text.empty()) recording.committed_texts.push_back(text);
    committed_text = joined(recording.committed_texts);
  }
  if (!text.empty() && cleanup != nullptr) cleanup->add(text);
  recording.committed.store(cut.to);
  send_partial(ports.overlay, ports.events, context.epoch, itn::normalize(vocab_correct::correct(committed_text, snapshot.custom_vocabulary)));
  recording.in_flight.fetch_sub(1);
}

}  // namespace ulo::app
