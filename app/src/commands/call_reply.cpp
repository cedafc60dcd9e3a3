#include "commands/call_reply.hpp"

namespace ulo::app {

CallReply shell_rejection(std::string message) {
  return {400, Json{{"code", "shell"}, {"message", std::move(message)}}};
}

CallReply call_reply(const CommandOutcome& outcome) {
  if (!outcome) return shell_rejection(outcome.error().message);
  if (!*outcome) return {422, outcome->error().to_json()};
  return {200, **outcome};
}

}  // namespace ulo::app
