/*
 * Adds commands to GNOME's custom keyboard shortcuts through GSettings. Each shortcut is a small
 * group of settings at its own path, and a separate list names the paths in use. Adding first
 * reads the listed entries, then checks every requested binding against them and against each
 * other, and only then writes, so a refused request changes nothing. Entries come before the list,
 * and a final sync pushes it all out. An entry of the user's that already runs the same command is
 * left alone and reported with its own binding.
 */
#include "ulo/platform/linux/gnome_custom_shortcuts.hpp"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace ulo::platform {
namespace {

constexpr const char* media_keys_schema = "org.gnome.settings-daemon.plugins.media-keys";
// This schema has no fixed path: each custom shortcut is one instance of it, opened at a path
// under `custom_root`.
constexpr const char* custom_schema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* custom_list_key = "custom-keybindings";
constexpr const char* custom_root = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

// GSettings aborts the process when asked for a schema that is not installed, so this must be
// checked before any settings object is made. TRUE searches the parent sources too.
bool schema_installed(const char* id) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
  if (schema == nullptr) return false;
  g_settings_schema_unref(schema);
  return true;
}

// Without dconf GLib falls back to a store in memory: what we wrote would be
// gone with this process and GNOME would never see it.
bool settings_persist() {
  GSettingsBackend* backend = g_settings_backend_get_default();
  const bool in_memory = g_strcmp0(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
  g_object_unref(backend);
  return !in_memory;
}

std::vector<std::string> string_list(GSettings* settings, const char* key) {
  gchar** values = g_settings_get_strv(settings, key);
  std::vector<std::string> list;
  for (gchar** value = values; *value != nullptr; ++value) list.emplace_back(*value);
  g_strfreev(values);
  return list;
}

std::string string_value(GSettings* settings, const char* key) {
  gchar* value = g_settings_get_string(settings, key);
  std::string text(value);
  g_free(value);
  return text;
}

// GSettings aborts on a malformed path; a hand-edited list may hold one.
bool valid_path(const std::string& path) {
  // "/a/b/" passes; "/a/b", "/a//b/" and a lone "/" do not.
  return path.size() > 1 && path.front() == '/' && path.back() == '/' && path.find("//") == std::string::npos;
}

// Bindings are compared in parsed form, not as text: "<Ctrl>d" and "<Control>d" are the same
// shortcut.
struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers{};
  bool operator==(const Accelerator&) const = default;
};

std::optional<Accelerator> parse_accelerator(const std::string& binding) {
  Accelerator accelerator;
  gtk_accelerator_parse(binding.c_str(), &accelerator.key, &accelerator.modifiers);
  // The parser reports failure by setting the key to 0.
  if (accelerator.key == 0) return std::nullopt;
  return accelerator;
}

struct CustomEntry {
  std::string path;
  std::string name;
  std::string command;
  std::string binding;
};

// Paths skipped here stay in the caller's list, so writing that list back does not remove them.
std::vector<CustomEntry> read_entries(const std::vector<std::string>& paths) {
  std::vector<CustomEntry> entries;
  for (const auto& path : paths) {
    if (!valid_path(path)) continue;
    Settings entry(g_settings_new_with_path(custom_schema, path.c_str()));
    entries.push_back({path, string_value(entry.get(), "name"), string_value(entry.get(), "command"),
                       string_value(entry.get(), "binding")});
  }
  return entries;
}

std::string path_of(const CustomShortcut& shortcut) { return std::string(custom_root) + shortcut.id + "/"; }

// A binding another of the user's entries answers to, or none.
std::optional<std::string> binding_conflict(const CustomShortcut& shortcut, const Accelerator& accelerator,
                                            const std::vector<CustomEntry>& entries) {
  for (const auto& entry : entries) {
    // The entry at our own path is about to be rewritten, and one running the same command is kept
    // in place of ours, so neither is a conflict.
    if (entry.path == path_of(shortcut) || entry.command == shortcut.command) continue;
    // An entry whose binding does not parse gives no value here, which never equals a parsed
    // accelerator.
    if (parse_accelerator(entry.binding) == accelerator) return entry.name.empty() ? entry.path : entry.name;
  }
  return std::nullopt;
}

