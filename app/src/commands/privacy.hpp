#pragma once

#include "commands/router.hpp"

namespace ulo::app {

class KvStoreService;

struct PrivacyContext {
  // The lifetime totals are kept in the settings store.
  KvStoreService& stores;
};

// privacy_stats.
void register_privacy_commands(CommandRouter& router, PrivacyContext context);

}  // namespace ulo::app
