/*
 * Carries one dictation from the open microphone to the pasted text, blocking its thread
 * throughout. The run feeds audio blocks to a segmenter until the stop, hands the microphone back,
 * waits for the segment recognitions and then recognises the remaining tail. Committed texts and
 * tail are joined and put through the text steps, while an optional cleanup thread works on the
 * pieces in parallel and supplies the final text if it succeeds. A shared cancel flag is read
 * between the stages, and a recognition failure with nothing committed leaves the tail's audio
 * kept for a retry.
 */
#include "sessions/dictation_worker.hpp"

#include <chrono>

#include "events/event_bus.hpp"
#include "overlay/overlay_states.hpp"
#include "runtime/runtime.hpp"
#include "services/audio_stream.hpp"
#include "sessions/capture_loop.hpp"
#include "sessions/live_cleanup.hpp"
#include "sessions/segmenter.hpp"
#include "sessions/text_insertion.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "ulo/asr/stop_plan.hpp"
#include "ulo/itn.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "ulo/snippets.hpp"
#include "ulo/vocab_correct.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Adds the space only between two non-empty texts, so a silent segment or an empty tail leaves no
// stray blank.
std::string join_two(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " " + second;
}

std::string join_all(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) out = join_two(out, text);
  return out;
}

// Feeds the pre-roll, then every block, to the segmenter until the stop
// (the blocks queued by then included), the capture's end or the safety cap.
void record(services::WarmStart& start, Segmenter& segmenter, StopSignal& stop) {
  bool wanted = true;
  // Only whole blocks are fed: a pre-roll of two and a half blocks gives two calls, and the
  // remaining half is dropped.
  for (std::size_t at = 0; wanted && at + audio::kBlockSamples <= start.preroll.size(); at += audio::kBlockSamples) {
    const auto first = start.preroll.begin() + static_cast<std::ptrdiff_t>(at);
    wanted = segmenter.on_block(audio::AudioBlock(first, first + audio::kBlockSamples));
  }
  start.preroll.clear();
  // The segmenter has already refused more audio during the pre-roll, so no live block is read.
  if (!wanted) return;
  take_blocks_until_stop(start.capture, stop,
                         [&](const audio::AudioBlock& block) { return segmenter.on_block(block); });
}

// The capture asked for at the press, once its device streams.
Result<services::WarmStart> pressed_capture(const DictationPorts& ports, const WorkerContext& context) {
  // The press's result is moved out of its shared holder, so a context can be used for one run
  // only. Without a holder the capture starts here.
  auto start = context.capture ? std::move(*context.capture) : ports.microphone.start_capture();
  if (!start) return start;
  // A capture can exist before its device delivers audio; a device that fails while opening is
  // turned into the same kind of error as a failed start.
  if (auto streaming = start->capture.stream.wait_until_streaming(); !streaming) {
    return std::unexpected(streaming.error());
  }
  return start;
}

// Each step works on the output of the one before, so their order shapes the text: vocabulary
// first, then normalisation, then snippets. LiveCleanup::run applies the same chain to single
// pieces, and the two must be changed together or the fallback text will differ from the cleaned
// one.
std::string processed_text(const SessionSnapshot& snapshot, const std::string& raw) {
  const auto focused_app = snapshot.profile_label ? std::optional<std::string_view>(*snapshot.profile_label)
                                                  : std::nullopt;
  auto text = vocab_correct::correct(raw, snapshot.custom_vocabulary);
  text = snippets::expand(itn::normalize(text), snapshot.snippets, focused_app);
  return french_text::before_correction(snapshot.french_text, std::move(text));
}

void insert_final_text(const DictationPorts& ports, const SessionSnapshot& snapshot, const std::string& text) {
  // The wait makes sure the focus request has finished before the paste task is started.
  ports.desktop.return_focus(snapshot.focused).wait();
  auto inserted = ports.runtime.spawn_blocking([&ports, &text, delay = snapshot.typing_delay_ms] {
    paste_dictated(ports.desktop, ports.events, text, delay);
  });
  try {
    // Blocks until the task ends, which the lambda relies on because it borrows the text and the
    // ports by reference. An exception is only logged, so the dictation still returns its result.
    inserted.get();
  } catch (const std::exception& crash) {
    log::error(log_targets::dictation, "insertion task crashed", {{"join_error", crash.what()}});
  }
}

// Holds the state of a single run. Ports and context are kept as references, so both must outlive
// the object.
class DictationRun {
 public:
  DictationRun(const DictationPorts& ports, const WorkerContext& context) : ports_(ports), context_(context) {}

