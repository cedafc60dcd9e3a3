#include "commands/llm.hpp"

#include "commands/cleanup.hpp"
#include "commands/secret_store_access.hpp"
#include "services/model_check.hpp"
#include "services/model_service.hpp"
#include "startup/app_state.hpp"
#include "ulo/llm/unicode_text.hpp"

namespace ulo::app {
namespace {

Json reach_name(net::Reach reach) {
  switch (reach) {
    case net::Reach::loopback: return "loopback";
    case net::Reach::private_network: return "private_network";
    case net::Reach::internet: return "internet";
  }
  return nullptr;
}

Json refusal(std::string reason, std::string message) {
  return Json{{"ok", false}, {"reason", std::move(reason)}, {"message", std::move(message)}};
}

// The provider and base URL a key command is about: the arguments, else the settings.
struct KeyTarget {
  LlmProvider provider;
  std::string base_url;
};

Result<KeyTarget> key_target(const Args& args, AppState& state) {
  const auto settings = state.settings.get();
  KeyTarget target{settings.llm_provider, args.optional<std::string>("baseUrl").value_or(settings.llm_base_url)};
  if (const auto provider = args.optional<std::string>("provider")) {
    if (*provider == "anthropic") {
      target.provider = LlmProvider::anthropic;
    } else if (*provider == "openai") {
      target.provider = LlmProvider::openai;
    } else {
      return fail(ErrorKind::settings, "Fournisseur inconnu : " + *provider);
    }
  }
  return target;
}

Json key_json(const llm::FoundKey& found) {
  return {{"configured", found.key.has_value()},
          {"fromKeychain", found.from_store},
          {"fromEnvironment", found.from_environment}};
}

Result<Json> status(const Args&, AppState& state) {
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  const auto settings = state.settings.get();
  const auto choice = llm::ModelChoice::of(settings);
  const auto endpoints = llm::Endpoints::from_environment();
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
  if (service) {
    reply["reach"] = reach_name(service->reach);
  } else if (const auto url = net::parse_endpoint_url(choice.base_url)) {
    reply["reach"] = reach_name(net::reach_of_host(url->host));
  }
  return reply;
}

Result<Json> models(const Args& args, AppState& state) {
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  const auto settings = state.settings.get();
  const auto base_url = args.optional<std::string>("baseUrl").value_or(settings.llm_base_url);
  if (base_url.empty()) return refusal("not_configured", "no language-model server configured");
  if (const auto admitted = net::admit_endpoint(base_url, settings.local_only); !admitted) {
    return refusal(std::string(net::refusal_code(admitted.error())), "the server's address is refused");
  }
  const auto key = llm::find_model_key(LlmProvider::openai, base_url, **secrets).key;
  const auto listed = llm::list_models(base_url, key);
  if (!listed) return refusal(listed.error().reason, listed.error().message);
  return Json{{"ok", true}, {"models", *listed}};
}

Result<Json> test(const Args&, AppState& state) {
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  const auto settings = state.settings.get();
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

Result<Json> set_key(const Args& args, AppState& state) {
  const auto target = key_target(args, state);
  if (!target) return std::unexpected(target.error());
  if (target->provider == LlmProvider::anthropic) return set_anthropic_key(args.get<std::string>("key"), state);
  const auto key = llm::trim(args.get<std::string>("key"));
  if (key.empty()) return fail(ErrorKind::settings, "Clé vide");
  const auto account = llm::key_account(target->provider, target->base_url);
  if (!account) return fail(ErrorKind::settings, "Adresse du service invalide : la clé n'est pas enregistrée");
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto stored = (*secrets)->store(llm::kKeyService, *account, key); !stored) {
    return fail(ErrorKind::keyring, stored.error());
  }
  return Json(nullptr);
}

Result<Json> clear_key(const Args& args, AppState& state) {
  const auto target = key_target(args, state);
  if (!target) return std::unexpected(target.error());
  const auto account = llm::key_account(target->provider, target->base_url);
  if (!account) return Json(nullptr);
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  if (auto removed = (*secrets)->remove(llm::kKeyService, *account); !removed) {
    return fail(ErrorKind::keyring, removed.error());
  }
  return Json(nullptr);
}

Result<Json> key_status(const Args& args, AppState& state) {
  const auto target = key_target(args, state);
  if (!target) return std::unexpected(target.error());
  const auto secrets = secret_store(state);
  if (!secrets) return std::unexpected(secrets.error());
  return key_json(llm::find_model_key(target->provider, target->base_url, **secrets));
}

}  // namespace

void register_llm_commands(CommandRouter& router) {
  router.add("llm_status", {}, status);
  router.add("llm_models", {arg::optional_text("baseUrl")}, models);
  router.add("llm_test", {}, test);
  const std::vector<ArgSpec> target{arg::optional_text("provider"), arg::optional_text("baseUrl")};
  router.add("llm_set_key", {arg::text("key"), target[0], target[1]}, set_key);
  router.add("llm_clear_key", target, clear_key);
  router.add("llm_key_status", target, key_status);
}

}  // namespace ulo::app
