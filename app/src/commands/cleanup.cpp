#include "commands/cleanup.hpp"

#include <cstdlib>

#include "services/cleanup.hpp"
#include "ulo/llm/unicode_text.hpp"

namespace ulo::app {
namespace {

constexpr std::string_view kProviderKeyPrefix = "sk-ant-";
// A key no longer than this cannot be a real one, whatever its prefix.
constexpr std::size_t kShortestInvalidKey = 6;

}  // namespace

Result<Json> set_anthropic_key(std::string_view typed, const SecretStoreSlot& secret_slot) {
  const auto key = llm::trim(typed);
  if (key.empty()) return fail(Refusal::anthropic_key_empty, "Clé Anthropic vide");
  if (key.size() <= kShortestInvalidKey || !key.starts_with(kProviderKeyPrefix)) {
    return fail(Refusal::anthropic_key_format,
                "Format de clé invalide — doit commencer par `" + std::string(kProviderKeyPrefix) + "`");
  }
  const auto secrets = secret_store(secret_slot);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto stored = (*secrets)->store(cleanup::kKeyService, cleanup::kKeyAccount, key); !stored) {
    return fail(ErrorKind::keyring, stored.error());
  }
  return Json(nullptr);
}

namespace {

Result<Json> set_key(const Args& args, const CleanupContext& context) {
  return set_anthropic_key(args.get<std::string>("key"), context.secrets);
}

Result<Json> clear_key(const Args&, const CleanupContext& context) {
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto removed = (*secrets)->remove(cleanup::kKeyService, cleanup::kKeyAccount); !removed) {
    return fail(ErrorKind::keyring, removed.error());
  }
  return Json(nullptr);
}

bool stored_key_present(const SecretStoreSlot& secrets) {
  if (!secrets) return false;
  const auto stored = secrets->load(cleanup::kKeyService, cleanup::kKeyAccount);
  return stored && *stored && !llm::trim(**stored).empty();
}

Result<Json> key_status(const Args&, const CleanupContext& context) {
  const bool from_store = stored_key_present(context.secrets);
  const char* environment = std::getenv(cleanup::kKeyEnvironmentVariable);
  const bool from_environment = environment && !llm::trim(environment).empty();
  return Json{{"configured", from_store || from_environment}, {"fromKeychain", from_store}};
}

}  // namespace

void register_cleanup_commands(CommandRouter& router, CleanupContext context) {
  router.add("cleanup_set_key", {arg::text("key")}, with(context, set_key));
  router.add("cleanup_clear_key", {}, with(context, clear_key));
  router.add("cleanup_key_status", {}, with(context, key_status));
}

}  // namespace ulo::app
