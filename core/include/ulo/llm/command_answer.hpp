#pragma once
// The command-mode answer as it streams in: the text so far for the overlay
// (throttled), the end-of-stream verdict, and the final clean-up. Unlike
// cleanup there is no fallback text: every bad ending is an error.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "ulo/error.hpp"
#include "ulo/llm/answer_reader.hpp"

namespace ulo::command {

inline constexpr std::string_view kTooSlowMessage = "Command Mode : réseau trop lent";
inline constexpr std::string_view kServerErrorMessage = "commande interrompue par le serveur";
inline constexpr std::string_view kTruncatedMessage = "Réponse trop longue, coupée en route — reformule plus court";
inline constexpr std::string_view kIncompleteMessage = "commande incomplète (stream interrompu)";
inline constexpr std::string_view kEmptyOutputMessage = "Command Mode returned empty output";

// The answer trimmed and freed of one pair of wrapping quotes; empty when
// nothing is left.
std::string post_process(std::string_view answer);

class CommandAnswer {
 public:
  using Clock = std::chrono::steady_clock;
  using ProgressSink = std::function<void(const std::string& answer_so_far)>;

  explicit CommandAnswer(ProgressSink progress, Clock::duration interval = std::chrono::milliseconds(50),
                  llm::Protocol protocol = llm::Protocol::messages);

  // Feeds one body chunk. Returns false once the server sent an "error"
  // event: the exchange must stop there.
  bool feed(std::string_view chunk, Clock::time_point now);

  // After the body ended (or was cut after an "error" event): the text to
  // paste, or the error that explains why there is none.
  Result<std::string> finish() const;

 private:
  void on_text(std::string_view text, Clock::time_point now);

  ProgressSink progress_;
  Clock::duration interval_;
  llm::AnswerReader reader_;
  std::string answer_;
  // Starts a second in the past so the first fragment always shows.
  Clock::time_point last_progress_ = Clock::now() - std::chrono::seconds(1);
};

}  // namespace ulo::command
