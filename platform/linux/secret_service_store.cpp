/*
 * Keeps secrets in the desktop's secret service through libsecret, each found by its service and
 * account. Loading, storing and removing share one schema, so they all reach the same item, and
 * their failures become text in `describe`. The calls are synchronous: the calling thread is held
 * until the service answers, which can include the user unlocking the keyring.
 */
#include <libsecret/secret.h>

#include <string>

#include "ulo/platform/secret_service.hpp"

namespace ulo::platform {
namespace {

// Items are matched by their two attributes only, so an item written by
// another tool (secret-tool) under the same service and account is the same item.
const SecretSchema* item_schema() {
  // Built once, on first use, and kept for the life of the process, so the returned pointer stays
  // valid.
  static const SecretSchema schema = [] {
    SecretSchema built{};
    built.name = "com.quenlar.voice.Secret";
    built.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    built.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    built.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    built.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return built;
  }();
  return &schema;
}

// Takes over `error` and frees it, so callers must not use it afterwards. Null is accepted, for a
// failure that came without details.
std::string describe(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  // The message and the domain are both read before the error is freed below.
  const bool unreachable =
      error != nullptr && (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR);
  g_clear_error(&error);
  return (unreachable ? "the system secret service is not reachable: " : "secret service error: ") + text;
}

class SecretServiceStore final : public SecretStore {
 public:
  std::expected<std::optional<std::string>, std::string> load(std::string_view service,
                                                               std::string_view account) override {
    // A view need not end in a null character, which the C calls require, hence the copies.
    const std::string service_text(service);
    const std::string account_text(account);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(item_schema(), nullptr, &error, "service", service_text.c_str(),
                                                "account", account_text.c_str(), nullptr);
    // Checked first, because a null secret comes back both on an error and when no item matches.
    if (error != nullptr) return std::unexpected(describe(error));
    if (secret == nullptr) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);  // wipes the copy libsecret made
    return value;
  }

  std::expected<void, std::string> store(std::string_view service, std::string_view account,
                                         std::string_view secret) override {
    const std::string service_text(service);
    const std::string account_text(account);
    const std::string secret_text(secret);
    // Shown to the user in keyring tools and not used for matching: service "mail" and account
    // "ann" give "mail (ann)".
    const std::string label = service_text + " (" + account_text + ")";
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(),
                                   nullptr, &error, "service", service_text.c_str(), "account",
                                   account_text.c_str(), nullptr);
    if (!stored || error != nullptr) return std::unexpected(describe(error));
    return {};
  }

  std::expected<void, std::string> remove(std::string_view service, std::string_view account) override {
    const std::string service_text(service);
    const std::string account_text(account);
    GError* error = nullptr;
    // A missing item is reported as "nothing removed", not as an error.
    secret_password_clear_sync(item_schema(), nullptr, &error, "service", service_text.c_str(), "account",
                               account_text.c_str(), nullptr);
    if (error != nullptr) return std::unexpected(describe(error));
    return {};
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_secret_service_store() { return std::make_unique<SecretServiceStore>(); }

}  // namespace ulo::platform