std::expected<void, CustomShortcutRefusal> check_bindings(const std::vector<CustomShortcut>& shortcuts,
                                                          const std::vector<CustomEntry>& entries) {
  using Why = CustomShortcutRefusal::Why;
  std::vector<Accelerator> chosen;
  for (const auto& shortcut : shortcuts) {
    const auto accelerator = parse_accelerator(shortcut.binding);
    if (!accelerator) return std::unexpected(CustomShortcutRefusal{Why::not_a_key, shortcut.binding, {}});
    // Two requested shortcuts may not share keys, even when spelled differently.
    if (std::ranges::find(chosen, *accelerator) != chosen.end()) {
      return std::unexpected(CustomShortcutRefusal{Why::chosen_twice, shortcut.binding, {}});
    }
    chosen.push_back(*accelerator);
    if (auto other = binding_conflict(shortcut, *accelerator, entries)) {
      return std::unexpected(CustomShortcutRefusal{Why::taken, shortcut.binding, std::move(*other)});
    }
  }
  return {};
}

CustomShortcutOutcome write_entry(const CustomShortcut& shortcut, const std::vector<CustomEntry>& entries) {
  const auto path = path_of(shortcut);
  // `entries` holds only paths the list names. Values left at our path but no longer listed
  // therefore count as added, not updated.
  const auto ours = std::ranges::find(entries, path, &CustomEntry::path);
  if (ours != entries.end() && ours->command == shortcut.command && ours->binding == shortcut.binding &&
      ours->name == shortcut.name) {
    return CustomShortcutOutcome::unchanged;
  }
  Settings entry(g_settings_new_with_path(custom_schema, path.c_str()));
  g_settings_set_string(entry.get(), "name", shortcut.name.c_str());
  g_settings_set_string(entry.get(), "command", shortcut.command.c_str());
  g_settings_set_string(entry.get(), "binding", shortcut.binding.c_str());
  return ours == entries.end() ? CustomShortcutOutcome::added : CustomShortcutOutcome::updated;
}

void write_list(GSettings* media_keys, const std::vector<std::string>& paths) {
  std::vector<const gchar*> values;
  for (const auto& path : paths) values.push_back(path.c_str());
  // GSettings expects a null-terminated array. The pointers borrow from `paths`, which must stay
  // unchanged until the call returns.
  values.push_back(nullptr);
  g_settings_set_strv(media_keys, custom_list_key, values.data());
}

}  // namespace

std::string CustomShortcutRefusal::message() const {
  switch (why) {
    case Why::unavailable: return "GNOME's shortcut settings are not installed or not stored";
    case Why::not_a_key: return "« " + binding + " » is not a keyboard shortcut";
    case Why::chosen_twice: return "« " + binding + " » is chosen for two shortcuts";
    case Why::taken: return "« " + binding + " » is already used by the custom shortcut « " + other + " »";
  }
  return {};
}

bool gnome_custom_shortcuts_available() {
  return schema_installed(media_keys_schema) && schema_installed(custom_schema) && settings_persist();
}

std::expected<std::vector<CustomShortcutResult>, CustomShortcutRefusal> add_gnome_custom_shortcuts(
    const std::vector<CustomShortcut>& shortcuts) {
  if (!gnome_custom_shortcuts_available()) return std::unexpected(CustomShortcutRefusal{});
  Settings media_keys(g_settings_new(media_keys_schema));
  auto paths = string_list(media_keys.get(), custom_list_key);
  const auto entries = read_entries(paths);
  // Nothing has been written yet, so returning here leaves the settings as they were.
  if (auto checked = check_bindings(shortcuts, entries); !checked) return std::unexpected(checked.error());

  std::vector<CustomShortcutResult> results;
  const auto listed = paths.size();
  for (const auto& shortcut : shortcuts) {
    // The user may have bound this command under another path. That entry wins: its binding is
    // returned instead of the requested one, and ours is not written.
    const auto users = std::ranges::find_if(entries, [&](const CustomEntry& entry) {
      return entry.command == shortcut.command && entry.path != path_of(shortcut);
    });
    if (users != entries.end()) {
      results.push_back({shortcut.id, users->binding, CustomShortcutOutcome::users});
      continue;
    }
    // The entry is written before the list names it, so GNOME never reads
    // an empty one.
    results.push_back({shortcut.id, shortcut.binding, write_entry(shortcut, entries)});
    // Running this again does not list a path twice.
    if (std::ranges::find(paths, path_of(shortcut)) == paths.end()) paths.push_back(path_of(shortcut));
  }
  // Paths are only ever appended, so an unchanged size means an unchanged list.
  if (paths.size() != listed) write_list(media_keys.get(), paths);
  // Writes are queued; without waiting here, a process that exits soon after could lose them.
  g_settings_sync();
  return results;
}

const char* outcome_name(CustomShortcutOutcome outcome) {
  switch (outcome) {
    case CustomShortcutOutcome::added: return "added";
    case CustomShortcutOutcome::updated: return "updated";
    case CustomShortcutOutcome::unchanged: return "unchanged";
    case CustomShortcutOutcome::users: return "users";
  }
  // Reached only by a value outside the enumerators.
  return "added";
}

}  // namespace ulo::platform
