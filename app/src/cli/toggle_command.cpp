#include "cli/toggle_command.hpp"

#include <iostream>
#include <string_view>

#include "cli/bridge_client.hpp"

namespace ulo::app {
namespace {

constexpr int exit_refused = 1;
constexpr int exit_unavailable = 2;

int toggle(std::string_view cli_name, const std::string& command) {
  const auto answer = call_running_instance(command, "{}", std::chrono::seconds(30));
  if (!answer) {
    std::cerr << "ulo-voice " << cli_name << ": " << answer.error() << '\n';
    return exit_unavailable;
  }
  if (answer->status == 200) return EXIT_SUCCESS;
  std::cerr << "ulo-voice " << cli_name << ": the running instance refused (HTTP " << answer->status
            << "): " << answer->body << '\n';
  return answer->status == 422 ? exit_refused : exit_unavailable;
}

void add_toggle(CLI::App& app, int& exit_code, std::string name, std::string command, std::string description) {
  auto* sub = app.add_subcommand(name, description);
  sub->callback([name, command, &exit_code] { exit_code = toggle(name, command); });
}

}  // namespace

void add_toggle_commands(CLI::App& app, int& exit_code) {
  add_toggle(app, exit_code, "toggle", "toggle_recording",
             "Start a dictation in the running instance, or stop the one running (for a desktop shortcut)");
  add_toggle(app, exit_code, "command-toggle", "toggle_command_mode",
             "Start command mode in the running instance, or stop it (for a desktop shortcut)");
}

}  // namespace ulo::app
