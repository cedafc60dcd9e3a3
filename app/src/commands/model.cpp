#include "commands/model.hpp"

#include "services/model_download.hpp"
#include "state/app_state.hpp"

namespace ulo::app {

void register_model_commands(CommandRouter& router) {
  router.add("model_status", {}, [](const Args&, AppState& state) -> Result<Json> {
    return model_status(state.paths.models_dir());
  });
  // Asynchronous: a second call waits for the download lock without a thread.
  router.add_async("download_model", {}, [](const Args&, AppState& state, CommandRouter::Reply reply) {
    download_model({state.paths.models_dir(), model_base_url(), state.recogniser,
                    [&state](const std::string& name, const Json& payload) { state.events.emit(name, payload); },
                    state.quitting.get_token()},
                   state.runtime, std::move(reply));
  });
}

}  // namespace ulo::app
