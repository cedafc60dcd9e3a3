#pragma once
// One connection to the Wayland compositor for the desktop input: the globals
// it offers (bound once, before any event is dispatched, so that no event of
// theirs is lost), and a thread that dispatches its events. Requests may be
// sent from any thread; event handlers run on the session's thread.

#include <wayland-client.h>

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct zwp_virtual_keyboard_manager_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace ulo::platform::wayland {

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* virtual_keyboard = nullptr;
  zwlr_data_control_manager_v1* data_control = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevels = nullptr;
};

// A global as the registry announced it.
struct Advertised {
  std::string interface;
  std::uint32_t name;
  std::uint32_t version;
};

class Session {
 public:
  // Connects to $WAYLAND_DISPLAY and binds what it offers; events are not
  // dispatched until start().
  static std::expected<std::unique_ptr<Session>, std::string> connect();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const Globals& globals() const { return globals_; }
  wl_display* display() const { return display_; }
  // Starts dispatching events; call once every listener is in place.
  void start();
  // Stops dispatching (before the objects whose handlers it calls go away).
  void stop();
  // Sends the requests made so far.
  void flush() { wl_display_flush(display_); }
  // Waits until the compositor has handled every request sent before it
  // (and so sent the events they cause). False on a broken connection.
  bool sync();
  bool broken() const { return broken_; }

 private:
  static void on_global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
  static void on_global_remove(void* data, wl_registry*, std::uint32_t name);
  static const wl_registry_listener registry_listener;

  explicit Session(wl_display* display) : display_(display) {}
  void dispatch_loop();

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<Advertised> advertised_;  // the registry's globals, as last announced
  Globals globals_;
  int wake_fd_ = -1;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> broken_ = false;
  std::thread thread_;
};

}  // namespace ulo::platform::wayland
