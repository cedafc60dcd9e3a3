#include "direct_commands.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "cli/instance_requests.hpp"

namespace ulo::launcher {
namespace {

// A positional value the application's parser takes as it is: not empty and
// not read as an option.
bool plain_value(std::string_view arg) { return !arg.empty() && !arg.starts_with('-'); }

std::optional<int> run_toggle_named(std::string_view name) {
  const auto toggle = std::ranges::find(app::toggle_commands, name, &app::ToggleCommand::name);
  if (toggle == app::toggle_commands.end()) return std::nullopt;
  return app::run_toggle(*toggle);
}

}  // namespace

std::optional<int> run_direct_command(std::span<char* const> args) {
  if (args.size() == 1) return run_toggle_named(args[0]);
  const bool invoke = (args.size() == 2 || args.size() == 3) && std::string_view(args[0]) == "invoke" &&
                      std::all_of(args.begin() + 1, args.end(), [](const char* arg) { return plain_value(arg); });
  if (!invoke) return std::nullopt;
  return app::run_invoke(args[1], args.size() == 3 ? args[2] : "{}");
}

}  // namespace ulo::launcher
