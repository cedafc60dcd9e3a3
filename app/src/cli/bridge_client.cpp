/*
 * Finds the running instance from the file it leaves in the cache and sends it one command over
 * loopback HTTP. call_running_instance looks the address up afresh each time, so an instance
 * restarted on another port is still found. Failures are returned as text ready to be shown to the
 * user.
 */
#include "cli/bridge_client.hpp"

#include "cli/lock_holder.hpp"
#include "cli/loopback_http.hpp"
#include "config/paths.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
std::expected<BridgeAddress, std::string> find_running_instance() {
  const auto paths = resolve_app_paths();
  if (!paths) return std::unexpected(paths.error());
  const auto text = read_file(paths->bridge_file());
  if (!text) return std::unexpected("no running ulo-voice instance (" + text.error() + ")");
  // After a crash the file stays, and the port it names may since belong to
  // anyone: it is trusted only while its instance still holds the lock.
  if (!lock_is_held(paths->instance_lock_file())) {
    return std::unexpected("no running ulo-voice instance (" + paths->bridge_file().string() +
                           " is left over from an instance that has ended)");
  }
  const auto parsed = parse_json(*text);
  // A negative or fractional port and a token that is not a string are reported as a malformed
  // file before either value is converted.
  if (!parsed || !parsed->is_object() || !(*parsed)["port"].is_number_unsigned() ||
      !(*parsed)["token"].is_string()) {
    return std::unexpected("no running ulo-voice instance (" + paths->bridge_file().string() + " is malformed)");
  }
  return BridgeAddress{(*parsed)["port"].get<int>(), (*parsed)["token"].get<std::string>()};
}

std::expected<BridgeAnswer, std::string> call_running_instance(const std::string& command, const std::string& args_json,
                                                               std::chrono::seconds read_timeout) {
  const auto instance = find_running_instance();
  if (!instance) return std::unexpected(instance.error());
  // The command becomes the last part of the path, and `args_json` is sent as the body unchanged.
  const auto response = post_json_to_loopback(instance->port, "/ipc/" + command, instance->token, args_json,
                                              read_timeout);
  if (!response) {
    return std::unexpected("no running ulo-voice instance (page bridge on port " + std::to_string(instance->port) +
                           " unreachable: " + response.error().name + ")");
  }
  // Any HTTP status counts as an answer, 401 or 422 included; callers must look at `status`.
  return BridgeAnswer{response->status, response->body};
}

}  // namespace ulo::app
