/*
 * Starts the program at login through a desktop entry in the user's autostart directory. That file
 * is the only state: each call looks at it afresh, so a change by another tool counts at once. The
 * factory first has an existing entry brought to the running program, then hands out the item that
 * reads, writes or removes the file. Errors travel up as text, while an absent or hidden entry is
 * a normal result.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "ulo/atomic_file.hpp"
#include "ulo/log.hpp"
#include "ulo/platform/desktop_entry.hpp"
#include "ulo/platform/linux/xdg_autostart.hpp"
#include "ulo/platform/log_targets.hpp"
#include "ulo/platform/login_item.hpp"
#include "ulo/platform/running_program.hpp"

namespace ulo::platform {
namespace {

// An XDG_CONFIG_HOME of /cfg gives /cfg/autostart; unset, empty or relative, it gives way to
// .config/autostart under HOME.
std::expected<std::filesystem::path, std::string> autostart_dir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::filesystem::path(config) / "autostart";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::unexpected(std::string("no home directory for the autostart entry"));
  return std::filesystem::path(home) / ".config" / "autostart";
}

std::expected<std::filesystem::path, std::string> entry_file() {
  auto dir = autostart_dir();
  if (!dir) return dir;
  return *dir / (std::string(desktop_id) + ".desktop");
}

// For /usr/bin/app this looks in /usr/share/applications; a failed lookup counts as not installed.
bool is_installed(const std::filesystem::path& program) {
  std::error_code error;
  const auto menu_entry =
      program.parent_path().parent_path() / "share" / "applications" / (std::string(desktop_id) + ".desktop");
  return std::filesystem::is_regular_file(menu_entry, error);
}

std::expected<void, std::string> write_entry(const std::filesystem::path& file, const std::filesystem::path& program) {
  auto entry = autostart_entry(program);
  if (!entry) return std::unexpected(entry.error());
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return std::unexpected("cannot create " + file.parent_path().string() + ": " + error.message());
  return write_file_atomically(file, *entry, 0644);
}

// The entry's text, or none when there is no entry or another tool turned it
// off (Hidden=true): such an entry does not count.
std::expected<std::optional<std::string>, std::string> active_entry(const std::filesystem::path& file) {
  std::error_code error;
  // With an error code passed, a failed check also yields false and so reads as no entry.
  if (!std::filesystem::exists(file, error)) return std::nullopt;
  auto text = read_file(file);
  if (!text) return std::unexpected(text.error());
  // The leading newline ties the match to the start of a line.
  if (text->find("\nHidden=true") != std::string::npos) return std::nullopt;
  return std::move(*text);
}

class XdgAutostartLoginItem final : public LoginItem {
 public:
  bool available() const override { return true; }

  std::expected<bool, std::string> enabled() const override {
    auto file = entry_file();
    if (!file) return std::unexpected(file.error());
    auto entry = active_entry(*file);
    if (!entry) return std::unexpected(entry.error());
    return entry->has_value();
  }

  // Writes the whole entry anew, so one hidden by another tool becomes active again.
  std::expected<void, std::string> enable() override {
    auto file = entry_file();
    if (!file) return std::unexpected(file.error());
    auto program = running_program();
    if (!program) return std::unexpected(program.error());
    return write_entry(*file, *program);
  }

  std::expected<void, std::string> disable() override {
    auto file = entry_file();
    if (!file) return std::unexpected(file.error());
    std::error_code error;
    // Removing a file that is not there sets no error, so disabling twice succeeds.
    std::filesystem::remove(*file, error);
    if (error) return std::unexpected("cannot remove " + file->string() + ": " + error.message());
    return {};
  }
};

}  // namespace

// True means the file was rewritten; false means there was nothing to do: not installed, no active
// entry, or already the right program.
std::expected<bool, std::string> refresh_xdg_autostart_entry(const std::filesystem::path& program) {
  if (!is_installed(program)) return false;
  auto file = entry_file();
  if (!file) return std::unexpected(file.error());
  auto entry = active_entry(*file);
  if (!entry) return std::unexpected(entry.error());
  if (!*entry) return false;
  const auto& text = **entry;
  auto exec = exec_argument(program.string());
  if (!exec) return std::unexpected(exec.error());
  // The newlines on both sides demand the whole line: Exec=/usr/bin/app does not match
  // Exec=/usr/bin/app2.
  if (text.find("\nExec=" + *exec + "\n") != std::string::npos) return false;
  // Only the program changes: what the user or the desktop set in the entry
  // (X-GNOME-Autostart-enabled=false) stays.
  const auto exec_line = text.find("\nExec=");
  if (exec_line == std::string::npos) {
    if (auto written = write_entry(*file, program); !written) return std::unexpected(written.error());
    return true;
  }
  // exec_line is the newline before Exec, so the search starts one past it; otherwise it would
  // find that same newline and keep the old command. The tail keeps its own newline.
  const auto line_end = text.find('\n', exec_line + 1);
  auto updated = text.substr(0, exec_line) + "\nExec=" + *exec +
                 (line_end == std::string::npos ? std::string("\n") : text.substr(line_end));
  if (auto written = write_file_atomically(*file, updated, 0644); !written) return std::unexpected(written.error());
  return true;
}

// A failed refresh is only logged: the caller gets a working item either way.
std::unique_ptr<LoginItem> make_xdg_autostart_login_item() {
  auto program = running_program();
  if (!program) {
    log::warn(log_targets::login_item, "the autostart entry could not be checked", {{"error", program.error()}});
  } else if (auto refreshed = refresh_xdg_autostart_entry(*program); !refreshed) {
    log::warn(log_targets::login_item, "the autostart entry could not be brought to this program",
              {{"error", refreshed.error()}});
  } else if (*refreshed) {
    log::info(log_targets::login_item, "autostart entry now starts this program", {{"program", *program}});
  }
  return std::make_unique<XdgAutostartLoginItem>();
}

}  // namespace ulo::platform
