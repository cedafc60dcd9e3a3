#include "remote_desktop_grant.hpp"

#include <system_error>

#include "ulo/atomic_file.hpp"

namespace ulo::platform::portal {
namespace {

// The first RemoteDesktop version with persist_mode and restore_token.
constexpr std::uint32_t persistent_grants = 2;
// Kept until the user revokes it, across restarts.
constexpr std::uint32_t persist_until_revoked = 2;

}  // namespace

GVariant* select_devices_options(const char* handle_token, std::uint32_t version,
                                 const std::optional<std::string>& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle_token));
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(keyboard_device));
  if (version >= persistent_grants) {
    g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(persist_until_revoked));
    if (token && !token->empty()) {
      g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(token->c_str()));
    }
  }
  return g_variant_builder_end(&options);
}

std::optional<std::string> read_restore_token(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return std::nullopt;
  auto text = read_file(file);
  if (!text || text->empty()) return std::nullopt;
  return std::move(*text);
}

std::expected<void, std::string> keep_restore_token(const std::filesystem::path& file, const std::string& token) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return std::unexpected(file.parent_path().string() + ": " + error.message());
  return write_file_atomically(file, token, 0600);
}

}  // namespace ulo::platform::portal
