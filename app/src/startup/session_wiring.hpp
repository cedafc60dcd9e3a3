#pragma once
// The application's services behind the sessions' ports. Each port reads
// what the application holds at the moment of the call, so a service
// replaced after start-up (a test's desktop, a new secret store) is the one
// used.

#include <memory>

#include "sessions/session_ports.hpp"

namespace ulo::app {

struct AppState;

class SessionWiring {
 public:
  explicit SessionWiring(AppState& app);
  ~SessionWiring();
  SessionWiring(const SessionWiring&) = delete;
  SessionWiring& operator=(const SessionWiring&) = delete;

  DictationPorts dictation();
  CommandPorts command();
  // The microphone as the sessions open it.
  AudioSource& microphone();

 private:
  struct Adapters;
  AppState& app_;
  std::unique_ptr<Adapters> adapters_;
};

}  // namespace ulo::app
