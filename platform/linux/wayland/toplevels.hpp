#pragma once
// The windows the compositor lists through the foreign-toplevel protocol
// (wlroots desktops): which one is active, its app_id, and asking for one to
// be activated again.

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "session.hpp"

struct zwlr_foreign_toplevel_handle_v1;

namespace ulo::platform::wayland {

struct Toplevel {
  std::uint64_t id = 0;  // ours, stable while the window lives
  std::string app_id;
  std::string title;
  bool activated = false;
};

class Toplevels {
 public:
  // Unavailable (nothing is ever active) when the compositor lists no windows.
  explicit Toplevels(Session& session);
  ~Toplevels();
  Toplevels(const Toplevels&) = delete;
  Toplevels& operator=(const Toplevels&) = delete;

  bool available() const { return available_; }
  std::optional<Toplevel> active();
  std::expected<void, std::string> activate(std::uint64_t id);

 private:
  struct Entry {
    Toplevel current;  // as of the last `done`
    Toplevel pending;  // changes announced since
  };
  static void on_toplevel(void* data, struct zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle);
  static void on_manager_finished(void* data, struct zwlr_foreign_toplevel_manager_v1*);
  static void on_title(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title);
  static void on_app_id(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* app_id);
  static void on_output(void* data, zwlr_foreign_toplevel_handle_v1* handle, struct wl_output* output);
  static void on_state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states);
  static void on_done(void* data, zwlr_foreign_toplevel_handle_v1* handle);
  static void on_closed(void* data, zwlr_foreign_toplevel_handle_v1* handle);

  Session& session_;
  std::atomic<bool> available_;
  std::mutex mutex_;
  std::map<zwlr_foreign_toplevel_handle_v1*, Entry> windows_;
  std::uint64_t next_id_ = 1;
};

}  // namespace ulo::platform::wayland
