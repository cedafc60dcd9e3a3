// Global shortcuts through the desktop portal: one session, both shortcuts
// bound in it, and the portal's Activated / Deactivated signals as press and
// release. Everything D-Bus runs on the service's own thread and GLib
// context, so neither the GTK main loop nor the caller ever waits on the
// desktop (binding may show a dialog).

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "portal_request.hpp"
#include "press_folding.hpp"
#include "shortcut_trigger.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/linux/portal_shortcuts.hpp"
#include "ulo/platform/log_targets.hpp"

namespace ulo::platform {
namespace {

constexpr const char* interface = "org.freedesktop.portal.GlobalShortcuts";
// CreateSession shows no dialog; the application's start waits for it.
constexpr auto session_wait = std::chrono::seconds(5);
// Long enough for a person to answer the desktop's dialog, if it shows one.
constexpr auto bind_wait = std::chrono::minutes(3);
constexpr auto list_wait = std::chrono::seconds(10);
// Registrations come in a burst (the dictation's, then command mode's): one
// bind for the burst.
constexpr unsigned bind_delay_ms = 100;

// Ids the desktop stores the user's keys under: never change them.
constexpr const char* shortcut_ids[] = {"dictation", "command"};
constexpr const char* descriptions[] = {"Aurelo : dictée", "Aurelo : mode commande"};
// KDE names the shortcuts' owner after the session of an application it
// knows no id for: the same token every start keeps the user's keys.
constexpr const char* session_token = "ulo_voice";

struct Binding {
  Shortcut shortcut;
  HotkeyService::Handler handler;
  portal::PressFolding presses;
};

struct Bound {
  std::string id;
  std::optional<std::string> trigger;
  bool operator==(const Bound&) const = default;
};

std::string string_of(GVariant* value) {
  if (value == nullptr) return {};
  const bool text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                    g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH);
  return text ? g_variant_get_string(value, nullptr) : std::string();
}

// The desktop's list of our shortcuts (a(sa{sv})): id → the keys it shows.
using Listed = std::vector<std::pair<std::string, std::string>>;

Listed listed_of(GVariant* shortcuts) {
  Listed out;
  if (shortcuts == nullptr) return out;
  GVariantIter iter;
  g_variant_iter_init(&iter, shortcuts);
  const char* id = nullptr;
  GVariant* properties = nullptr;
  while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
    portal::Variant owned(properties);
    portal::Variant trigger(g_variant_lookup_value(properties, "trigger_description", nullptr));
    out.emplace_back(id, string_of(trigger.get()));
  }
  return out;
}

// "dictation=Ctrl+Alt+D, command=none": the keys the desktop chose, for the log.
std::string triggers_of(const Listed& listed) {
  std::string out;
  for (const auto& [id, keys] : listed) out += (out.empty() ? "" : ", ") + id + "=" + (keys.empty() ? "none" : keys);
  return out.empty() ? "none" : out;
}

// The keys the desktop shows for each of ours: on a fresh KDE it holds the
// shortcuts with none until the user sets them in its settings.
DesktopKeys keys_of(const Listed& listed) {
  DesktopKeys keys;
  for (const auto& [id, shown] : listed) {
    if (shown.empty()) continue;
    if (id == shortcut_ids[0]) keys.dictation = shown;
    if (id == shortcut_ids[1]) keys.command = shown;
  }
  return keys;
}

bool lists_all(const Listed& listed, const std::vector<Bound>& wanted) {
  return std::ranges::all_of(wanted, [&](const Bound& bound) {
    return std::ranges::any_of(listed, [&](const auto& entry) { return entry.first == bound.id; });
  });
}

GVariant* shortcut_list(const std::vector<Bound>& wanted) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
  for (std::size_t index = 0; index < wanted.size(); ++index) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(descriptions[index]));
    if (wanted[index].trigger) {
      g_variant_builder_add(&properties, "{sv}", "preferred_trigger",
                            g_variant_new_string(wanted[index].trigger->c_str()));
    }
    g_variant_builder_add(&list, "(sa{sv})", wanted[index].id.c_str(), &properties);
  }
  return g_variant_builder_end(&list);
}

