/*
 * Decides which language-model server a request goes to, and refuses when the settings do not
 * allow one. The provider setting picks between a messages service, reached directly with a key or
 * through a proxy without one, and a chat-completions server at an address the user gave. In both
 * cases the address must pass the endpoint check under the local-only setting before any route is
 * built. The result bundles the routes with what the check learned about reach and encryption. A
 * refusal carries a short code and a detail text.
 */
#include "ulo/llm/model_service.hpp"

#include <fmt/format.h>

namespace ulo::llm {
namespace {

// The trailing space separates the prefix from the server origin that key_account appends.
constexpr std::string_view kOpenAiKeyAccountPrefix = "llm-api-key ";

std::unexpected<ServiceRefusal> refuse(std::string reason, std::string detail) {
  return std::unexpected(ServiceRefusal{std::move(reason), std::move(detail)});
}

std::unexpected<ServiceRefusal> refuse(net::EndpointRefusal refusal, std::string_view url) {
  return refuse(std::string(net::refusal_code(refusal)), fmt::format("language model at {} refused", url));
}

std::expected<ModelService, ServiceRefusal> messages_service(const ModelChoice& choice, const Endpoints& endpoints,
                                                             const std::optional<std::string>& key) {
  // Strict local mode trusts only a server the user pointed us at.
  if (choice.local_only && choice.base_url.empty()) {
    return refuse("refused_by_privacy", "strict local mode: the provider is not on this machine");
  }
  // A copy, so that the user's address can replace the provider's without changing the caller's
  // endpoints.
  Endpoints chosen = endpoints;
  if (!choice.base_url.empty()) chosen.provider_base_url = choice.base_url;
  // The key alone decides: without one the proxy is used even when the user gave a base URL, since
  // that URL replaces only the provider's address.
  const bool proxied = !key;
  // Tested before the local-only rule, so a missing proxy is reported as "not_configured" even in
  // strict local mode. It also backs the value() calls below.
  if (proxied && (chosen.proxy_base_url.empty() || chosen.proxy_token.empty())) {
    return refuse("not_configured", "no provider key and no cleanup proxy configured");
  }
  if (proxied && choice.local_only) return refuse("refused_by_privacy", "strict local mode: the proxy is remote");
  const auto& url = proxied ? chosen.proxy_base_url : chosen.provider_base_url;
  // Checks the address that will really be used, proxy or provider, after the user's override has
  // been applied.
  const auto admitted = net::admit_endpoint(url, choice.local_only);
  if (!admitted) return refuse(admitted.error(), url);

  ModelService service;
  service.protocol = Protocol::messages;
  service.route_name = proxied ? "proxy" : "provider";
  // value() cannot throw here: with a key the route is always built, and without one both proxy
  // fields were found non-empty above.
  service.answer = message_route(chosen, key).value();
  service.warm_up = warm_up_route(chosen, !proxied).value();
  service.reach = admitted->reach;
  service.cleartext = admitted->cleartext;
  // True only for an address the user set and that is loopback; a proxy or a default endpoint on
  // this machine does not count.
  service.on_this_machine = !proxied && !choice.base_url.empty() && admitted->reach == net::Reach::loopback;
  return service;
}

std::expected<ModelService, ServiceRefusal> chat_service(const ModelChoice& choice,
                                                         const std::optional<std::string>& key) {
  if (choice.base_url.empty()) return refuse("not_configured", "no language-model server configured");
  // The address is checked before the model name, so when both are wrong the user hears about the
  // address first.
  const auto admitted = net::admit_endpoint(choice.base_url, choice.local_only);
  if (!admitted) return refuse(admitted.error(), choice.base_url);
  if (choice.model.empty()) return refuse("model_missing", "no model chosen for the language-model server");

  ModelService service;
  service.protocol = Protocol::chat_completions;
  service.route_name = "openai";
  service.answer = chat_completions_route(choice.base_url, key);
  // A loopback server gets no warm-up route, so warm_up keeps its default there.
  const bool loopback = admitted->reach == net::Reach::loopback;
  // A bodiless POST opens the connection (and its TLS session); the key stays home.
  if (!loopback) service.warm_up = chat_completions_route(choice.base_url, std::nullopt);
  service.model = choice.model;
  service.reach = admitted->reach;
  service.cleartext = admitted->cleartext;
  service.on_this_machine = loopback;
  return service;
}

}  // namespace

// Filled by position, so the four settings must stay in the order in which ModelChoice declares
// its fields.
ModelChoice ModelChoice::of(const VoiceSettings& settings) {
  return {settings.llm_provider, settings.llm_base_url, settings.llm_model, settings.local_only};
}

std::expected<ModelService, ServiceRefusal> resolve_model_service(const ModelChoice& choice,
                                                                  const Endpoints& endpoints,
                                                                  const std::optional<std::string>& key) {
  // Only the openai value leads to the chat service; any other provider falls through to the
  // messages service.
  if (choice.provider == LlmProvider::openai) return chat_service(choice, key);
  return messages_service(choice, endpoints, key);
}

// For a server other than the Anthropic provider, the key is filed under the origin of its
// address, so a key saved for one server is not looked up for another. Two addresses that differ
// only after the origin share one account. An address that cannot be parsed has no account.
std::optional<std::string> key_account(LlmProvider provider, std::string_view base_url) {
  if (provider == LlmProvider::anthropic) return std::string(kAnthropicKeyAccount);
  const auto parsed = net::parse_endpoint_url(base_url);
  if (!parsed) return std::nullopt;
  return std::string(kOpenAiKeyAccountPrefix) + parsed->origin;
}

}  // namespace ulo::llm
