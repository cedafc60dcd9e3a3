#include "commands/audio.hpp"

#include "startup/app_state.hpp"
#include "ulo/platform/sound_server.hpp"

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

// The sound server's microphones, by the names its sound settings show.
Result<Json> list_microphones(const Args&, AppState&) {
  auto sources = platform::list_sound_sources();
  if (!sources) return fail(ErrorKind::audio_device, "cannot list microphones: " + sources.error());
  Json microphones = Json::array();
  for (const auto& source : *sources) {
    microphones.push_back({{"id", source.id}, {"name", source.name}, {"isDefault", source.is_default}});
  }
  return microphones;
}

}  // namespace

void register_audio_commands(CommandRouter& router) {
  router.add("list_input_devices", {}, list_input_devices);
  router.add("default_input_device", {}, default_input_device);
  router.add("list_microphones", {}, list_microphones);
}

}  // namespace ulo::app
