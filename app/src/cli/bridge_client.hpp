#pragma once
// Calling a command of the running instance through its page bridge (the
// address and token in <cache>/bridge.json).

#include <chrono>
#include <expected>
#include <string>

namespace ulo::app {

// The address and token of the running instance's page bridge.
struct BridgeAddress {
  int port;
  std::string token;
};

// Read from bridge.json, trusted only while the instance lock is held; fails
// with a message starting "no running ulo-voice instance" when there is none.
std::expected<BridgeAddress, std::string> find_running_instance();

struct BridgeAnswer {
  int status = 0;
  std::string body;
};

// Fails with a message starting "no running ulo-voice instance" when there is
// none to reach.
std::expected<BridgeAnswer, std::string> call_running_instance(const std::string& command, const std::string& args_json,
                                                               std::chrono::seconds read_timeout);

}  // namespace ulo::app
