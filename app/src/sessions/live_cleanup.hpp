#pragma once
// The cleanup model working while the user still speaks: recognised pieces
// are cleaned one after another, each knowing the pieces cleaned before it,
// and the joined result is ready soon after the last piece.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "services/cleanup.hpp"
#include "sessions/dictation_types.hpp"
#include "sessions/session_ports.hpp"
#include "ulo/channel.hpp"

namespace ulo::app {

class LiveCleanup {
 public:
  using Partial = std::function<void(const std::string& text)>;

  // `partial` receives the text cleaned so far (earlier pieces included).
  LiveCleanup(const DictationPorts& ports, const SessionSnapshot& snapshot, Partial partial);
  ~LiveCleanup();
  LiveCleanup(const LiveCleanup&) = delete;
  LiveCleanup& operator=(const LiveCleanup&) = delete;

  // Queues a recognised piece; dropped once the queue is closed.
  void add(std::string piece);
  // Closes the queue and waits for the joined cleaned text; none when the
  // worker ended without delivering it.
  std::optional<std::string> finish();

 private:
  void run(const DictationPorts& ports, const SessionSnapshot& snapshot, const Partial& partial);

  std::shared_ptr<Channel<std::string>> pieces_ = std::make_shared<Channel<std::string>>();
  std::promise<std::string> result_;
  std::future<std::string> joined_ = result_.get_future();
  std::thread worker_;
};

}  // namespace ulo::app
