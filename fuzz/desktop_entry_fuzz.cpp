// Installed .desktop files are written by any package or user: reading them
// never crashes, and the application names that come out (shown in pages,
// stored with history entries) are well-formed UTF-8.

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "application_ids.hpp"
#include "fuzz_check.hpp"
#include "scratch_dir.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto applications = scratch_dir() / "applications";
  std::filesystem::create_directories(applications);
  std::ofstream(applications / "Fuzzed.desktop", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto entries = ulo::platform::x11::read_desktop_entries({scratch_dir()});
  for (const auto& entry : entries) {
    require_valid_utf8(entry.name, "entry name");
    require_valid_utf8(entry.startup_wm_class, "entry window class");
    for (const auto& window : {entry.startup_wm_class, entry.id, std::string("fuzzed")}) {
      const auto identified = ulo::platform::x11::identify_application({window, window}, std::nullopt, entries);
      require_valid_utf8(identified.id, "application id");
      require_valid_utf8(identified.name, "application name");
    }
  }
  return 0;
}
