#include "cli/invoke_command.hpp"

#include <iostream>

#include <httplib.h>

#include "config/paths.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
namespace {

constexpr int exit_app_error = 1;
constexpr int exit_unavailable = 2;

struct BridgeAddress {
  int port;
  std::string token;
};

std::expected<BridgeAddress, std::string> find_running_instance() {
  const auto paths = resolve_app_paths();
  if (!paths) return std::unexpected(paths.error());
  const auto text = read_file(paths->bridge_file());
  if (!text) return std::unexpected("no running ulo-voice instance (" + text.error() + ")");
  const auto parsed = parse_json(*text);
  if (!parsed || !parsed->is_object() || !(*parsed)["port"].is_number_unsigned() ||
      !(*parsed)["token"].is_string()) {
    return std::unexpected("no running ulo-voice instance (" + paths->bridge_file().string() + " is malformed)");
  }
  return BridgeAddress{(*parsed)["port"].get<int>(), (*parsed)["token"].get<std::string>()};
}

int invoke(const std::string& command, const std::string& args_text) {
  const auto args = parse_json(args_text);
  if (!args || !args->is_object()) {
    std::cerr << "ulo-voice invoke: the arguments must be a JSON object"
              << (args ? std::string() : ": " + args.error()) << '\n';
    return exit_unavailable;
  }
  const auto instance = find_running_instance();
  if (!instance) {
    std::cerr << "ulo-voice invoke: " << instance.error() << '\n';
    return exit_unavailable;
  }
  httplib::Client client("127.0.0.1", instance->port);
  client.set_read_timeout(std::chrono::minutes(10));
  const httplib::Headers headers{{"Authorization", "Bearer " + instance->token}};
  const auto response = client.Post("/ipc/" + command, headers, args->dump(), "application/json");
  if (!response) {
    std::cerr << "ulo-voice invoke: no running ulo-voice instance (page bridge on port " << instance->port
              << " unreachable: " << httplib::to_string(response.error()) << ")\n";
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
