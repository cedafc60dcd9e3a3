#pragma once
// What the desktop lets the application do, and the ways to change it.

#include <filesystem>
#include <memory>

#include "commands/router.hpp"
#include "ulo/platform/audio_host.hpp"
#include "ulo/platform/desktop_capabilities.hpp"

namespace ulo::app {

class Runtime;

struct PermissionsContext {
  // The system's audio as start-up chose it (a test may replace it).
  const std::shared_ptr<platform::AudioHost>& audio;
  const platform::DesktopCapabilities& capabilities;
  Runtime& runtime;
  // Where the help page is written when no settings panel can be opened.
  const std::filesystem::path& cache_dir;
};

void register_permissions_commands(CommandRouter& router, PermissionsContext context);

}  // namespace ulo::app