  Result<DictationResult> run();

 private:
  Result<std::string> final_pass(const std::vector<std::int16_t>& tail, bool has_committed);
  std::string cleaned_text(const std::string& processed, const std::string& tail_text);
  bool cancelled(std::string_view message) const;
  void keep_for_retry(const std::vector<std::int16_t>& samples);
  void abandon_slow_segment();
  void observe_speed(std::size_t samples, Clock::time_point started);
  asr::RecognitionSpeed expected_speed();

  const DictationPorts& ports_;
  const WorkerContext& context_;
  // Must stay below context_: members are initialised in the order of declaration, and this one
  // reads it.
  const SessionSnapshot& snapshot_ = context_.snapshot;
  Clock::time_point started_ = Clock::now();
  Recording recording_;
  // Declared last and so destroyed first: its thread is joined while the members its callback
  // reaches through this still exist. That also covers the early returns of run.
  std::unique_ptr<LiveCleanup> cleanup_;
};

Result<DictationResult> DictationRun::run() {
  auto stream = pressed_capture(ports_, context_);
  if (!stream) {
    ports_.events.emit("app:error", stream.error().to_json());
    ports_.overlay.show(context_.epoch, overlay_state::error);
    ports_.overlay.dismiss_after(context_.epoch, overlay_dismissal::after_error);
    return std::unexpected(stream.error());
  }
  if (snapshot_.cleanup_on) {
    cleanup_ = std::make_unique<LiveCleanup>(ports_, snapshot_, [this](const std::string& text) {
      send_partial(ports_.overlay, ports_.events, context_.epoch, text);
    });
  }
  {
    // The segmenter gets a plain pointer to the cleanup, null when cleanup is off; ownership stays
    // with this run.
    Segmenter segmenter(ports_, context_, recording_, cleanup_.get());
    record(*stream, segmenter, *context_.stop);
    // Kept open for the next dictation from here on, or closed.
    ports_.microphone.hand_back(std::move(stream->capture));
    // Has to come before the wait for the segments, since after it there would be no live segment
    // left to give up.
    abandon_slow_segment();
    // The segment recognitions still running use the segmenter: it outlives them.
    recording_.wait_for_segments();
  }

  auto [tail, length, committed, committed_texts] = recording_.remainder();
  // Nothing to recognise is an empty result, not an error.
  if (tail.empty() && committed_texts.empty()) return DictationResult{};
  // A cancel also gives an empty result instead of an error. The flag is read before the final
  // pass, before the cleanup and before the paste; a cancel that comes after the third check no
  // longer holds the text back.
  if (cancelled("dictée annulée (avant passe finale) — reconnaissance sautée")) return DictationResult{};
  log::debug(log_targets::dictation, "passe finale sur la fin de dictée",
             {{"committed_seconds", committed / 16'000}, {"tail_seconds", (length - committed) / 16'000}});

  auto tail_text = final_pass(tail, !committed_texts.empty());
  if (!tail_text) {
    keep_for_retry(tail);
    return std::unexpected(tail_text.error());
  }
  // Built from the whole dictation even when cleanup is on, because it becomes raw_text and is the
  // fallback if the cleanup thread fails.
  const auto processed = processed_text(snapshot_, join_two(join_all(committed_texts), *tail_text));
  if (cancelled("dictée annulée (avant cleanup) — collage sauté")) return DictationResult{};
  const auto final_text = french_text::for_pasting(snapshot_.french_text, cleaned_text(processed, *tail_text));
  if (cancelled("dictée annulée (avant collage) — collage et historique sautés")) return DictationResult{};

  if (!final_text.empty()) insert_final_text(ports_, snapshot_, final_text);
  // Audio length counts first: 80,000 samples at 16 per millisecond are 5,000 ms. With a length of
  // zero, the time since this run was constructed is used.
  const auto duration_ms =
      length > 0 ? static_cast<std::int64_t>(length / 16)
                 : std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
  if (!final_text.empty()) {
    ports_.events.emit("transcription:final",
                       {{"text", final_text}, {"isFinal", true}, {"confidence", 1.0}, {"durationMs", duration_ms}});
  }
  return DictationResult{final_text, duration_ms, snapshot_.language, snapshot_.app_context(), processed};
}

