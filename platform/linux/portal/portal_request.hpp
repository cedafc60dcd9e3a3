#pragma once

// Calls to the desktop portal (org.freedesktop.portal.Desktop). Most of its
// methods answer later, through a Request object's Response signal, once the
// user has answered a dialog the portal may show.

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace ulo::platform::portal {

struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Bus = std::unique_ptr<GDBusConnection, ObjectUnref>;

constexpr const char* service = "org.freedesktop.portal.Desktop";
constexpr const char* object_path = "/org/freedesktop/portal/desktop";
// The interface of the sessions the portal's CreateSession methods open.
constexpr const char* session_interface = "org.freedesktop.portal.Session";

// The user's session bus, or why it cannot be reached.
std::expected<Bus, std::string> session_bus();

// The `version` property of a portal interface; unexpected when the portal
// or that interface is missing.
std::expected<std::uint32_t, std::string> interface_version(GDBusConnection* bus, const char* interface);

// Builds a method's parameters; its options dictionary must carry
// `handle_token` = the token given.
using Parameters = std::function<GVariant*(const char* handle_token)>;

enum class Outcome { answered, cancelled, failed };

struct Response {
  Outcome outcome;
  Variant results;  // a{sv}
};

// Calls `interface.method` and waits at most `wait` for its Response (a
// dialog may be shown meanwhile); the request is closed when the wait ends
// first. Blocks the calling thread, which must not be running a GLib loop
// on its thread-default context. Cancelling `cancellable` (from any thread)
// ends the wait early, as the time-out does.
std::expected<Response, std::string> request(GDBusConnection* bus, const char* interface, const char* method,
                                             const Parameters& parameters, std::chrono::milliseconds wait,
                                             GCancellable* cancellable = nullptr);

// A fresh token for `handle_token` / `session_handle_token`.
std::string new_token();

}  // namespace ulo::platform::portal
