#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "tray_icon.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/linux/gtk_shell.hpp"
#include "ulo/platform/log_targets.hpp"

namespace ulo::platform {
namespace {

constexpr const char* tray_id = "aurelo-tray";
constexpr int icon_pixels = 44;

// Panels are dark unless the theme says it is a light one; the icon follows.
TrayIconVariant variant_for_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  if (settings != nullptr) g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
  const bool dark = prefer_dark || (theme != nullptr && std::string_view(theme).find("dark") != std::string_view::npos) ||
                    (theme != nullptr && std::string_view(theme).find("Dark") != std::string_view::npos);
  g_free(theme);
  return dark ? TrayIconVariant::for_dark_panel : TrayIconVariant::for_light_panel;
}

const char* icon_name(TrayIconVariant variant) {
  return variant == TrayIconVariant::for_light_panel ? "aurelo-tray-light" : "aurelo-tray-dark";
}

std::expected<void, std::string> write_icons(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return std::unexpected("cannot create " + dir.string() + ": " + error.message());
  for (const auto variant : {TrayIconVariant::for_light_panel, TrayIconVariant::for_dark_panel}) {
    auto png = draw_tray_icon(variant, icon_pixels);
    if (!png) return std::unexpected("cannot draw the tray icon: " + png.error());
    const auto file = dir / (std::string(icon_name(variant)) + ".png");
    if (auto written = write_file_atomically(file, *png, 0644); !written) return written;
  }
  return {};
}

// Without a StatusNotifier watcher on the session bus no tray host shows the
// icon; the user learns why from the log.
void report_missing_host(GDBusConnection* bus) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  gboolean present = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &present);
    g_variant_unref(reply);
  }
  if (!present) {
    log::warn(log_targets::tray,
              "no tray host (StatusNotifier watcher) on the session bus: the tray icon shows once one starts");
  }
}

using Action = std::function<void()>;

void run_action(GtkMenuItem*, gpointer data) { (*static_cast<Action*>(data))(); }

void delete_action(gpointer data, GClosure*) { delete static_cast<Action*>(data); }

GtkWidget* menu_item(GtkWidget* menu, const char* label, Action action) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  g_signal_connect_data(item, "activate", G_CALLBACK(run_action), new Action(std::move(action)), delete_action,
                        GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void connection_changed(AppIndicator*, gboolean connected, gpointer) {
  if (connected) log::info(log_targets::tray, "tray icon registered with the tray host");
}

class StatusNotifierTray final : public Tray {
 public:
  explicit StatusNotifierTray(std::string icon_dir) : icon_dir_(std::move(icon_dir)) {}

  std::expected<void, std::string> create(TrayActions actions) override {
    if (indicator_ != nullptr) return std::unexpected(std::string("the tray icon exists already"));
    if (auto written = write_icons(icon_dir_); !written) return written;
    // The indicator uses the shared session connection; holding it open
    // first means the indicator finds it ready when a tray host appears.
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus_ == nullptr) {
      log::warn(log_targets::tray, "no session bus: the tray icon cannot be shown", {{"error", error->message}});
      g_error_free(error);
      return {};
    }
    report_missing_host(bus_);
    keep_fallback_in_bounds();
    const char* icon = icon_name(variant_for_theme());
    indicator_ = app_indicator_new_with_path(tray_id, icon, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                             icon_dir_.c_str());
    app_indicator_set_title(indicator_, "Aurelo");
    app_indicator_set_icon_full(indicator_, icon, "Aurelo");
    attach_menu(std::move(actions));
    g_signal_connect(indicator_, "connection-changed", G_CALLBACK(connection_changed), nullptr);
    follow_theme();
    apply_visibility();
    return {};
  }

  void set_visible(bool visible) override {
    visible_ = visible;
    apply_visibility();
  }

 private:
  // Without a StatusNotifier watcher the indicator falls back to an X tray
  // icon, and then looks for its icon folder in the icon theme's search path
  // with a loop that runs past the path's end when the folder is not there
  // (a crash under ASan, a stray read otherwise): the folder is put there
  // first, so that loop stops on it.
  void keep_fallback_in_bounds() {
    if (GtkIconTheme* theme = gtk_icon_theme_get_default()) {
      gtk_icon_theme_append_search_path(theme, icon_dir_.c_str());
    }
  }

  // A passive item is one the tray hosts leave out of the panel.
  void apply_visibility() {
    if (indicator_ == nullptr) return;
    app_indicator_set_status(indicator_, visible_ ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
  }

  // The panel's colours change with the theme; the icon is redrawn for them.
  void follow_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return;
    for (const char* property : {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme"}) {
      g_signal_connect(settings, property, G_CALLBACK(theme_changed), indicator_);
    }
  }

  static void theme_changed(GtkSettings*, GParamSpec*, gpointer indicator) {
    const char* icon = icon_name(variant_for_theme());
    app_indicator_set_icon_full(static_cast<AppIndicator*>(indicator), icon, "Aurelo");
  }

  void attach_menu(TrayActions actions) {
    GtkWidget* menu = gtk_menu_new();
    menu_item(menu, "Ouvrir Aurelo", std::move(actions.open));
    GtkWidget* panel = menu_item(menu, "Afficher le résumé du jour", std::move(actions.show_panel));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    menu_item(menu, "Quitter Aurelo", std::move(actions.quit));
    gtk_widget_show_all(menu);
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
    // A middle click (the hosts' secondary activation) opens the panel too.
    app_indicator_set_secondary_activate_target(indicator_, panel);
  }

  std::string icon_dir_;
  bool visible_ = true;
  AppIndicator* indicator_ = nullptr;
  GDBusConnection* bus_ = nullptr;
};

}  // namespace

std::unique_ptr<Tray> make_status_notifier_tray(std::string icon_dir) {
  return std::make_unique<StatusNotifierTray>(std::move(icon_dir));
}

}  // namespace ulo::platform
