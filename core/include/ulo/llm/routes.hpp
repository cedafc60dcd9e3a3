#pragma once
// Where requests to the language model go. With a provider key they go to the
// provider's Messages API; without one, to the maker's proxy. Hosts and the
// proxy token are deployment values read from the environment, never built in.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulo::llm {

struct Endpoints {
  std::string provider_base_url = "https://api.anthropic.com";
  std::string proxy_base_url;  // empty when no proxy is configured
  std::string proxy_token;

  // ULO_ANTHROPIC_BASE_URL, ULO_CLEANUP_PROXY_URL, ULO_CLEANUP_PROXY_TOKEN.
  static Endpoints from_environment();
};

using Header = std::pair<std::string, std::string>;

struct HttpRoute {
  std::string url;
  std::vector<Header> headers;  // an empty value is sent as an empty header
};

// The streamed Messages request: the provider with `key`, else the proxy.
// Fails when the proxy route is needed but not configured.
std::expected<HttpRoute, std::string> message_route(const Endpoints& endpoints, const std::optional<std::string>& key);

// The connection-opening request: same host and path, but the key itself is
// never sent (empty "x-api-key"), and the proxy is told it is a warm-up.
std::expected<HttpRoute, std::string> warm_up_route(const Endpoints& endpoints, bool has_key);

// Chat Completions at an OpenAI-compatible base URL (`/v1` included): the
// key as a bearer token, only when there is one.
HttpRoute chat_completions_route(std::string_view base_url, const std::optional<std::string>& key);

// The server's model list (GET), same authorisation.
HttpRoute models_route(std::string_view base_url, const std::optional<std::string>& key);

}  // namespace ulo::llm
