/*
 * Feeds each audio block to the meter, the recording and the cut planner, and hands every cut to a
 * background task. That task recognises its samples at once, but waits for the segment before it
 * to finish before it touches the committed text. Text that commits goes to the live cleanup, if
 * there is one, and to the overlay as a partial result. A segment that fails leaves its samples in
 * the recording for the final pass.
 */
#include "sessions/segmenter.hpp"

#include "sessions/live_cleanup.hpp"
#include "events/event_bus.hpp"
#include "runtime/runtime.hpp"
#include "ulo/audio/levels.hpp"
#include "ulo/itn.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "ulo/vocab_correct.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
TranscribeRequest transcribe_request(const SessionSnapshot& snapshot, std::vector<std::int16_t> samples) {
  return {std::move(samples), snapshot.custom_vocabulary, snapshot.language, snapshot.auto_punctuation};
}

Result<Transcript> recognise(const Recogniser& recogniser, const TranscribeRequest& request) {
  try {
    // An exception must not escape from here: recognise_segment() would skip segment_ended() and
    // give_up(), and the in-flight count would stay raised, holding back later cuts.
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
  // The block is stored before the planner sees it, so the length given to observe() already
  // includes it and a cut may reach its last sample.
  const auto length = recording_.append(block);
  planner_.observe(length, levels.rms);
  // Only this thread starts segments, so the count read here cannot grow meanwhile.
  if (recording_.in_flight() < context_.snapshot.recogniser->parallel_segments() &&
      planner_.cut_wanted(recording_.cut_basis())) {
    if (auto cut = planner_.take_cut(recording_.cut_basis())) start_segment(*cut);
  }
  // The block that reaches the cap has been kept by now; the false return only refuses the ones
  // after it.
  if (length >= kSafetyCapSamples) {
    log::warn(log_targets::dictation, "recording hit the safety cap — stopping capture", {{"seconds", 300}});
    return false;
  }
  return true;
}

void Segmenter::start_segment(const Cut& cut) {
  auto segment = recording_.begin_segment(cut);
  log::debug(log_targets::dictation, "pré-transcription d'un segment",
             {{"from_sample", cut.from}, {"to_sample", cut.to}, {"seconds", (cut.to - cut.from) / 16'000},
              {"forced", cut.forced}});
  // The recognition outlives this segmenter (it ends with the recording);
  // it takes only what lives until the worker has waited for it.
  recording_.track(ports_.runtime.spawn_blocking(
      [&ports = ports_, &context = context_, &recording = recording_, cleanup = cleanup_, cut,
       segment = std::move(segment)]() mutable {
        recognise_segment(ports, context, recording, cleanup, cut, std::move(segment.samples), segment.previous);
        // Reached after success and failure alike, because the next segment blocks on it. It also
        // comes after the partial text is sent, so partials go out in recording order.
        segment.committed->set_value();
      }));
}

void Segmenter::recognise_segment(const DictationPorts& ports, const WorkerContext& context, Recording& recording,
                                  LiveCleanup* cleanup, const Cut& cut, std::vector<std::int16_t> samples,
                                  const std::shared_future<void>& previous) {
  const auto& snapshot = context.snapshot;
  // Taken before the samples are moved into the request, which leaves the vector unusable for the
  // speed measure and the logs.
  const auto length = samples.size();
  auto request = transcribe_request(snapshot, std::move(samples));
  request.abandon = recording.segment_started();
  auto transcript = recognise(*snapshot.recogniser, request);
  recording.segment_ended(length, transcript.has_value());
  // Waiting after the recognition rather than before it lets segments be recognised side by side
  // while their commits stay in order. The first segment has no predecessor, hence the validity
  // test.
  if (previous.valid()) previous.wait();
  if (!transcript) {
    // A raised flag means the recognition was asked to stop, so its error is logged as information
    // and not as a failure.
    if (request.abandon && request.abandon->requested.load()) {
      log::info(log_targets::dictation, "segment abandonné à l'arrêt, reconnu avec la fin",
                {{"seconds", length / 16'000}});
    } else {
      log::warn(log_targets::dictation, "pré-transcription échouée, le segment repartira dans la passe finale",
                {{"error", transcript.error().message()}});
    }
    recording.give_up();
    return;
  }
  const std::string text(llm::trim(transcript->text));
  const auto committed_text = recording.commit(cut, text);
  // An earlier segment that failed left its samples to the final pass, which
  // recognises these with them.
  if (!committed_text) {
    log::info(log_targets::dictation, "segment laissé à la passe finale après un segment échoué",
              {{"seconds", length / 16'000}});
    return;
  }
  // The cleanup receives this segment's own text as recognised, whereas the partial below is
  // rebuilt from everything committed so far, so corrections can see words on both sides of a cut.
  if (!text.empty() && cleanup != nullptr) cleanup->add(text);
  send_partial(ports.overlay, ports.events, context.epoch,
               itn::normalize(vocab_correct::correct(*committed_text, snapshot.custom_vocabulary)));
}

}  // namespace ulo::app
