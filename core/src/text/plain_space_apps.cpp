#include "ulo/text/plain_space_apps.hpp"

#include <algorithm>
#include <string>

namespace ulo::text {
namespace {

// Lower case. The two code-editor profiles' identifiers come first: the
// Linux builds of VS Code, VSCodium and Cursor are known by them too.
constexpr std::string_view plain_space_apps[] = {
    // Code editors.
    "com.microsoft.vscode", "com.todesktop.230313mzl4w4u92", "com.sublimetext.4", "com.sublimetext.3",
    "sublime_text", "dev.zed.zed", "zed", "com.apple.dt.xcode", "com.panic.nova", "org.gnome.builder",
    "org.kde.kate", "kate", "emacs", "gvim", "vim", "nvim", "neovide", "org.vim.macvim", "geany", "org.geany.geany",
    // Terminals, macOS.
    "com.apple.terminal", "com.googlecode.iterm2", "dev.warp.warp-stable", "net.kovidgoyal.kitty", "org.alacritty",
    "com.github.wez.wezterm", "co.zeit.hyper", "com.mitchellh.ghostty",
    // Terminals, Linux: desktop-file ids and window classes.
    "org.gnome.terminal", "gnome-terminal", "gnome-terminal-server", "org.gnome.console", "kgx", "org.gnome.ptyxis",
    "ptyxis", "org.kde.konsole", "konsole", "xfce4-terminal", "mate-terminal", "com.gexperts.tilix", "tilix",
    "terminator", "alacritty", "kitty", "xterm", "uxterm", "debian-xterm", "debian-uxterm", "urxvt", "rxvt",
    "st-256color", "terminology", "lxterminal", "qterminal", "org.wezfurlong.wezterm", "wezterm", "foot",
    "footclient", "sakura", "guake", "tilda", "yakuake", "org.kde.yakuake", "cool-retro-term", "deepin-terminal",
    "io.elementary.terminal", "blackbox", "com.raggesilver.blackbox",
};

// Every JetBrains IDE: com.jetbrains.pycharm, jetbrains-idea ...
constexpr std::string_view plain_space_prefixes[] = {"com.jetbrains.", "jetbrains-"};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return lower;
}

}  // namespace

bool wants_plain_spaces(std::string_view app_id) {
  const std::string id = ascii_lower(app_id);
  if (std::ranges::find(plain_space_apps, id) != std::end(plain_space_apps)) return true;
  return std::ranges::any_of(plain_space_prefixes, [&id](std::string_view prefix) { return id.starts_with(prefix); });
}

}  // namespace ulo::text
