// The desktop portal's RemoteDesktop keyboard: a session holding only a
// keyboard, whose key events the compositor delivers to the focused window,
// native Wayland windows included. The portal asks the user first; that
// exchange runs on the keyboard's own thread, which then waits for the
// session's end (the user or the desktop may close it at any time).

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "portal_request.hpp"
#include "remote_desktop_grant.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/linux/key_sender.hpp"
#include "ulo/platform/log_targets.hpp"

namespace ulo::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* remote_desktop = "org.freedesktop.portal.RemoteDesktop";
// Requests without a dialog answer at once; the one with a dialog waits for
// a person, and ends early at quit.
constexpr auto quick_answer = 30s;
constexpr auto person_answer = 15min;
constexpr int call_timeout_ms = 5000;

std::string outcome_name(portal::Outcome outcome) {
  return outcome == portal::Outcome::cancelled ? "refused by the user" : "failed in the portal";
}

// Asks and checks one request of the session's set-up.
std::expected<portal::Variant, std::string> answered(std::expected<portal::Response, std::string> response,
                                                     const char* method) {
  if (!response) return std::unexpected(response.error());
  if (response->outcome != portal::Outcome::answered) {
    return std::unexpected(std::string(method) + " " + outcome_name(response->outcome));
  }
  return std::move(response->results);
}

// The session handle of CreateSession's results: a string in portals of
// Debian 12's age, an object path in the interface's description.
std::optional<std::string> session_handle(GVariant* results) {
  GVariant* value = g_variant_lookup_value(results, "session_handle", nullptr);
  if (value == nullptr) return std::nullopt;
  portal::Variant owned(value);
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) && !g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
    return std::nullopt;
  }
  return std::string(g_variant_get_string(value, nullptr));
}

class RemoteDesktopKeyboard final : public KeySender {
 public:
  explicit RemoteDesktopKeyboard(std::filesystem::path token_file)
      : token_file_(std::move(token_file)), cancellable_(g_cancellable_new()), context_(g_main_context_new()) {
    thread_ = std::thread([this] { run(); });
  }

  ~RemoteDesktopKeyboard() override {
    stopping_ = true;
    g_cancellable_cancel(cancellable_);
    g_main_context_wakeup(context_);
    thread_.join();
    g_object_unref(cancellable_);
    g_main_context_unref(context_);
  }

  RemoteDesktopKeyboard(const RemoteDesktopKeyboard&) = delete;
  RemoteDesktopKeyboard& operator=(const RemoteDesktopKeyboard&) = delete;

  bool ready() override { return ready_; }

  // A sequence that fails half-way releases what it pressed: a Control left
  // down would turn the user's next keys into shortcuts.
  std::expected<void, std::string> send(std::span<const KeysymEvent> events) override {
    std::lock_guard lock(mutex_);
    if (!ready_) return std::unexpected("the RemoteDesktop keyboard is not allowed");
    std::vector<std::uint32_t> down;
    for (const auto& event : events) {
      if (auto sent = notify(event); !sent) {
        for (auto key = down.rbegin(); key != down.rend(); ++key) (void)notify({*key, false});
        return sent;
      }
      if (event.pressed) {
        down.push_back(event.keysym);
      } else {
        std::erase(down, event.keysym);
      }
    }
    return {};
  }

