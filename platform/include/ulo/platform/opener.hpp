#pragma once
// Starting other programs (URL handlers, settings panels, editors) without a
// shell and without waiting for them.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace ulo::platform {

// Starts `argv` (argv[0] looked up in PATH) detached; fails when the process
// cannot be started. Its exit status is collected in the background. The
// program gets the standard streams only, and the environment without the
// provider key and the ULO_* settings (ANTHROPIC_*, ULO_* are removed).
std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv);

// Opens a URL or file with the desktop's default handler (xdg-open).
std::expected<void, std::string> open_url(const std::string& url);

// The full path of `program` in PATH, if it is there and executable.
std::optional<std::string> find_program(const std::string& program);

}  // namespace ulo::platform
