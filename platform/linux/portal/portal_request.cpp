#include "portal_request.hpp"

#include <unistd.h>

#include <atomic>
#include <optional>

namespace ulo::platform::portal {
namespace {

constexpr int call_timeout_ms = 5000;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct Waiting {
  std::string path;
  std::optional<Response> response;
  bool timed_out = false;
};

void on_response(GDBusConnection*, const char*, const char* path, const char*, const char*, GVariant* parameters,
                 gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  if (waiting->path != path || waiting->response) return;
  std::uint32_t code = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &code, &results);
  const Outcome outcome = code == 0 ? Outcome::answered : code == 1 ? Outcome::cancelled : Outcome::failed;
  waiting->response = Response{outcome, Variant(results)};
}

gboolean on_timeout(gpointer data) {
  static_cast<Waiting*>(data)->timed_out = true;
  return G_SOURCE_REMOVE;
}

gboolean on_cancelled(GCancellable*, gpointer data) { return on_timeout(data); }

// The path the portal gives a request: predictable, so the answer can be
// listened for before the call (it may come before the call returns).
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(object_path) + "/request/" + sender + "/" + token;
}

void close_request(GDBusConnection* bus, const std::string& path) {
  g_dbus_connection_call(bus, service, path.c_str(), "org.freedesktop.portal.Request", "Close", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// Runs the thread's own context until the response, the deadline or the
// cancellation.
void wait_for_response(GMainContext* context, Waiting& waiting, std::chrono::milliseconds wait,
                       GCancellable* cancellable) {
  GSource* timeout = g_timeout_source_new(static_cast<guint>(wait.count()));
  g_source_set_callback(timeout, on_timeout, &waiting, nullptr);
  g_source_attach(timeout, context);
  GSource* cancelled = cancellable != nullptr ? g_cancellable_source_new(cancellable) : nullptr;
  if (cancelled != nullptr) {
    g_source_set_callback(cancelled, G_SOURCE_FUNC(on_cancelled), &waiting, nullptr);
    g_source_attach(cancelled, context);
  }
  while (!waiting.response && !waiting.timed_out) g_main_context_iteration(context, TRUE);
  for (GSource* source : {timeout, cancelled}) {
    if (source == nullptr) continue;
    g_source_destroy(source);
    g_source_unref(source);
  }
}

}  // namespace

std::expected<Bus, std::string> session_bus() {
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  Error error(raw);
  if (bus == nullptr) return std::unexpected(std::string("no session bus: ") + error->message);
  return Bus(bus);
}

std::expected<std::uint32_t, std::string> interface_version(GDBusConnection* bus, const char* interface) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, service, object_path, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", interface, "version"), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &raw);
  Error error(raw);
  if (reply == nullptr) return std::unexpected(std::string(interface) + ": " + error->message);
  Variant owned(reply);
  GVariant* boxed = nullptr;
  g_variant_get(reply, "(v)", &boxed);
  Variant value(boxed);
  if (!g_variant_is_of_type(boxed, G_VARIANT_TYPE_UINT32)) {
    return std::unexpected(std::string(interface) + ": version is not a number");
  }
  return g_variant_get_uint32(boxed);
}

std::string new_token() {
  static std::atomic<unsigned> counter = 0;
  return "ulo_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::expected<Response, std::string> request(GDBusConnection* bus, const char* interface, const char* method,
                                             const Parameters& parameters, std::chrono::milliseconds wait,
                                             GCancellable* cancellable) {
  const std::string token = new_token();
  Waiting waiting{request_path(bus, token), std::nullopt, false};
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, service, "org.freedesktop.portal.Request", "Response", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_response, &waiting, nullptr);
  GError* raw = nullptr;
  // The method itself only hands out the request (its answer comes later):
  // a portal that takes longer is stuck, and start-up must not wait on it.
  GVariant* reply = g_dbus_connection_call_sync(bus, service, object_path, interface, method,
                                                parameters(token.c_str()), G_VARIANT_TYPE("(o)"),
                                                G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, cancellable, &raw);
  Error error(raw);
  if (reply != nullptr) {
    const char* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    // Portals before 0.9 chose their own path.
    waiting.path = handle;
    g_variant_unref(reply);
    wait_for_response(context, waiting, wait, cancellable);
    if (!waiting.response) close_request(bus, waiting.path);
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_context_pop_thread_default(context);
  // Anything the subscription still had queued is dropped with the context.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_unref(context);
  if (reply == nullptr) return std::unexpected(std::string(interface) + "." + method + ": " + error->message);
  if (!waiting.response) return std::unexpected(std::string(interface) + "." + method + ": no answer in time");
  return std::move(*waiting.response);
}

}  // namespace ulo::platform::portal