 private:
  // Called with mutex_ held.
  std::expected<void, std::string> notify(const KeysymEvent& event) {
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_.get(), portal::service, portal::object_path, remote_desktop, "NotifyKeyboardKeysym",
        g_variant_new("(oa{sv}iu)", session_.c_str(), nullptr, static_cast<gint32>(event.keysym),
                      event.pressed ? 1U : 0U),
        nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &raw);
    if (reply == nullptr) {
      std::string message = std::string("NotifyKeyboardKeysym: ") + raw->message;
      g_error_free(raw);
      return std::unexpected(std::move(message));
    }
    g_variant_unref(reply);
    return {};
  }

  void run() {
    if (auto started = start(); !started) {
      if (!stopping_) {
        log::warn(log_targets::remote_desktop, "RemoteDesktop keyboard unavailable; keys reach XWayland windows only",
                  {{"error", started.error()}});
      }
    } else {
      log::info(log_targets::remote_desktop, "RemoteDesktop keyboard allowed", {{"interface_version", version_}});
      ready_ = true;
      wait_for_end();
    }
    end_session();
  }

  std::expected<void, std::string> start() {
    auto bus = portal::session_bus();
    if (!bus) return std::unexpected(bus.error());
    bus_ = std::move(*bus);
    auto version = portal::interface_version(bus_.get(), remote_desktop);
    if (!version) return std::unexpected(version.error());
    version_ = *version;
    if (auto created = create_session(); !created) return created;
    auto devices = answered(request("SelectDevices",
                                    [&](const char* handle) {
                                      return g_variant_new("(o@a{sv})", session_.c_str(),
                                                           portal::select_devices_options(
                                                               handle, version_, portal::read_restore_token(token_file_)));
                                    },
                                    quick_answer),
                            "SelectDevices");
    if (!devices) return std::unexpected(devices.error());
    auto started = answered(request("Start",
                                    [&](const char* handle) {
                                      return g_variant_new("(os@a{sv})", session_.c_str(), "",
                                                           handle_only(handle));
                                    },
                                    person_answer),
                            "Start");
    if (!started) return std::unexpected(started.error());
    return granted(started->get());
  }

  std::expected<void, std::string> create_session() {
    const std::string session_token = portal::new_token();
    auto created = answered(request("CreateSession",
                                    [&](const char* handle) {
                                      GVariantBuilder options;
                                      g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
                                      g_variant_builder_add(&options, "{sv}", "handle_token",
                                                            g_variant_new_string(handle));
                                      g_variant_builder_add(&options, "{sv}", "session_handle_token",
                                                            g_variant_new_string(session_token.c_str()));
                                      return g_variant_new("(a{sv})", &options);
                                    },
                                    quick_answer),
                            "CreateSession");
    if (!created) return std::unexpected(created.error());
    auto handle = session_handle(created->get());
    if (!handle) return std::unexpected("CreateSession gave no session");
    std::lock_guard lock(mutex_);
    session_ = std::move(*handle);
    return {};
  }

  // Start's results: the devices the user allowed, and the token that
  // restores that choice next time.
  std::expected<void, std::string> granted(GVariant* results) {
    std::uint32_t devices = 0;
    g_variant_lookup(results, "devices", "u", &devices);
    if ((devices & portal::keyboard_device) == 0) return std::unexpected("Start allowed no keyboard");
    const char* token = nullptr;
    if (g_variant_lookup(results, "restore_token", "&s", &token) && token != nullptr && *token != '\0') {
      if (auto kept = portal::keep_restore_token(token_file_, token); !kept) {
        log::warn(log_targets::remote_desktop,
                  "the RemoteDesktop grant could not be kept; the user will be asked again", {{"error", kept.error()}});
      }
    }
    return {};
  }

  std::expected<portal::Response, std::string> request(const char* method, const portal::Parameters& parameters,
                                                      std::chrono::milliseconds wait) {
    if (stopping_) return std::unexpected("stopping");
    return portal::request(bus_.get(), remote_desktop, method, parameters, wait, cancellable_);
  }

  static GVariant* handle_only(const char* handle) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
    return g_variant_builder_end(&options);
  }

  static void on_closed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                        gpointer data) {
    auto* keyboard = static_cast<RemoteDesktopKeyboard*>(data);
    keyboard->closed_by_desktop_ = true;
  }

  // Until quit, or until the desktop closes the session (the user stopped
  // it, the portal went away).
  void wait_for_end() {
    g_main_context_push_thread_default(context_);
    const guint closed = g_dbus_connection_signal_subscribe(bus_.get(), portal::service, portal::session_interface,
                                                            "Closed", session_.c_str(), nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, on_closed, this, nullptr);
    const guint vanished = g_bus_watch_name_on_connection(bus_.get(), portal::service, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                          nullptr, on_vanished, this, nullptr);
    while (!stopping_ && !closed_by_desktop_) g_main_context_iteration(context_, TRUE);
    g_bus_unwatch_name(vanished);
    g_dbus_connection_signal_unsubscribe(bus_.get(), closed);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    if (closed_by_desktop_) {
      log::warn(log_targets::remote_desktop,
                "the desktop ended the RemoteDesktop session; keys reach XWayland windows only", {});
    }
  }

  static void on_vanished(GDBusConnection*, const char*, gpointer data) {
    static_cast<RemoteDesktopKeyboard*>(data)->closed_by_desktop_ = true;
  }

  void end_session() {
    ready_ = false;
    std::lock_guard lock(mutex_);
    if (session_.empty() || closed_by_desktop_) return;
    GVariant* reply =
        g_dbus_connection_call_sync(bus_.get(), portal::service, session_.c_str(), portal::session_interface, "Close",
                                    nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }

  std::filesystem::path token_file_;
  GCancellable* cancellable_;
  GMainContext* context_;
  portal::Bus bus_;
  std::uint32_t version_ = 0;
  std::mutex mutex_;  // guards session_ against a send while it changes
  std::string session_;
  std::atomic<bool> ready_ = false;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> closed_by_desktop_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<KeySender> make_remote_desktop_keyboard(std::filesystem::path token_file) {
  return std::make_unique<RemoteDesktopKeyboard>(std::move(token_file));
}

}  // namespace ulo::platform
