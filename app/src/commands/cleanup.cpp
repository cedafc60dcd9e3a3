#include "commands/cleanup.hpp"

#include <cstdlib>

#include "commands/secret_store_access.hpp"
#include "services/cleanup.hpp"
#include "startup/app_state.hpp"
#include "ulo/llm/unicode_text.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view kProviderKeyPrefix = "sk-ant-";
// A key no longer than this cannot be a real one, whatever its prefix.
constexpr std::size_t kShortestInvalidKey = 6;

}  // namespace

Result<Json> set_anthropic_key(std::string_view typed, AppState& state) {
  const auto key = llm::trim(typed);
  if (key.empty()) return fail(ErrorKind::settings, "Clé Anthropic vide");
  if (key.size() <= kShortestInvalidKey || !key.starts_with(kProviderKeyPrefix)) {
    return fail(ErrorKind::settings,
                "Format de clé invalide — doit commencer par `" + std::string(kProviderKeyPrefix) + "`");
  }
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto stored = (*secrets)->store(cleanup::kKeyService, cleanup::kKeyAccount, key); !stored) {
    return fail(ErrorKind::keyring, stored.error());
  }
  return Json(nullptr);
}

namespace {

Result<Json> set_key(const Args& args, AppState& state) {
  return set_anthropic_key(args.get<std::string>("key"), state);
}

Result<Json> clear_key(const Args&, AppState& state) {
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto removed = (*secrets)->remove(cleanup::kKeyService, cleanup::kKeyAccount); !removed) {
    return fail(ErrorKind::keyring, removed.error());
  }
  return Json(nullptr);
}

bool stored_key_present(AppState& state) {
  if (!state.platform.secrets) return false;
  const auto stored = state.platform.secrets->load(cleanup::kKeyService, cleanup::kKeyAccount);
  return stored && *stored && !llm::trim(**stored).empty();
}

Result<Json> key_status(const Args&, AppState& state) {
  const bool from_store = stored_key_present(state);
  const char* environment = std::getenv(cleanup::kKeyEnvironmentVariable);
  const bool from_environment = environment && !llm::trim(environment).empty();
  return Json{{"configured", from_store || from_environment}, {"fromKeychain", from_store}};
}

}  // namespace

void register_cleanup_commands(CommandRouter& router) {
  router.add("cleanup_set_key", {arg::text("key")}, set_key);
  router.add("cleanup_clear_key", {}, clear_key);
  router.add("cleanup_key_status", {}, key_status);
}

}  // namespace ulo::app
