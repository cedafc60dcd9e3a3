#include "application_ids.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string_view>

#include "ulo/unicode.hpp"

namespace ulo::platform::x11 {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Linux applications standing for the ones the built-in profiles name; keys
// are lower-case window classes, instances or desktop-file ids.
struct ProfileAlias {
  std::string_view key;
  std::string_view profile_id;
  std::string_view label;
};

constexpr std::string_view slack = "com.tinyspeck.slackmacgap";
constexpr std::string_view mail = "com.apple.mail";
constexpr std::string_view messages = "com.apple.MobileSMS";
constexpr std::string_view vs_code = "com.microsoft.VSCode";
constexpr std::string_view cursor = "com.todesktop.230313mzl4w4u92";
constexpr std::string_view notes = "com.apple.Notes";

constexpr ProfileAlias profile_aliases[] = {
    {"slack", slack, "Slack"},
    {"com.slack.slack", slack, "Slack"},
    {"code", vs_code, "Visual Studio Code"},
    {"code-oss", vs_code, "Visual Studio Code"},
    {"com.visualstudio.code", vs_code, "Visual Studio Code"},
    {"vscodium", vs_code, "VSCodium"},
    {"codium", vs_code, "VSCodium"},
    {"cursor", cursor, "Cursor"},
    {"thunderbird", mail, "Thunderbird"},
    {"org.mozilla.thunderbird", mail, "Thunderbird"},
    {"evolution", mail, "Evolution"},
    {"org.gnome.evolution", mail, "Evolution"},
    {"geary", mail, "Geary"},
    {"org.gnome.geary", mail, "Geary"},
    {"kmail", mail, "KMail"},
    {"org.kde.kmail2", mail, "KMail"},
    {"claws-mail", mail, "Claws Mail"},
    {"signal", messages, "Signal"},
    {"signal-desktop", messages, "Signal"},
    {"org.signal.signal", messages, "Signal"},
    {"telegramdesktop", messages, "Telegram"},
    {"telegram-desktop", messages, "Telegram"},
    {"org.telegram.desktop", messages, "Telegram"},
    {"whatsapp-for-linux", messages, "WhatsApp"},
    {"element", messages, "Element"},
    {"im.riot.riot", messages, "Element"},
    {"org.gnome.notes", notes, "Notes"},
    {"bijiben", notes, "Notes"},
    {"obsidian", notes, "Obsidian"},
    {"md.obsidian.obsidian", notes, "Obsidian"},
    {"joplin", notes, "Joplin"},
    {"net.cozic.joplin_desktop", notes, "Joplin"},
    {"org.kde.knotes", notes, "KNotes"},
    {"xpad", notes, "Xpad"},
};

// Window classes (lower case) of terminal emulators.
constexpr std::string_view terminal_classes[] = {
    "xterm",      "uxterm",         "gnome-terminal-server", "gnome-terminal", "org.gnome.terminal",
    "org.gnome.console", "kgx",     "konsole",               "org.kde.konsole", "xfce4-terminal",
    "mate-terminal", "tilix",       "terminator",            "alacritty",      "kitty",
    "urxvt",      "rxvt",           "st-256color",           "terminology",    "lxterminal",
    "qterminal",  "wezterm",        "org.wezfurlong.wezterm", "foot",          "sakura",
    "guake",      "tilda",          "yakuake",               "cool-retro-term", "deepin-terminal",
    "io.elementary.terminal", "blackbox", "com.raggesilver.blackbox", "ptyxis", "org.gnome.ptyxis",
};

std::optional<ProfileAlias> profile_alias(std::string_view key) {
  const auto lower = ascii_lower(key);
  for (const auto& alias : profile_aliases) {
    if (alias.key == lower) return alias;
  }
  return std::nullopt;
}

bool same_text(std::string_view left, std::string_view right) {
  return !left.empty() && ascii_lower(left) == ascii_lower(right);
}

std::optional<DesktopEntry> read_entry(const std::filesystem::path& file, std::string id) {
  std::ifstream in(file);
  std::string line;
  bool in_main_group = false;
  DesktopEntry entry{std::move(id), {}, {}};
  bool hidden = false;
  while (std::getline(in, line)) {
    if (line.starts_with('[')) {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    // Values are UTF-8 by definition; an ill-formed one is read as absent
    // rather than carried into names shown and stored with history entries.
    if (!unicode::is_valid_utf8(line)) continue;
    if (line.starts_with("Name=")) entry.name = line.substr(5);
    if (line.starts_with("StartupWMClass=")) entry.startup_wm_class = line.substr(15);
    if (line == "Hidden=true") hidden = true;  // a deleted entry
  }
  if (hidden) return std::nullopt;
  return entry;
}

const DesktopEntry* find_entry(const WindowClass& window_class, const std::vector<DesktopEntry>& entries) {
  for (const auto& entry : entries) {
    if (same_text(entry.startup_wm_class, window_class.name)) return &entry;
  }
  for (const auto& entry : entries) {
    if (same_text(entry.id, window_class.name) || same_text(entry.id, window_class.instance)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::filesystem::path> xdg_data_dirs() {
  std::vector<std::filesystem::path> dirs;
  if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) {
    dirs.emplace_back(home);
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    dirs.push_back(std::filesystem::path(user) / ".local/share");
  }
  const char* system = std::getenv("XDG_DATA_DIRS");
  std::string_view list = system && *system ? system : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const auto colon = list.find(':');
    if (const auto dir = list.substr(0, colon); !dir.empty()) dirs.emplace_back(dir);
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  return dirs;
}

std::vector<DesktopEntry> read_desktop_entries(const std::vector<std::filesystem::path>& data_dirs) {
  std::vector<DesktopEntry> entries;
  std::set<std::string> seen;
  for (const auto& dir : data_dirs) {
    const auto applications = dir / "applications";
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(applications, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().extension() != ".desktop") continue;
      // The id of applications/foo/bar.desktop is foo-bar.
      auto id = std::filesystem::relative(it->path(), applications).replace_extension().string();
      std::ranges::replace(id, '/', '-');
      if (!seen.insert(id).second) continue;
      if (auto entry = read_entry(it->path(), id)) entries.push_back(std::move(*entry));
    }
  }
  return entries;
}

ApplicationId identify_application(const WindowClass& window_class, const std::optional<std::string>& gtk_application_id,
                                   const std::vector<DesktopEntry>& entries) {
  const DesktopEntry* entry = nullptr;
  if (gtk_application_id) {
    for (const auto& candidate : entries) {
      if (candidate.id == *gtk_application_id) entry = &candidate;
    }
  }
  if (!entry) entry = find_entry(window_class, entries);
  for (const auto& key : {entry ? entry->id : std::string(), gtk_application_id.value_or(""), window_class.name,
                          window_class.instance}) {
    if (const auto alias = profile_alias(key)) return {std::string(alias->profile_id), std::string(alias->label)};
  }
  if (entry) return {entry->id, entry->name.empty() ? entry->id : entry->name};
  if (gtk_application_id) return {*gtk_application_id, window_class.name.empty() ? *gtk_application_id : window_class.name};
  return {window_class.name, window_class.name};
}

bool is_terminal(const WindowClass& window_class) {
  for (const auto& key : {ascii_lower(window_class.name), ascii_lower(window_class.instance)}) {
    for (const auto terminal : terminal_classes) {
      if (terminal == key) return true;
    }
  }
  return false;
}

}  // namespace ulo::platform::x11
