#pragma once
// The page bridge: the command and event interface over HTTP/1.1 on
// 127.0.0.1, for the headless shell, browsers in tests and `ulo-voice invoke`.
//
//   POST /ipc/<command>         body: JSON arguments; Authorization: Bearer <token>
//   GET  /ipc/events?token=...  server-sent events
//   GET  /<page>.html           the pages
//
// On start it writes <cache_dir>/bridge.json = {"port":N,"token":"<64 hex>"}
// (mode 0600) and removes it when stopped.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace ulo::app {

class CommandRouter;
class EventBus;
class Runtime;

// The bus whose events the streams carry, the runtime the calls run on, and
// where bridge.json is written.
struct BridgeContext {
  EventBus& events;
  Runtime& runtime;
  std::filesystem::path bridge_file;
};

class PageBridge {
 public:
  // Binds 127.0.0.1:`port` (0: any free port) and starts serving.
  static std::expected<std::unique_ptr<PageBridge>, std::string> start(BridgeContext context,
                                                                       const CommandRouter& router, std::uint16_t port);
  // Binds only: clients that connect wait in the socket's queue until
  // serve() (start-up serves once the settings are loaded).
  static std::expected<std::unique_ptr<PageBridge>, std::string> bind(BridgeContext context,
                                                                      const CommandRouter& router, std::uint16_t port);
  // Writes bridge.json, then answers requests.
  std::expected<void, std::string> serve();
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  std::uint16_t port() const;
  const std::string& token() const;
  // Event streams currently open (a client that vanished is released
  // within a second).
  std::size_t open_streams() const;
  void stop();

  struct Impl;

 private:
  explicit PageBridge(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The port from ULO_BRIDGE_PORT (default 0), or an error for a bad value.
std::expected<std::uint16_t, std::string> bridge_port_from_environment();

}  // namespace ulo::app
