#pragma once
// The Linux desktop shell: a GTK 3 main loop and the application's windows,
// each hosting its page in a WebKitGTK web view loaded from the `ulo` URI
// scheme (embedded assets only: no file, no network).

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ulo/platform/page_host.hpp"
#include "ulo/platform/tray.hpp"
#include "ulo/platform/window_shell.hpp"

namespace ulo::platform {

struct PageAssetData {
  std::string content_type;
  std::string_view body;  // static: the embedded asset
};
using PageAssetSource = std::function<std::optional<PageAssetData>(std::string_view path)>;

struct DesktopShell {
  std::unique_ptr<WindowShell> shell;
  PageHost* pages;  // the shell's web views; owned by `shell`
};

// Initialises GTK on the calling thread, which becomes the main thread, and
// creates the windows hidden with their pages loading. Fails without a
// usable display.
std::expected<DesktopShell, std::string> make_gtk_shell(const std::vector<WindowDeclaration>& windows,
                                                        PageAssetSource assets);

// The tray item (StatusNotifierItem) drawn by us; `icon_dir` receives the icon
// files the tray host reads.
std::unique_ptr<Tray> make_status_notifier_tray(std::string icon_dir);

// The URL every window loads: ulo://app<page>?window=<label>.
std::string page_url(const WindowDeclaration& window);

}  // namespace ulo::platform