GVariant* token_options(const char* handle_token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token));
  return g_variant_builder_end(&options);
}

class PortalShortcuts final : public HotkeyService {
 public:
  PortalShortcuts(portal::Bus bus, std::string session)
      : bus_(std::move(bus)), session_(std::move(session)), context_(g_main_context_new()),
        cancel_(g_cancellable_new()) {
    thread_ = std::thread([this] {
      pthread_setname_np(pthread_self(), "ulo-portal-keys");
      run();
    });
  }

  ~PortalShortcuts() override {
    stopping_ = true;
    g_cancellable_cancel(cancel_);
    g_main_context_wakeup(context_);
    thread_.join();
    if (open_) {
      g_dbus_connection_call(bus_.get(), portal::service, session_.c_str(), portal::session_interface, "Close", nullptr,
                             nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
      g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
    }
    g_object_unref(cancel_);
    g_main_context_unref(context_);
  }

  PortalShortcuts(const PortalShortcuts&) = delete;
  PortalShortcuts& operator=(const PortalShortcuts&) = delete;

  // Refuses what the portal would not bind: every shortcut once its session
  // is closed, and a new key for a shortcut the desktop holds already. The
  // portals keep the key of a shortcut they know (Plasma 5.27, 6.4, GNOME
  // 48 alike; BindShortcuts again does not move it), so the old key would
  // go on firing while the app showed the new one.
  std::expected<void, std::string> register_shortcut(const Shortcut& shortcut, Handler handler) override {
    std::lock_guard lock(mutex_);
    const std::size_t slot = bindings_.size();
    if (slot == std::size(shortcut_ids)) {
      return std::unexpected(std::string("the desktop portal binds two shortcuts at most"));
    }
    if (!open_) {
      return std::unexpected(
          std::string("the desktop closed the shortcuts session: shortcuts are off until the next start"));
    }
    if (requested_[slot] && *requested_[slot] != shortcut) return std::unexpected(held_by_desktop(slot));
    requested_[slot] = shortcut;
    bindings_.push_back({shortcut, std::move(handler), {}});
    schedule_bind();
    return {};
  }

  // Only forgets the handlers: the desktop keeps the keys for the next start,
  // and the next registration finds them in place.
  std::expected<void, std::string> unregister_all() override {
    std::lock_guard lock(mutex_);
    bindings_.clear();
    return {};
  }

  // Whether the dictation shortcut fires: the session is open and the
  // desktop holds a key for it.
  bool dictation_bound() const { return open_ && desktop_keys().dictation.has_value(); }

  DesktopKeys desktop_keys() const {
    std::lock_guard lock(keys_mutex_);
    return keys_;
  }

 private:
  // Shown to the user (the settings page adds it to its refusal).
  std::string held_by_desktop(std::size_t slot) const {
    const auto keys = desktop_keys();
    const auto& key = slot == 0 ? keys.dictation : keys.command;
    return "le bureau garde la touche de ce raccourci (" + (key ? *key : std::string("aucune pour l'instant")) +
           ") : changez-la dans ses propres réglages des raccourcis clavier";
  }

  void remember_keys(const Listed& listed) {
    std::lock_guard lock(keys_mutex_);
    keys_ = keys_of(listed);
  }

  void run() {
    g_main_context_push_thread_default(context_);
    const std::vector<guint> subscriptions = {
        subscribe(interface, "Activated", portal::object_path),
        subscribe(interface, "Deactivated", portal::object_path),
        subscribe(interface, "ShortcutsChanged", portal::object_path),
        subscribe(portal::session_interface, "Closed", session_.c_str()),
    };
    // The portal's sessions end with its process.
    const guint watch = g_bus_watch_name_on_connection(bus_.get(), portal::service, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                       nullptr, on_portal_vanished, this, nullptr);
    while (!stopping_) g_main_context_iteration(context_, TRUE);
    g_bus_unwatch_name(watch);
    for (const guint subscription : subscriptions) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription);
    g_main_context_pop_thread_default(context_);
  }

