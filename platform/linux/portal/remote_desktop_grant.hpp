#pragma once
// What the RemoteDesktop portal is asked for, and the grant it may hand back
// to be remembered. A restore token lets whoever holds it skip the user's
// consent: it is kept in a 0600 file and never logged.

#include <gio/gio.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace ulo::platform::portal {

constexpr std::uint32_t keyboard_device = 1;

// SelectDevices' options: the keyboard alone; from interface version 2 on,
// kept until the user revokes it (persist_mode 2), restoring `token` when
// one was kept. A floating a{sv}.
GVariant* select_devices_options(const char* handle_token, std::uint32_t version,
                                 const std::optional<std::string>& token);

// The token kept in `file`; nullopt when there is none (or it is unreadable).
std::optional<std::string> read_restore_token(const std::filesystem::path& file);
// Replaces the kept token (atomically, mode 0600).
std::expected<void, std::string> keep_restore_token(const std::filesystem::path& file, const std::string& token);

}  // namespace ulo::platform::portal
