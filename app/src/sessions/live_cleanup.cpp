/*
 * Cleans recognised pieces one by one on a thread of its own and joins the results. Pieces arrive
 * through a channel; closing it ends the loop, and the joined text then comes back through a
 * promise. The owner adds pieces, calls finish once, and may destroy the object at any point,
 * which closes the channel and joins the thread.
 */
#include "sessions/live_cleanup.hpp"

#include <pthread.h>

#include "events/event_bus.hpp"
#include "ulo/itn.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/log.hpp"
#include "ulo/snippets.hpp"
#include "ulo/vocab_correct.hpp"
#include "runtime/log_targets.hpp"

namespace ulo::app {
namespace {

std::string join_with_space(const std::string& earlier, const std::string& piece) {
  if (earlier.empty()) return piece;
  if (piece.empty()) return earlier;
  return earlier + " " + piece;
}

}  // namespace

// The snapshot is copied into the thread but the ports are borrowed, so they must outlive this
// object. The thread member is declared last, so the channel and the promise exist before run uses
// them.
LiveCleanup::LiveCleanup(const DictationPorts& ports, const SessionSnapshot& snapshot, Partial partial)
    : worker_([this, &ports, snapshot, partial = std::move(partial)] {
        // Linux allows 15 characters and a terminator for a thread name, and this one uses all 15.
        pthread_setname_np(pthread_self(), "ulo-voice-clean");
        run(ports, snapshot, partial);
      }) {}

LiveCleanup::~LiveCleanup() {
  pieces_->close();
  if (worker_.joinable()) worker_.join();
}

void LiveCleanup::add(std::string piece) { pieces_->send(std::move(piece)); }

std::optional<std::string> LiveCleanup::finish() {
  pieces_->close();
  try {
    // A future gives its value once, so finish is meant for a single call.
    return joined_.get();
  } catch (...) {
    return std::nullopt;
  }
}

void LiveCleanup::run(const DictationPorts& ports, const SessionSnapshot& snapshot, const Partial& partial) {
  try {
    const auto focused_app = snapshot.profile_label ? std::optional<std::string_view>(*snapshot.profile_label)
                                                    : std::nullopt;
    std::string cleaned;
    while (auto piece = pieces_->receive()) {
      auto processed = vocab_correct::correct(*piece, snapshot.custom_vocabulary);
      processed = snippets::expand(itn::normalize(processed), snapshot.snippets, focused_app);
      processed = french_text::before_correction(snapshot.french_text, std::move(processed));
      // Passes the text cleaned so far along with the new piece, so the model can continue from
      // it.
      const cleanup::Piece request{processed,
                                   cleaned,
                                   snapshot.context_line,
                                   snapshot.custom_vocabulary,
                                   snapshot.cleanup_model,
                                   snapshot.cleanup_service};
      auto answer = ports.correction.clean(request, partial);
      std::string result;
      if (answer) {
        result = std::move(*answer);
        partial(join_with_space(cleaned, result));
      } else {
        // One failed piece does not end the loop: its locally processed text takes its place and
        // later pieces are still cleaned.
        log::warn(log_targets::dictation, "cleanup pass failed", {{"error", answer.error().message()}});
        ports.events.emit("app:error", {{"code", "cleanup"}, {"message", answer.error().message()}});
        result = french_text::uncorrected(snapshot.french_text, std::move(processed));
      }
      cleaned = join_with_space(cleaned, std::string(llm::trim(result)));
    }
    result_.set_value(std::move(cleaned));
  } catch (...) {
    // Hands the exception to finish, which turns it into none; escaping the thread it would
    // terminate the process.
    result_.set_exception(std::current_exception());
  }
}

}  // namespace ulo::app
