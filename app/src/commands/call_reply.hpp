#pragma once
// The status and body every transport answers for one command call: 200 and
// the result, 422 and {"code","message"} for an application error, 400 and
// {"code":"shell","message"} for the router's rejection.

#include "commands/router.hpp"

namespace ulo::app {

struct CallReply {
  int status;
  Json body;
};

CallReply call_reply(const CommandOutcome& outcome);
CallReply shell_rejection(std::string message);

}  // namespace ulo::app
