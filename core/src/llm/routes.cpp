/*
 * Builds the address and headers of each model request; nothing is sent from here. Endpoints come
 * from the environment, and the presence of a key then chooses between the provider and the proxy,
 * each with its own path and authentication header. Routes for chat-completions servers take their
 * base address directly and carry a bearer token only if there is a key. Building a proxy route
 * can fail for lack of configuration, so the functions that may need one return an expected value.
 */
#include "ulo/llm/routes.hpp"

#include <cstdlib>

namespace ulo::llm {
namespace {

constexpr std::string_view kProviderPath = "/v1/messages";
constexpr std::string_view kProxyPath = "/functions/v1/aurelo-cleanup";
constexpr std::string_view kApiVersion = "2023-06-01";
constexpr std::string_view kChatPath = "/chat/completions";
constexpr std::string_view kModelsPath = "/models";

std::string environment_value(const char* name) {
  // getenv returns null for an unset variable, and building a string from null is undefined; unset
  // and empty both come out as an empty string.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string join_url(std::string_view base, std::string_view path) {
  while (base.ends_with('/')) base.remove_suffix(1);
  // The base has lost all its trailing slashes by now and each path starts with one, so
  // "host/api//" and "/models" give "host/api/models".
  return std::string(base) + std::string(path);
}

void add_stream_headers(HttpRoute& route) {
  route.headers.emplace_back("content-type", "application/json");
  route.headers.emplace_back("accept", "text/event-stream");
}

HttpRoute provider_route(const Endpoints& endpoints, std::string key) {
  HttpRoute route{join_url(endpoints.provider_base_url, kProviderPath), {}};
  route.headers.emplace_back("x-api-key", std::move(key));
  route.headers.emplace_back("anthropic-version", std::string(kApiVersion));
  add_stream_headers(route);
  return route;
}

std::expected<HttpRoute, std::string> proxy_route(const Endpoints& endpoints) {
  // Both values are required: an address without a token is treated like no proxy at all.
  if (endpoints.proxy_base_url.empty() || endpoints.proxy_token.empty()) {
    return std::unexpected("no cleanup proxy configured (ULO_CLEANUP_PROXY_URL, ULO_CLEANUP_PROXY_TOKEN)");
  }
  HttpRoute route{join_url(endpoints.proxy_base_url, kProxyPath), {}};
  route.headers.emplace_back("x-aurelo-token", endpoints.proxy_token);
  add_stream_headers(route);
  return route;
}

HttpRoute bearer_route(std::string url, const std::optional<std::string>& key) {
  HttpRoute route{std::move(url), {}};
  // Without a key the header is left out altogether rather than sent empty, which suits servers
  // that need no authentication.
  if (key) route.headers.emplace_back("authorization", "Bearer " + *key);
  return route;
}

}  // namespace

Endpoints Endpoints::from_environment() {
  Endpoints endpoints;
  // An empty variable counts as unset, so the default provider address is kept instead of being
  // wiped.
  if (auto provider = environment_value("ULO_ANTHROPIC_BASE_URL"); !provider.empty()) {
    endpoints.provider_base_url = std::move(provider);
  }
  endpoints.proxy_base_url = environment_value("ULO_CLEANUP_PROXY_URL");
  endpoints.proxy_token = environment_value("ULO_CLEANUP_PROXY_TOKEN");
  return endpoints;
}

std::expected<HttpRoute, std::string> message_route(const Endpoints& endpoints,
                                                    const std::optional<std::string>& key) {
  // Only the presence of the key is tested, so an empty string still selects the provider.
  if (key) return provider_route(endpoints, *key);
  return proxy_route(endpoints);
}

std::expected<HttpRoute, std::string> warm_up_route(const Endpoints& endpoints, bool has_key) {
  // The key header goes out empty: opening the connection ahead of time does not need the real
  // key.
  if (has_key) return provider_route(endpoints, std::string());
  auto route = proxy_route(endpoints);
  // The marker header distinguishes a warm-up from a real request to the same address. A failed
  // proxy route has no headers to extend, so its error is passed on as it is.
  if (route) route->headers.emplace_back("x-aurelo-warm", "1");
  return route;
}

// The path is added straight after the base, so a version segment such as "/v1" has to be part of
// base_url.
HttpRoute chat_completions_route(std::string_view base_url, const std::optional<std::string>& key) {
  auto route = bearer_route(join_url(base_url, kChatPath), key);
  add_stream_headers(route);
  return route;
}

HttpRoute models_route(std::string_view base_url, const std::optional<std::string>& key) {
  auto route = bearer_route(join_url(base_url, kModelsPath), key);
  // The model list is asked for as one JSON document, so the event-stream headers are not added
  // here.
  route.headers.emplace_back("accept", "application/json");
  return route;
}

}  // namespace ulo::llm
