#pragma once
// The cleanup exchange without the network: the request body, the streamed
// answer as it accumulates, and the rules that decide between the model's
// answer and the uncleaned text.

#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "ulo/error.hpp"
#include "ulo/llm/answer_reader.hpp"
#include "ulo/settings/voice_settings.hpp"

namespace ulo::cleanup {

// Messages shown to the user; each says the raw text is used instead.
inline constexpr std::string_view kTooSlowMessage = "Cleanup IA : réseau trop lent, texte brut utilisé";
inline constexpr std::string_view kServerErrorMessage = "cleanup interrompu par le serveur — texte brut utilisé";
inline constexpr std::string_view kIncompleteMessage = "cleanup incomplet (stream interrompu) — texte brut utilisé";

// "claude-haiku-4-5" or "claude-sonnet-5".
std::string_view model_name(CleanupModel model);

// The JSON body of a streamed cleanup request, keys in wire order. Fails when
// the texts cannot be serialised (invalid UTF-8).
std::expected<std::string, std::string> request_body(CleanupModel model, std::string_view system_prompt,
                                                     std::string_view user_message);

// The same request for an OpenAI-compatible server and its `model` id.
std::expected<std::string, std::string> chat_body(std::string_view model, std::string_view system_prompt,
                                                  std::string_view user_message);

// The model's complete answer turned into the text to insert; `input` is the
// trimmed text that was sent. Empty means nothing to insert.
std::string post_process(std::string_view answer, std::string_view input);

// Accumulates one streamed answer. Progress (the answer so far) is reported
// at most once per interval, never for an answer that starts with "∅".
class AnswerStream {
 public:
  using Clock = std::chrono::steady_clock;
  using ProgressSink = std::function<void(const std::string& answer_so_far)>;

  explicit AnswerStream(ProgressSink progress, Clock::duration interval = std::chrono::milliseconds(50),
                 llm::Protocol protocol = llm::Protocol::messages);

  // Feeds one body chunk. Returns false when the server sent an "error"
  // event: the exchange must stop there.
  bool feed(std::string_view chunk, Clock::time_point now);

  // Once the body has ended (or was cut short after an "error" event): the
  // text to insert, or the server or incomplete-stream error. A truncated
  // answer gives back the input.
  Result<std::string> finish(std::string_view input) const;

 private:
  void on_text(std::string_view text, Clock::time_point now);

  ProgressSink progress_;
  Clock::duration interval_;
  llm::AnswerReader reader_;
  std::string answer_;
  bool progress_started_ = false;
  Clock::time_point last_progress_{};
};

}  // namespace ulo::cleanup
