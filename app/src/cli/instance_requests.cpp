/*
 * Sends one command to the running instance and turns the HTTP answer into output and an exit
 * code. Results go to standard output and failures to standard error, so a script can read the one
 * without the other.
 */
#include "cli/instance_requests.hpp"

#include <cstdlib>
#include <iostream>

#include "cli/bridge_client.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
namespace {

constexpr int exit_refused = 1;
constexpr int exit_unavailable = 2;

}  // namespace

int run_toggle(const ToggleCommand& toggle) {
  const auto answer = call_running_instance(std::string(toggle.bridge_command), "{}", std::chrono::seconds(30));
  if (!answer) {
    std::cerr << "ulo-voice " << toggle.name << ": " << answer.error() << '\n';
    return exit_unavailable;
  }
  if (answer->status == 200) return EXIT_SUCCESS;
  std::cerr << "ulo-voice " << toggle.name << ": the running instance refused (HTTP " << answer->status
            << "): " << answer->body << '\n';
  // A 422 exits with 1; another status, such as 401, exits with 2 as if no instance had answered.
  return answer->status == 422 ? exit_refused : exit_unavailable;
}

int run_invoke(const std::string& command, const std::string& args_text) {
  // Checked before the instance is contacted. Broken JSON adds the parser's message; valid JSON of
  // another kind, such as [1], has none to add.
  const auto args = parse_json(args_text);
  if (!args || !args->is_object()) {
    std::cerr << "ulo-voice invoke: the arguments must be a JSON object"
              << (args ? std::string() : ": " + args.error()) << '\n';
    return exit_unavailable;
  }
  // The long limit leaves room for slow commands.
  const auto response = call_running_instance(command, json_text(*args), std::chrono::minutes(10));
  if (!response) {
    std::cerr << "ulo-voice invoke: " << response.error() << '\n';
    return exit_unavailable;
  }
  switch (response->status) {
    case 200: std::cout << response->body << '\n'; return EXIT_SUCCESS;
    case 400:
    case 422: std::cerr << response->body << '\n'; return exit_refused;
    default:
      std::cerr << "ulo-voice invoke: the page bridge refused the call (HTTP " << response->status << "): "
                << response->body << '\n';
      return exit_unavailable;
  }
}

}  // namespace ulo::app
