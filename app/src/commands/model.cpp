#include "commands/model.hpp"

#include "services/model_download.hpp"
#include "state/app_state.hpp"

namespace ulo::app {

void register_model_commands(CommandRouter& router) {
  router.add("model_status", {}, [](const Args&, AppState& state) -> Result<Json> {
    return model_status(state.paths.models_dir());
  });
  router.add("download_model", {}, [](const Args&, AppState& state) -> Result<Json> {
    return download_model({state.paths.models_dir(), model_base_url(), state.recogniser,
                           [&state](const std::string& name, const Json& payload) { state.events.emit(name, payload); }});
  });
}

}  // namespace ulo::app