  guint subscribe(const char* from_interface, const char* signal, const char* path) {
    return g_dbus_connection_signal_subscribe(bus_.get(), portal::service, from_interface, signal, path, nullptr,
                                              G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
  }

  // Called with mutex_ held.
  void schedule_bind() {
    if (bind_pending_) return;
    bind_pending_ = true;
    GSource* source = g_timeout_source_new(bind_delay_ms);
    g_source_set_callback(source, bind_now, this, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
  }

  static gboolean bind_now(gpointer self) {
    static_cast<PortalShortcuts*>(self)->bind();
    return G_SOURCE_REMOVE;
  }

  // Binds what is registered now, unless the desktop holds those shortcuts
  // already: binding again may open the desktop's shortcut settings, and the
  // keys are the desktop's to keep (a new suggestion does not move them).
  void bind() {
    std::vector<Bound> wanted;
    {
      std::lock_guard lock(mutex_);
      bind_pending_ = false;
      for (std::size_t index = 0; index < bindings_.size(); ++index) {
        wanted.push_back({shortcut_ids[index], portal::preferred_trigger(bindings_[index].shortcut)});
      }
    }
    if (wanted != bound_) report_unsuggestable(wanted);
    if (wanted.empty() || wanted == bound_ || !open_) return;
    if (const auto held = list(); held && lists_all(*held, wanted)) {
      bound_ = wanted;
      remember_keys(*held);
      log::info(log_targets::shortcuts, "desktop portal shortcuts in place; the desktop keeps its keys",
                {{"triggers", triggers_of(*held)}});
      report_keyless();
      return;
    }
    const auto response = call(
        "BindShortcuts",
        [&](const char* token) {
          return g_variant_new("(o@a(sa{sv})s@a{sv})", session_.c_str(), shortcut_list(wanted), "",
                               token_options(token));
        },
        bind_wait);
    if (!response) {
      if (!stopping_) {
        log::warn(log_targets::shortcuts, "the desktop did not bind the shortcuts", {{"error", response.error()}});
      }
      return;
    }
    bound_ = wanted;
    remember_keys(*response);
    log::info(log_targets::shortcuts, "desktop portal shortcuts bound", {{"triggers", triggers_of(*response)}});
    report_keyless();
  }

  // Plasma 5.27 holds our shortcuts from the session's start without a key
  // (it takes no suggestion later); nothing fires until the user sets one.
  void report_keyless() {
    if (desktop_keys().dictation) return;
    log::info(log_targets::shortcuts,
              "the desktop holds the dictation shortcut without a key: set one in its shortcut settings");
  }

  // A key the portal's trigger syntax has no name for: the desktop is
  // offered none.
  void report_unsuggestable(const std::vector<Bound>& wanted) {
    for (const auto& bound : wanted) {
      if (bound.trigger) continue;
      log::info(log_targets::shortcuts, "the desktop cannot be offered this key: set one in its own shortcut settings",
                {{"shortcut", bound.id}});
    }
  }

  // The shortcuts the desktop holds for this session; none when it does not
  // answer.
  std::optional<Listed> list() {
    auto listed = call(
        "ListShortcuts",
        [&](const char* token) { return g_variant_new("(o@a{sv})", session_.c_str(), token_options(token)); },
        list_wait);
    if (!listed) return std::nullopt;
    return std::move(*listed);
  }

  // A request answered with a list of shortcuts.
  std::expected<Listed, std::string> call(const char* method, const portal::Parameters& parameters,
                                          std::chrono::milliseconds wait) {
    const auto response = portal::request(bus_.get(), interface, method, parameters, wait, cancel_);
    if (!response) return std::unexpected(response.error());
    if (response->outcome != portal::Outcome::answered) return std::unexpected(std::string("refused"));
    portal::Variant shortcuts(g_variant_lookup_value(response->results.get(), "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
    return listed_of(shortcuts.get());
  }

  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                        GVariant* parameters, gpointer self) {
    static_cast<PortalShortcuts*>(self)->handle(signal, parameters);
  }

  static void on_portal_vanished(GDBusConnection*, const char*, gpointer self) {
    static_cast<PortalShortcuts*>(self)->session_ended("the desktop portal left the session bus");
  }

  void session_ended(std::string_view why) {
    if (!open_.exchange(false)) return;
    log::warn(log_targets::shortcuts,
              "the desktop closed the shortcuts session; global shortcuts are off until the next start",
              {{"reason", why}, {"session", session_}});
  }

  void handle(std::string_view signal, GVariant* parameters) {
    if (signal == "Closed") {
      session_ended("closed by the desktop");
      return;
    }
    if (!open_) return;
    portal::Variant session(g_variant_get_child_value(parameters, 0));
    if (string_of(session.get()) != session_) return;
    if (signal == "ShortcutsChanged") {
      portal::Variant shortcuts(g_variant_get_child_value(parameters, 1));
      const auto listed = listed_of(shortcuts.get());
      remember_keys(listed);
      log::info(log_targets::shortcuts, "the desktop's keys for our shortcuts changed",
                {{"triggers", triggers_of(listed)}});
      return;
    }
    portal::Variant id(g_variant_get_child_value(parameters, 1));
    portal::Variant timestamp(g_variant_get_child_value(parameters, 2));
    std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < bindings_.size(); ++index) {
      if (string_of(id.get()) != shortcut_ids[index]) continue;
      auto& presses = bindings_[index].presses;
      const auto state = signal == "Activated" ? presses.activated(g_variant_get_uint64(timestamp.get()))
                                               : presses.deactivated();
      if (state) bindings_[index].handler(*state);
    }
  }

  portal::Bus bus_;
  const std::string session_;
  GMainContext* context_;
  GCancellable* cancel_;
  std::mutex mutex_;
  std::vector<Binding> bindings_;
  // The key each shortcut was first registered with; kept across
  // unregister_all, as the desktop keeps the shortcuts.
  std::optional<Shortcut> requested_[std::size(shortcut_ids)];
  bool bind_pending_ = false;
  std::vector<Bound> bound_;  // worker thread only
  std::atomic<bool> open_ = true;
  mutable std::mutex keys_mutex_;
  DesktopKeys keys_;  // as the desktop last reported them
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

GVariant* session_options(const char* handle_token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token));
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(session_token));
  // KDE 5.27 takes the session's shortcuts from here only (later versions
  // and other desktops from BindShortcuts); other back ends ignore it.
  g_variant_builder_add(&options, "{sv}", "shortcuts",
                        shortcut_list({{shortcut_ids[0], std::nullopt}, {shortcut_ids[1], std::nullopt}}));
  return g_variant_builder_end(&options);
}

}  // namespace

std::expected<PortalHotkeys, std::string> make_portal_hotkeys() {
  auto bus = portal::session_bus();
  if (!bus) return std::unexpected(bus.error());
  if (auto version = portal::interface_version(bus->get(), interface); !version) {
    return std::unexpected(version.error());
  }
  const auto created = portal::request(
      bus->get(), interface, "CreateSession",
      [](const char* token) { return g_variant_new("(@a{sv})", session_options(token)); },
      session_wait);
  if (!created) return std::unexpected(created.error());
  if (created->outcome != portal::Outcome::answered) {
    return std::unexpected(std::string("the desktop refused a shortcuts session"));
  }
  portal::Variant handle(g_variant_lookup_value(created->results.get(), "session_handle", nullptr));
  const auto session = string_of(handle.get());
  if (session.empty()) return std::unexpected(std::string("the desktop gave no shortcuts session"));
  auto service = std::make_unique<PortalShortcuts>(std::move(*bus), session);
  auto* live = service.get();
  return PortalHotkeys{std::move(service), [live] { return live->dictation_bound(); },
                       [live] { return live->desktop_keys(); }};
}


}  // namespace ulo::platform
