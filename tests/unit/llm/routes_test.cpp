#include "ulo/llm/routes.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ulo::llm {
namespace {

const Endpoints kEndpoints{"https://provider.test/", "https://backend.test", "0123456789abcdef0123456789abcdef0123456789abcdef"};

struct RouteCase {
  std::string name;
  std::expected<HttpRoute, std::string> route;
  std::string url;
  std::vector<Header> headers;
};

class RouteTest : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteTest, PathAndHeaders) {
  const auto& param = GetParam();
  ASSERT_TRUE(param.route) << param.route.error();
  EXPECT_EQ(param.route->url, param.url);
  EXPECT_EQ(param.route->headers, param.headers);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, RouteTest,
    testing::Values(
        RouteCase{"provider_with_key",
                  message_route(kEndpoints, "sk-ant-key"),
                  "https://provider.test/v1/messages",
                  {{"x-api-key", "sk-ant-key"},
                   {"anthropic-version", "2023-06-01"},
                   {"content-type", "application/json"},
                   {"accept", "text/event-stream"}}},
        RouteCase{"proxy_without_key",
                  message_route(kEndpoints, std::nullopt),
                  "https://backend.test/functions/v1/aurelo-cleanup",
                  {{"x-aurelo-token", kEndpoints.proxy_token},
                   {"content-type", "application/json"},
                   {"accept", "text/event-stream"}}},
        RouteCase{"warm_up_provider_sends_no_key",
                  warm_up_route(kEndpoints, true),
                  "https://provider.test/v1/messages",
                  {{"x-api-key", ""},
                   {"anthropic-version", "2023-06-01"},
                   {"content-type", "application/json"},
                   {"accept", "text/event-stream"}}},
        RouteCase{"warm_up_proxy_is_marked",
                  warm_up_route(kEndpoints, false),
                  "https://backend.test/functions/v1/aurelo-cleanup",
                  {{"x-aurelo-token", kEndpoints.proxy_token},
                   {"content-type", "application/json"},
                   {"accept", "text/event-stream"},
                   {"x-aurelo-warm", "1"}}}),
    [](const auto& info) { return info.param.name; });

TEST(RoutesTest, ProxyNeedsBothUrlAndToken) {
  EXPECT_FALSE(message_route({"https://provider.test", "https://backend.test", ""}, std::nullopt));
  EXPECT_FALSE(warm_up_route({"https://provider.test", "", "token"}, false));
}

TEST(RoutesTest, EnvironmentOverridesOnlyWhatIsSet) {
  ::unsetenv("ULO_ANTHROPIC_BASE_URL");
  ::setenv("ULO_CLEANUP_PROXY_URL", "http://127.0.0.1:9", 1);
  ::setenv("ULO_CLEANUP_PROXY_TOKEN", "secret", 1);
  const auto endpoints = Endpoints::from_environment();
  EXPECT_EQ(endpoints.provider_base_url, "https://api.anthropic.com");
  EXPECT_EQ(endpoints.proxy_base_url, "http://127.0.0.1:9");
  EXPECT_EQ(endpoints.proxy_token, "secret");
  ::unsetenv("ULO_CLEANUP_PROXY_URL");
  ::unsetenv("ULO_CLEANUP_PROXY_TOKEN");
}

}  // namespace
}  // namespace ulo::llm
