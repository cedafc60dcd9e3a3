#include "cli/invoke_command.hpp"

#include <iostream>

#include "cli/bridge_client.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
namespace {

constexpr int exit_app_error = 1;
constexpr int exit_unavailable = 2;

int invoke(const std::string& command, const std::string& args_text) {
  const auto args = parse_json(args_text);
  if (!args || !args->is_object()) {
    std::cerr << "ulo-voice invoke: the arguments must be a JSON object"
              << (args ? std::string() : ": " + args.error()) << '\n';
    return exit_unavailable;
  }
  const auto response = call_running_instance(command, args->dump(), std::chrono::minutes(10));
  if (!response) {
    std::cerr << "ulo-voice invoke: " << response.error() << '\n';
    return exit_unavailable;
  }
  switch (response->status) {
    case 200: std::cout << response->body << '\n'; return EXIT_SUCCESS;
    case 400:
    case 422: std::cerr << response->body << '\n'; return exit_app_error;
    default:
      std::cerr << "ulo-voice invoke: the page bridge refused the call (HTTP " << response->status << "): "
                << response->body << '\n';
      return exit_unavailable;
  }
}

}  // namespace

void add_invoke_command(CLI::App& app, int& exit_code) {
  auto* command = app.add_subcommand("invoke", "Call a command of the running instance and print its result");
  auto name = std::make_shared<std::string>();
  auto args = std::make_shared<std::string>("{}");
  command->add_option("command", *name, "Command name, e.g. get_settings")->required();
  command->add_option("args", *args, "Arguments as a JSON object (default {})");
  command->callback([name, args, &exit_code] { exit_code = invoke(*name, *args); });
}

}  // namespace ulo::app
