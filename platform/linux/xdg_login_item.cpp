#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "ulo/atomic_file.hpp"
#include "ulo/platform/desktop_entry.hpp"
#include "ulo/platform/login_item.hpp"

namespace ulo::platform {
namespace {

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

class XdgAutostartLoginItem final : public LoginItem {
 public:
  bool available() const override { return true; }

  // An entry that another tool turned off (Hidden=true) does not count.
  std::expected<bool, std::string> enabled() const override {
    auto file = entry_file();
    if (!file) return std::unexpected(file.error());
    std::error_code error;
    if (!std::filesystem::exists(*file, error)) return false;
    auto text = read_file(*file);
    if (!text) return std::unexpected(text.error());
    return text->find("\nHidden=true") == std::string::npos;
  }

  std::expected<void, std::string> enable() override {
    auto file = entry_file();
    if (!file) return std::unexpected(file.error());
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected("cannot find the running program: " + error.message());
    auto entry = autostart_entry(program);
    if (!entry) return std::unexpected(entry.error());
    std::filesystem::create_directories(file->parent_path(), error);
    if (error) return std::unexpected("cannot create " + file->parent_path().string() + ": " + error.message());
    return write_file_atomically(*file, *entry, 0644);
  }

  std::expected<void, std::string> disable() override {
    auto file = entry_file();
    if (!file) return std::unexpected(file.error());
    std::error_code error;
    std::filesystem::remove(*file, error);
    if (error) return std::unexpected("cannot remove " + file->string() + ": " + error.message());
    return {};
  }
};

}  // namespace

std::unique_ptr<LoginItem> make_xdg_autostart_login_item() { return std::make_unique<XdgAutostartLoginItem>(); }

}  // namespace ulo::platform
