/*
 * Answers the pages' language-model commands: which service the settings lead to, which models a
 * server lists, a trial request, and storing, removing or reporting a key. Each handler opens the
 * secret store and reads the settings at call time, so a change made between two calls is seen.
 * The key commands first settle on a provider and base URL through `key_target`, where arguments
 * win over settings. Failures take two roads: an unusable service or server comes back as a
 * successful reply with `ok` false, while bad arguments and secret store failures are command
 * errors.
 */
#include "commands/llm.hpp"

#include "commands/cleanup.hpp"
#include "services/model_check.hpp"
#include "services/model_service.hpp"
#include "state/settings_slot.hpp"
#include "ulo/llm/unicode_text.hpp"
#include "ulo/net/endpoint.hpp"

namespace ulo::app {
namespace {

// The caller wraps this as a successful result, so the page reads the reason as data and its error
// path is not triggered.
Json refusal(std::string reason, std::string message) {
  return Json{{"ok", false}, {"reason", std::move(reason)}, {"message", std::move(message)}};
}

// The provider and base URL a key command is about: the arguments, else the settings.
struct KeyTarget {
  LlmProvider provider;
  std::string base_url;
};

// The two fields fall back separately: with only `provider` = "openai" given, the base URL still
// comes from the settings. A `baseUrl` given as an empty string counts as given and is not
// replaced. An unknown provider fails here, before the callers touch the secret store.
Result<KeyTarget> key_target(const Args& args, const LlmContext& context) {
  const auto settings = context.settings.get();
  KeyTarget target{settings.llm_provider, args.optional<std::string>("baseUrl").value_or(settings.llm_base_url)};
  if (const auto provider = args.optional<std::string>("provider")) {
    if (*provider == "anthropic") {
      target.provider = LlmProvider::anthropic;
    } else if (*provider == "openai") {
      target.provider = LlmProvider::openai;
    } else {
      return fail(Refusal::llm_provider_unknown, "Fournisseur inconnu : " + *provider, {{"provider", *provider}});
    }
  }
  return target;
}

// Says whether a key exists and where it came from; the key's text is never put in a reply.
Json key_json(const llm::FoundKey& found) {
  return {{"configured", found.key.has_value()},
          {"fromKeychain", found.from_store},
          {"fromEnvironment", found.from_environment}};
}

// A service that cannot be resolved is not an error here: the reply then has `configured` false, a
// null `route` and the reason. Only an unavailable secret store fails the command.
Result<Json> status(const Args&, const LlmContext& context) {
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  const auto settings = context.settings.get();
  const auto choice = llm::ModelChoice::of(settings);
  const auto endpoints = llm::Endpoints::from_environment();
  // Looked up once and used twice, to resolve the service and to fill `key`, so both parts of the
  // reply describe the same lookup.
  const auto key = llm::find_model_key(choice.provider, choice.base_url, **secrets);
  const auto service = llm::resolve_model_service(choice, endpoints, key.key);
  Json reply{{"provider", choice.provider == LlmProvider::openai ? "openai" : "anthropic"},
             {"configured", service.has_value()},
             {"route", service ? Json(service->route_name) : Json(nullptr)},
             {"reason", service ? Json(nullptr) : Json(service.error().reason)},
             {"reach", nullptr},
             {"cleartext", service && service->cleartext},
             {"proxyAvailable", !endpoints.proxy_base_url.empty() && !endpoints.proxy_token.empty()},
             {"key", key_json(key)}};
  // Without a usable service the reach is still worked out from the host of the configured
  // address, so the page can show it beside the reason. If the address does not parse either,
  // `reach` keeps the null set above.
  if (service) {
    reply["reach"] = net::reach_name(service->reach);
  } else if (const auto url = net::parse_endpoint_url(choice.base_url)) {
    reply["reach"] = net::reach_name(net::reach_of_host(url->host));
  }
  return reply;
}

// The `baseUrl` argument lets the page list the models of an address that is not saved yet.
Result<Json> models(const Args& args, const LlmContext& context) {
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  const auto settings = context.settings.get();
  const auto base_url = args.optional<std::string>("baseUrl").value_or(settings.llm_base_url);
  if (base_url.empty()) return refusal("not_configured", "no language-model server configured");
  // Must come before the key lookup and the request: an address refused under `local_only` then
  // gets neither a connection nor a key.
  if (const auto admitted = net::admit_endpoint(base_url, settings.local_only); !admitted) {
    return refusal(std::string(net::refusal_code(admitted.error())), "the server's address is refused");
  }
  // The lookup uses the openai provider even when the settings name the other one. Finding no key
  // does not stop the listing; the empty optional is passed on.
  const auto key = llm::find_model_key(LlmProvider::openai, base_url, **secrets).key;
  const auto listed = llm::list_models(base_url, key);
  if (!listed) return refusal(listed.error().reason, listed.error().message);
  return Json{{"ok", true}, {"models", *listed}};
}

// Takes no arguments, so it tries the saved settings only. Finding no service and a failed trial
// both end as an `ok` false reply, each with its own reason.
Result<Json> test(const Args&, const LlmContext& context) {
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  const auto settings = context.settings.get();
  const auto service = llm::find_model_service(llm::ModelChoice::of(settings), **secrets,
                                               llm::Endpoints::from_environment());
  if (!service) return refusal(service.error().reason, service.error().detail);
  const auto times = llm::try_service(*service, settings.cleanup_model);
  if (!times) return refusal(times.error().reason, times.error().message);
  return Json{{"ok", true},
              {"model", times->model},
              {"firstTokenMs", times->first_token.count()},
              {"totalMs", times->total.count()}};
}

// Stores a key for the target. Everything that can be checked without the secret store is checked
// first, so a refused key or address leaves the stored one as it was.
Result<Json> set_llm_key(const Args& args, const LlmContext& context) {
  const auto target = key_target(args, context);
  if (!target) return std::unexpected(target.error());
  // Leaves before the trimming below: the key is passed on exactly as received.
  if (target->provider == LlmProvider::anthropic) {
    return set_anthropic_key(args.get<std::string>("key"), context.secrets);
  }
  // A key made only of blanks becomes empty here and is refused, so it cannot overwrite a working
  // one.
  const auto key = llm::trim(args.get<std::string>("key"));
  if (key.empty()) return fail(Refusal::llm_key_empty, "Clé vide");
  // The account name is derived from provider and base URL. `clear_llm_key` derives it the same
  // way, so a key is removed only when both commands resolve to the same target.
  const auto account = llm::key_account(target->provider, target->base_url);
  if (!account) {
    return fail(Refusal::llm_address_invalid, "Adresse du service invalide : la clé n'est pas enregistrée");
  }
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto stored = (*secrets)->store(llm::kKeyService, *account, key); !stored) {
    return fail(ErrorKind::keyring, stored.error());
  }
  return Json(nullptr);
}

Result<Json> clear_llm_key(const Args& args, const LlmContext& context) {
  const auto target = key_target(args, context);
  if (!target) return std::unexpected(target.error());
  const auto account = llm::key_account(target->provider, target->base_url);
  // No account can be formed from this address, so there is no entry to remove and the command
  // succeeds.
  if (!account) return Json(nullptr);
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto removed = (*secrets)->remove(llm::kKeyService, *account); !removed) {
    return fail(ErrorKind::keyring, removed.error());
  }
  return Json(nullptr);
}

// Uses the same lookup as `llm_status`, environment included, so a key can still be reported as
// configured after `llm_clear_key` has removed the stored one.
Result<Json> llm_key_status(const Args& args, const LlmContext& context) {
  const auto target = key_target(args, context);
  if (!target) return std::unexpected(target.error());
  const auto secrets = secret_store(context.secrets);
  if (!secrets) return std::unexpected(secrets.error());
  return key_json(llm::find_model_key(target->provider, target->base_url, **secrets));
}

}  // namespace

// The context holds references, so the settings and the secret store slot must outlive the router
// that keeps these handlers.
void register_llm_commands(CommandRouter& router, LlmContext context) {
  router.add("llm_status", {}, with(context, status));
  router.add("llm_models", {arg::optional_text("baseUrl")}, with(context, models));
  router.add("llm_test", {}, with(context, test));
  const std::vector<ArgSpec> target{arg::optional_text("provider"), arg::optional_text("baseUrl")};
  router.add("llm_set_key", {arg::text("key"), target[0], target[1]}, with(context, set_llm_key));
  router.add("llm_clear_key", target, with(context, clear_llm_key));
  router.add("llm_key_status", target, with(context, llm_key_status));
}

}  // namespace ulo::app
