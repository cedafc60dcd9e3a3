#pragma once
// Commands of the recognition server: its key, a test round trip, and the
// retry of a dictation whose recognition failed.

#include <functional>

#include "commands/router.hpp"
#include "commands/secret_store_access.hpp"
#include "sessions/dictation_types.hpp"

namespace ulo::app {

struct AppPaths;
class SettingsSlot;

struct RecognitionContext {
  SettingsSlot& settings;
  const SecretStoreSlot& secrets;
  // Where a failed dictation's audio is kept.
  const AppPaths& paths;
  // Recognises the kept audio again and delivers it as a dictation would.
  std::function<Result<DictationResult>()> retry_dictation;
};

void register_recognition_commands(CommandRouter& router, RecognitionContext context);

}  // namespace ulo::app
