/*
 * Makes a subcommand of each entry in toggle_commands; the callbacks hold references, so entry and
 * `exit_code` must outlive parsing.
 */
#include "cli/toggle_command.hpp"

#include "cli/instance_requests.hpp"

namespace ulo::app {

void add_toggle_commands(CLI::App& app, int& exit_code) {
  for (const auto& toggle : toggle_commands) {
    auto* sub = app.add_subcommand(std::string(toggle.name), std::string(toggle.description));
    sub->callback([&toggle, &exit_code] { exit_code = run_toggle(toggle); });
  }
}

}  // namespace ulo::app
