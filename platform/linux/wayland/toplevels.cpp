/*
 * Keeps a table of the compositor's windows from protocol events, and answers which is active or
 * asks for one to be activated. Events on the session's thread fill an entry's pending half, and
 * on_done copies it over the current half, the one active() and activate() read. mutex_ guards the
 * table, and the constructor must run before the session starts dispatching.
 */
#include "toplevels.hpp"

#include <algorithm>

#include "foreign-toplevel-v1-client.h"

namespace ulo::platform::wayland {
namespace {

constexpr std::uint32_t state_activated = 2;

}  // namespace

Toplevels::Toplevels(Session& session) : session_(session), available_(session.globals().toplevels != nullptr) {
  if (!available_) return;
  static const zwlr_foreign_toplevel_manager_v1_listener listener{on_toplevel, on_manager_finished};
  zwlr_foreign_toplevel_manager_v1_add_listener(session.globals().toplevels, &listener, this);
}

Toplevels::~Toplevels() = default;

void Toplevels::on_toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<Toplevels*>(data);
  static const zwlr_foreign_toplevel_handle_v1_listener listener{on_title,  on_app_id, on_output, on_output,
                                                                 on_state, on_done,   on_closed};
  {
    std::lock_guard lock(self->mutex_);
    Toplevel fresh;
    // The id goes in both halves, since on_done overwrites the whole current one. Ids are not
    // reused, while a handle's address may be.
    fresh.id = self->next_id_++;
    self->windows_[handle] = Entry{fresh, fresh};
  }
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, self);
}

void Toplevels::on_manager_finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
  auto* self = static_cast<Toplevels*>(data);
  std::lock_guard lock(self->mutex_);
  self->available_ = false;
}

void Toplevels::on_title(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* title) {
  auto* self = static_cast<Toplevels*>(data);
  std::lock_guard lock(self->mutex_);
  self->windows_[handle].pending.title = title;
}

void Toplevels::on_app_id(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* app_id) {
  auto* self = static_cast<Toplevels*>(data);
  std::lock_guard lock(self->mutex_);
  self->windows_[handle].pending.app_id = app_id;
}

// Outputs entered and left are not tracked, but libwayland aborts on an event whose handler is
// null.
void Toplevels::on_output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}

void Toplevels::on_state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
  auto* self = static_cast<Toplevels*>(data);
  const auto* begin = static_cast<const std::uint32_t*>(states->data);
  // size is in bytes: 8 bytes hold two states. The array replaces the earlier one, so a window
  // whose array lacks state_activated becomes inactive at the next done.
  const auto* end = begin + states->size / sizeof(std::uint32_t);
  std::lock_guard lock(self->mutex_);
  self->windows_[handle].pending.activated = std::find(begin, end, state_activated) != end;
}

void Toplevels::on_done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<Toplevels*>(data);
  std::lock_guard lock(self->mutex_);
  auto& entry = self->windows_[handle];
  entry.current = entry.pending;
}

void Toplevels::on_closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<Toplevels*>(data);
  {
    // Erased under the lock before the handle is destroyed, so activate(), which holds the lock
    // while it uses a handle, cannot meet a dead one.
    std::lock_guard lock(self->mutex_);
    self->windows_.erase(handle);
  }
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

std::optional<Toplevel> Toplevels::active() {
  std::lock_guard lock(mutex_);
  for (const auto& [handle, entry] : windows_) {
    if (entry.current.activated) return entry.current;
  }
  return std::nullopt;
}

std::expected<void, std::string> Toplevels::activate(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  for (const auto& [handle, entry] : windows_) {
    if (entry.current.id != id) continue;
    zwlr_foreign_toplevel_handle_v1_activate(handle, session_.globals().seat);
    // Sent at once, as the session's thread may be asleep in poll(). Success does not mean that
    // the window has focus yet.
    session_.flush();
    return {};
  }
  return std::unexpected(std::string("the window is gone"));
}

}  // namespace ulo::platform::wayland