// Recognises the tail on the blocking pool and waits for it. A failure is returned as an error
// only when no segment was committed; otherwise an empty tail is returned, so that the text
// already recognised is still pasted. Successful passes alone feed the speed estimate.
Result<std::string> DictationRun::final_pass(const std::vector<std::int16_t>& tail, bool has_committed) {
  if (tail.empty()) return std::string();
  auto request = transcribe_request(snapshot_, tail);
  const auto started = Clock::now();
  auto transcript = ports_.runtime
                        .spawn_blocking([recogniser = snapshot_.recogniser, request = std::move(request)] {
                          return recognise(*recogniser, request);
                        })
                        .get();
  if (transcript) observe_speed(tail.size(), started);
  if (transcript) return std::string(llm::trim(transcript->text));
  if (!has_committed) return std::unexpected(transcript.error());
  log::warn(log_targets::dictation, "passe finale échouée, on garde les segments committés",
            {{"error", transcript.error().message()}});
  return std::string();
}

std::string DictationRun::cleaned_text(const std::string& processed, const std::string& tail_text) {
  if (!cleanup_) {
    send_partial(ports_.overlay, ports_.events, context_.epoch, processed);
    return processed;
  }
  // The tail goes in as recognised, not as processed text, because the cleanup thread runs the
  // text steps itself and would otherwise apply them twice.
  if (!tail_text.empty()) cleanup_->add(tail_text);
  // Waits until the thread has worked through its pieces; none means that it ended with an
  // exception.
  if (auto cleaned = cleanup_->finish()) return *cleaned;
  log::warn(log_targets::dictation, "worker de nettoyage perdu — texte restauré utilisé");
  return processed;
}

// The speed a finished segment showed, else the one estimated for the model
// before it was downloaded.
asr::RecognitionSpeed DictationRun::expected_speed() {
  if (const auto measured = recording_.ms_per_frame(); measured > 0) return {measured};
  const auto estimate = ports_.speed.estimate_ms();
  if (!estimate) return {};
  // The estimate is taken as the time for ten seconds of audio, 160,000 samples: an estimate of
  // 2,000 ms means 2 seconds of work for 10 of speech.
  return asr::measured_speed(10 * 16'000, std::chrono::milliseconds(*estimate));
}

// The first dictations tell how close the speed estimate was.
void DictationRun::observe_speed(std::size_t samples, Clock::time_point started) {
  ports_.speed.observe(samples, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started));
}

// A model slower than speech may still be on a live segment when the stop
// comes: recognising that segment with the tail can be sooner than waiting.
void DictationRun::abandon_slow_segment() {
  if (!snapshot_.recogniser->abandonable()) return;
  // No segment starts any more: the live one can only end meanwhile, and an
  // abandon asked of an ended one does nothing.
  const auto live = recording_.live_segment();
  if (!live) return;
  const bool encoded = live->abandon->encoded.load();
  // Lengths are in samples: a live segment from 160,000 to 240,000 counts 80,000, which the log
  // line below shows as 5 seconds.
  if (!asr::abandon_segment_at_stop({live->to - live->from, live->elapsed, encoded}, live->tail, expected_speed())) {
    return;
  }
  // Only sets a flag; run still waits for this segment in wait_for_segments.
  live->abandon->requested.store(true);
  log::info(log_targets::dictation, "segment en cours abandonné à l'arrêt",
            {{"segment_seconds", (live->to - live->from) / 16'000}, {"tail_seconds", live->tail / 16'000}});
}

// Nothing was recognised: the audio waits for `retry_dictation`.
void DictationRun::keep_for_retry(const std::vector<std::int16_t>& samples) {
  // A failure to keep the audio is only logged, so the caller still reports the recognition error
  // that led here.
  if (auto kept = ports_.kept_audio.keep(samples); !kept) {
    log::warn(log_targets::dictation, "audio de la dictée non gardé", {{"error", kept.error().message()}});
    return;
  }
  log::info(log_targets::dictation, "audio de la dictée gardé pour un nouvel essai",
            {{"seconds", samples.size() / 16'000}});
}

bool DictationRun::cancelled(std::string_view message) const {
  if (!context_.cancelled->load()) return false;
  log::info(log_targets::dictation, message);
  return true;
}

}  // namespace

void send_partial(const SessionOverlay& overlay, EventBus& events, std::uint64_t epoch, const std::string& text) {
  // The epoch check keeps a late text of an earlier dictation from appearing under a newer one.
  if (text.empty() || overlay.epoch() != epoch) return;
  events.emit("transcription:partial", {{"text", text}, {"isFinal", false}, {"confidence", 0.9}});
}

Result<DictationResult> run_dictation_worker(const DictationPorts& ports, const WorkerContext& context) {
  return DictationRun(ports, context).run();
}

}  // namespace ulo::app
