/*
 * Opens the compositor connection, binds the globals the input code uses and runs the thread that
 * dispatches their events. connect() collects the registry's announcements in one round trip and
 * picks from them; listeners are added next, then start() runs dispatch_loop until stop() or a
 * connection error. stopping_ and wake_fd_ carry the stop to that thread, and broken_ carries a
 * failure back to callers of sync().
 */
#include "session.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "data-control-v1-client.h"
#include "foreign-toplevel-v1-client.h"
#include "ulo/log.hpp"
#include "ulo/platform/log_targets.hpp"
#include "virtual-keyboard-v1-client.h"

namespace ulo::platform::wayland {
namespace {

// Binds the first global of this interface, at most at `version` (the
// version our protocol description stops at).
template <typename T>
T* bind_global(wl_registry* registry, const std::vector<Advertised>& advertised, const wl_interface& interface,
               std::uint32_t version) {
  const auto found = std::find_if(advertised.begin(), advertised.end(),
                                  [&](const Advertised& global) { return global.interface == interface.name; });
  if (found == advertised.end()) return nullptr;
  // Asking for more than the compositor announced is a protocol error, so the lower version wins:
  // 3 announced and 1 asked binds 1.
  return static_cast<T*>(wl_registry_bind(registry, found->name, &interface, std::min(version, found->version)));
}

}  // namespace

// The registry keeps announcing globals for the whole connection (an output
// plugged in, a seat added), on the session's thread once it dispatches: the
// list they go to lives as long as the session.
void Session::on_global(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
  static_cast<Session*>(data)->advertised_.push_back({interface, name, version});
}

void Session::on_global_remove(void* data, wl_registry*, std::uint32_t name) {
  // Only the list changes: a proxy already bound in globals_ stays.
  std::erase_if(static_cast<Session*>(data)->advertised_, [name](const Advertised& global) { return global.name == name; });
}

const wl_registry_listener Session::registry_listener{Session::on_global, Session::on_global_remove};

std::expected<std::unique_ptr<Session>, std::string> Session::connect() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::unexpected(std::string("cannot connect to the Wayland compositor"));
  // Owned from here, so each early return below runs the destructor, which accepts null globals
  // and a wake_fd_ of -1.
  std::unique_ptr<Session> session(new Session(display));
  session->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(session->registry_, &registry_listener, session.get());
  if (wl_display_roundtrip(display) < 0) return std::unexpected(std::string("the Wayland compositor hung up"));
  const auto& advertised = session->advertised_;
  auto& globals = session->globals_;
  globals.seat = bind_global<wl_seat>(session->registry_, advertised, wl_seat_interface, 1);
  globals.virtual_keyboard = bind_global<zwp_virtual_keyboard_manager_v1>(session->registry_, advertised,
                                                                          zwp_virtual_keyboard_manager_v1_interface, 1);
  globals.data_control = bind_global<zwlr_data_control_manager_v1>(session->registry_, advertised,
                                                                   zwlr_data_control_manager_v1_interface, 1);
  globals.toplevels = bind_global<zwlr_foreign_toplevel_manager_v1>(session->registry_, advertised,
                                                                    zwlr_foreign_toplevel_manager_v1_interface, 1);
  // Only the seat is required; the other globals may stay null, which VirtualKeyboard and
  // Toplevels check for.
  if (globals.seat == nullptr) return std::unexpected(std::string("the Wayland compositor offers no seat"));
  session->wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (session->wake_fd_ < 0) return std::unexpected(std::string("eventfd: ") + std::strerror(errno));
  return session;
}

Session::~Session() {
  // The thread must end before the descriptor it polls and the proxies it dispatches to go away;
  // the display goes last because the proxies belong to it.
  stop();
  if (wake_fd_ >= 0) close(wake_fd_);
  // The owners of the objects made from these globals have destroyed theirs.
  if (globals_.toplevels != nullptr) zwlr_foreign_toplevel_manager_v1_destroy(globals_.toplevels);
  if (globals_.data_control != nullptr) zwlr_data_control_manager_v1_destroy(globals_.data_control);
  if (globals_.virtual_keyboard != nullptr) zwp_virtual_keyboard_manager_v1_destroy(globals_.virtual_keyboard);
  if (globals_.seat != nullptr) wl_seat_destroy(globals_.seat);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void Session::stop() {
  // Set before the write, so the woken thread sees it. Nothing reads the eventfd, so it stays
  // readable and a stop that comes just before poll() is not missed. A second call does no harm,
  // but a call from an event handler would make the thread join itself.
  stopping_ = true;
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
}

void Session::start() {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "ulo-wayland");
    dispatch_loop();
  });
}

void Session::dispatch_loop() {
  while (!stopping_) {
    // Events already queued must be dispatched before a read can be prepared; otherwise poll()
    // could sleep on them.
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) break;
    }
    wl_display_flush(display_);
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      if (wl_display_read_events(display_) < 0) break;
    } else {
      // A prepared read must be read or cancelled, or other threads reading the display, as in
      // sync(), would wait for this one. An interrupted poll() also comes here and goes round
      // again.
      wl_display_cancel_read(display_);
      if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) != 0) break;
    }
    if (wl_display_dispatch_pending(display_) < 0) break;
  }
  if (!stopping_) {
    broken_ = true;
    log::warn(log_targets::wayland, "the Wayland connection ended; paste and focus tracking are off",
              {{"error", std::strerror(wl_display_get_error(display_))}});
  }
}

bool Session::sync() {
  if (broken_) return false;
  // A private queue: this thread waits for its own answer while the session
  // thread keeps dispatching everything else.
  wl_event_queue* queue = wl_display_create_queue(display_);
  // The answer comes after every earlier request was handled, but our handlers for the resulting
  // events run on the session's thread and may not have run yet.
  const bool done = wl_display_roundtrip_queue(display_, queue) >= 0;
  wl_event_queue_destroy(queue);
  return done;
}

}  // namespace ulo::platform::wayland
