/*
 * Declares the invoke subcommand on a CLI11 application and runs it through run_invoke.
 */
#include "cli/invoke_command.hpp"

#include <memory>
#include <string>

#include "cli/instance_requests.hpp"

namespace ulo::app {

void add_invoke_command(CLI::App& app, int& exit_code) {
  auto* command = app.add_subcommand("invoke", "Call a command of the running instance and print its result");
  // Shared with the callback, since the parse writes to these strings after this function has
  // returned.
  auto name = std::make_shared<std::string>();
  auto args = std::make_shared<std::string>("{}");
  command->add_option("command", *name, "Command name, e.g. get_settings")->required();
  command->add_option("args", *args, "Arguments as a JSON object (default {})");
  command->callback([name, args, &exit_code] { exit_code = run_invoke(*name, *args); });
}

}  // namespace ulo::app
