#include "commands/audio.hpp"

#include "state/app_state.hpp"

namespace ulo::app {
namespace {

// Names in the order the system enumerates the devices; unreadable names are left out.
Result<Json> list_input_devices(const Args&, AppState& state) {
  auto devices = state.platform.audio->input_devices();
  if (!devices) return fail(ErrorKind::audio_device, "cannot list input devices: " + devices.error());
  Json names = Json::array();
  for (const auto& device : *devices) {
    if (auto name = device->name()) names.push_back(std::move(*name));
  }
  return names;
}

// Null without a default device or when its name cannot be read.
Result<Json> default_input_device(const Args&, AppState& state) {
  const auto device = state.platform.audio->default_input_device();
  if (!device) return Json(nullptr);
  auto name = device->name();
  return name ? Json(std::move(*name)) : Json(nullptr);
}

}  // namespace

void register_audio_commands(CommandRouter& router) {
  router.add("list_input_devices", {}, list_input_devices);
  router.add("default_input_device", {}, default_input_device);
}

}  // namespace ulo::app
