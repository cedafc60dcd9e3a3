#include "ulo/platform/linux/desktop_services.hpp"

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ulo/log.hpp"
#include "ulo/platform/linux/key_sender.hpp"
#include "ulo/platform/linux/portal_shortcuts.hpp"
#include "ulo/platform/linux/wayland_input.hpp"
#include "ulo/platform/linux/x11_input.hpp"
#include "ulo/platform/log_targets.hpp"
#include "wayland/evdev_devices.hpp"
#include "wayland/session.hpp"
#include "wayland/wayland_desktop_input.hpp"

namespace ulo::platform {
namespace {

bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool x_server_answers() {
  if (!env_set("DISPLAY")) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

// What the session offers, with the services the probes had to open to
// find out (kept for the abilities chosen).
struct Probed {
  SessionOffer offer;
  std::unique_ptr<wayland::Session> session;
  std::optional<PortalHotkeys> portal;
};

void probe_compositor(Probed& probed) {
  auto session = wayland::Session::connect();
  if (!session) {
    log::info(log_targets::desktop, "the Wayland compositor cannot be reached", {{"error", session.error()}});
    return;
  }
  const auto& globals = (*session)->globals();
  probed.offer.compositor = true;
  probed.offer.virtual_keyboard = globals.virtual_keyboard != nullptr;
  probed.offer.data_control = globals.data_control != nullptr;
  probed.offer.foreign_toplevel = globals.toplevels != nullptr;
  probed.session = std::move(*session);
}

Probed probe() {
  Probed probed;
  auto& offer = probed.offer;
  offer.x_server = x_server_answers();
  if (!offer.x_server) {
    log::warn(log_targets::desktop,
              "the X server named by DISPLAY does not answer: shortcuts, paste and typing through X11 are off");
  }
  offer.wayland_session = env_set("WAYLAND_DISPLAY");
  if (!offer.wayland_session) return probed;
  probe_compositor(probed);
  // Asked for on its own thread once chosen (the portal shows a dialog);
  // XTest carries the chords until the user allows it.
  offer.remote_desktop = true;
  if (auto portal = make_portal_hotkeys()) {
    offer.portal_shortcuts = true;
    probed.portal = std::move(*portal);
  } else {
    log::info(log_targets::desktop, "desktop portal shortcuts unavailable", {{"error", portal.error()}});
  }
  offer.keyboard_devices = wayland::keyboards_readable();
  return probed;
}

std::string offered_protocols(const SessionOffer& offer) {
  std::string listed;
  for (const auto& [offered, name] : {std::pair{offer.virtual_keyboard, "virtual-keyboard"},
                                      std::pair{offer.data_control, "data-control"},
                                      std::pair{offer.foreign_toplevel, "foreign-toplevel"}}) {
    if (offered) listed += (listed.empty() ? "" : ", ") + std::string(name);
  }
  return listed.empty() ? "none" : listed;
}

void log_choice(const DesktopCapabilities& chosen, const SessionOffer& offer) {
  log::info(log_targets::desktop, "desktop abilities chosen",
            {{"session", name_of(chosen.session)},
             {"clipboard", name_of(chosen.clipboard)},
             {"chords", name_of(chosen.chords)},
             {"typing", name_of(chosen.typing)},
             {"focus", name_of(chosen.focus)},
             {"shortcuts", name_of(chosen.shortcuts)},
             {"compositor_offers", offer.compositor ? offered_protocols(offer) : "unreachable"}});
}

// The chords of the Wayland input without a virtual keyboard: the portal's
// keyboard once allowed, XTest into XWayland's windows otherwise.
std::shared_ptr<KeySender> wayland_chord_keys(std::shared_ptr<KeySender> remote_desktop) {
  std::vector<std::shared_ptr<KeySender>> senders;
  if (remote_desktop) senders.push_back(std::move(remote_desktop));
  if (auto xtest = make_xtest_keys()) {
    senders.push_back(std::move(*xtest));
  } else {
    log::warn(log_targets::desktop, "XTest unavailable: chords wait for the RemoteDesktop portal",
              {{"error", xtest.error()}});
  }
  return first_ready_keys(std::move(senders));
}

std::unique_ptr<DesktopInput> open_wayland_input(const DesktopCapabilities& chosen, Probed& probed,
                                                 std::shared_ptr<KeySender> remote_desktop) {
  wayland::Fallbacks fallbacks;
  if (chosen.chords != KeySource::virtual_keyboard) fallbacks.chords = wayland_chord_keys(std::move(remote_desktop));
  if (chosen.typing == KeySource::xtest || chosen.focus == FocusSource::x11) {
    if (auto xwayland = make_x11_input({})) {
      fallbacks.xwayland = std::move(*xwayland);
    } else {
      log::warn(log_targets::desktop, "XWayland's input cannot be opened: no typing nor focus beyond the compositor's",
                {{"error", xwayland.error()}});
    }
  }
  return wayland::make_desktop_input(std::move(probed.session), std::move(fallbacks));
}

std::unique_ptr<DesktopInput> open_input(const DesktopCapabilities& chosen, Probed& probed,
                                         std::shared_ptr<KeySender> remote_desktop) {
  if (chosen.clipboard == ClipboardSource::data_control) {
    return open_wayland_input(chosen, probed, std::move(remote_desktop));
  }
  if (chosen.clipboard != ClipboardSource::x11) return nullptr;
  auto input = make_x11_input({}, std::move(remote_desktop));
  if (input) return std::move(*input);
  log::warn(log_targets::desktop, "the X11 input cannot be opened: paste and typing are off",
            {{"error", input.error()}});
  return nullptr;
}

std::unique_ptr<HotkeyService> open_hotkeys(const DesktopCapabilities& chosen, Probed& probed) {
  std::expected<std::unique_ptr<HotkeyService>, std::string> opened = nullptr;
  switch (chosen.shortcuts) {
    case ShortcutSource::desktop_portal: return std::move(probed.portal->service);
    case ShortcutSource::keyboard_devices: opened = make_evdev_hotkeys(); break;
    case ShortcutSource::x11: opened = make_x11_hotkeys(); break;
    case ShortcutSource::none:
    case ShortcutSource::desktop_settings: return nullptr;
  }
  if (opened) return std::move(*opened);
  log::warn(log_targets::desktop, "the shortcut service cannot be opened: global shortcuts are off",
            {{"error", opened.error()}});
  return nullptr;
}

}  // namespace

DesktopServices open_desktop_services(const std::filesystem::path& remote_desktop_token) {
  auto probed = probe();
  DesktopServices services;
  services.capabilities = choose_capabilities(probed.offer);
  const auto& chosen = services.capabilities;
  log_choice(chosen, probed.offer);
  std::shared_ptr<KeySender> remote_desktop;
  if (chosen.chords == KeySource::remote_desktop) {
    remote_desktop = make_remote_desktop_keyboard(remote_desktop_token);
    services.grants.portal_keys_allowed = [remote_desktop] { return remote_desktop->ready(); };
  }
  if (chosen.shortcuts == ShortcutSource::desktop_portal) {
    services.grants.portal_shortcuts_bound = std::move(probed.portal->dictation_bound);
    services.grants.desktop_keys = std::move(probed.portal->keys);
  }
  services.input = open_input(chosen, probed, std::move(remote_desktop));
  services.hotkeys = open_hotkeys(chosen, probed);
  return services;
}

}  // namespace ulo::platform
