#include <future>

#include <gtest/gtest.h>
#include <httplib.h>

#include "app_fixture.hpp"
#include "bridge/page_bridge.hpp"
#include "startup/command_wiring.hpp"
#include "startup/service_views.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/json_text.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

class PageBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router.add("failing", {}, [](const Args&) -> Result<Json> {
      return fail(ErrorKind::invalid_input, "bad");
    });
    bridge = PageBridge::start(bridge_context(fixture.state()), router, 0).value();
    client = std::make_unique<httplib::Client>("127.0.0.1", bridge->port());
  }

  httplib::Result post(const std::string& path, const std::string& body, httplib::Headers headers) {
    return client->Post(path, headers, body, "application/json");
  }
  httplib::Headers authorised() const { return {{"Authorization", "Bearer " + bridge->token()}}; }

  testing_support::AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
  std::unique_ptr<PageBridge> bridge;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(PageBridgeTest, WritesItsAddressForLocalClientsOnly) {
  const auto file = fixture.state().paths.bridge_file();
  const auto contents = parse_json(read_file(file).value()).value();
  EXPECT_EQ(contents["port"], bridge->port());
  EXPECT_EQ(contents["token"].get<std::string>().size(), 64u);
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  bridge->stop();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PageBridgeTest, AnswersByStatus) {
  struct Case {
    std::string path;
    std::string body;
    bool with_token;
    int status;
    std::string response;
  };
  const std::vector<Case> cases{
      {"/ipc/ping", "{}", true, 200, R"("pong")"},
      {"/ipc/ping", "", true, 200, R"("pong")"},
      {"/ipc/failing", "{}", true, 422, R"({"code":"invalid_input","message":"invalid input: bad"})"},
      {"/ipc/Ping", "{}", true, 400, R"({"code":"shell","message":"unknown command `Ping`"})"},
      {"/ipc/update_settings", "{}", true, 400,
       R"({"code":"shell","message":"command `update_settings`: missing argument `settings`"})"},
      {"/ipc/ping", "{", true, 400, ""},
      {"/ipc/ping", "{}", false, 401, ""},
  };
  for (const auto& c : cases) {
    const auto response = post(c.path, c.body, c.with_token ? authorised() : httplib::Headers{});
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, c.status) << c.path << " " << c.body;
    if (!c.response.empty()) {
      EXPECT_EQ(response->body, c.response);
    }
    EXPECT_FALSE(response->has_header("Access-Control-Allow-Origin"));
  }
}

TEST_F(PageBridgeTest, RefusesWrongTokensForeignHostsAndOrigins) {
  const auto port = std::to_string(bridge->port());
  const std::vector<std::pair<httplib::Headers, int>> cases{
      {{{"Authorization", "Bearer " + std::string(64, '0')}}, 401},
      {{{"Authorization", bridge->token()}}, 401},
      {{{"Authorization", "Bearer " + bridge->token() + "0"}}, 401},
      {{{"Authorization", "Bearer " + bridge->token()}, {"Host", "evil.example:" + port}}, 403},
      {{{"Authorization", "Bearer " + bridge->token()}, {"Host", "127.0.0.1:1"}}, 403},
      {{{"Authorization", "Bearer " + bridge->token()}, {"Origin", "http://evil.example"}}, 403},
      {{{"Authorization", "Bearer " + bridge->token()}, {"Origin", "http://localhost:" + port}}, 200},
  };
  for (const auto& [headers, status] : cases) {
    const auto response = post("/ipc/ping", "{}", headers);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, status);
  }
  const auto page = client->Get("/index.html", {{"Host", "evil.example:" + port}});
  EXPECT_EQ(page->status, 403);
}

TEST_F(PageBridgeTest, ServesPages) {
  for (const auto* page : {"/index.html?window=settings", "/onboarding.html?window=onboarding",
                           "/tray.html?window=tray-panel", "/overlay.html?window=overlay"}) {
    const auto response = client->Get(page);
    ASSERT_TRUE(response) << page;
    EXPECT_EQ(response->status, 200) << page;
    EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8") << page;
    // Never framed by another site (clickjacking).
    EXPECT_EQ(response->get_header_value("X-Frame-Options"), "DENY") << page;
    EXPECT_EQ(response->get_header_value("Content-Security-Policy"), "frame-ancestors 'none'") << page;
    // Every script a page loads is embedded too.
    const auto script = response->body.find("src=\"/assets/");
    ASSERT_NE(script, std::string::npos) << page;
    const auto path = response->body.substr(script + 5, response->body.find('"', script + 5) - script - 5);
    const auto asset = client->Get(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->status, 200) << path;
    EXPECT_EQ(asset->get_header_value("Content-Type"), "text/javascript; charset=utf-8") << path;
  }
  EXPECT_EQ(client->Get("/missing.html")->status, 404);
  EXPECT_EQ(client->Get("/assets/")->status, 404);
}

TEST_F(PageBridgeTest, StreamsEventsToAuthorisedListeners) {
  EXPECT_EQ(client->Get("/ipc/events?token=wrong")->status, 401);

  std::promise<std::string> received;
  std::string buffer;
  bool delivered = false;
  std::thread listener([&] {
    httplib::Client events("127.0.0.1", bridge->port());
    events.Get("/ipc/events?token=" + bridge->token(), [&](const char* data, std::size_t size) {
      buffer.append(data, size);
      if (!delivered && buffer.find("\n\n") != std::string::npos) {
        delivered = true;
        received.set_value(buffer);
        return false;
      }
      return true;
    });
  });
  // The listener subscribes when its request arrives; emit until it has.
  auto future = received.get_future();
  while (future.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    fixture.state().events.emit("recording:state", Json{{"state", "idle"}});
  }
  listener.join();
  EXPECT_EQ(future.get(), "event: recording:state\ndata: {\"state\":\"idle\"}\n\n");
}

TEST_F(PageBridgeTest, StopEndsOpenEventStreams) {
  std::thread listener([&] {
    httplib::Client events("127.0.0.1", bridge->port());
    events.Get("/ipc/events?token=" + bridge->token());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bridge->stop();
  listener.join();
}

}  // namespace
}  // namespace ulo::app
