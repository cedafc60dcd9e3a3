#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "privacy/privacy_drain.hpp"
#include "startup/command_wiring.hpp"
#include "ulo/privacy/audio_bytes.hpp"
#include "ulo/privacy/text_bytes.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;
using testing_support::AppFixture;

class PrivacyDrain : public ::testing::Test {
 protected:
  // The pending counter is process-wide: start every test from zero.
  void SetUp() override { TearDown(); }
  void TearDown() override {
    privacy::take_pending_text_bytes();
    privacy::take_pending_audio_bytes();
  }

  Result<Json> privacy_stats() {
    auto outcome = router.invoke("privacy_stats", json::object());
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(Result<Json>(Json()));
  }

  void write_store(const std::string& text) { std::ofstream(fixture.store_file()) << text; }

  json stored() { return json::parse(std::ifstream(fixture.store_file())); }

  AppFixture fixture;
  CommandRouter router = build_command_table(fixture.state());
};

TEST_F(PrivacyDrain, AddsPendingBytesOnceAndWritesOnlyWhenThereAreSome) {
  EXPECT_EQ(privacy_stats(), Json({{"lifetimeTextBytes", 0}, {"audioBytes", 0}}));
  EXPECT_FALSE(std::filesystem::exists(fixture.store_file()));
  privacy::add_text_bytes(1234);
  EXPECT_EQ(privacy_stats(), Json({{"lifetimeTextBytes", 1234}, {"audioBytes", 0}}));
  EXPECT_EQ(privacy_stats(), Json({{"lifetimeTextBytes", 1234}, {"audioBytes", 0}}));
  EXPECT_EQ(stored()["privacyTextBytesLifetime"], 1234);
}

// Audio is counted apart from text: only a recognition server receives it.
TEST_F(PrivacyDrain, CountsAudioSentToARecognitionServerApart) {
  privacy::add_text_bytes(10);
  privacy::add_audio_bytes(64'044);
  EXPECT_EQ(privacy_stats(), Json({{"lifetimeTextBytes", 10}, {"audioBytes", 64'044}}));
  privacy::add_audio_bytes(6);
  EXPECT_EQ(privacy_stats(), Json({{"lifetimeTextBytes", 10}, {"audioBytes", 64'050}}));
  EXPECT_EQ(stored()["privacyAudioBytesLifetime"], 64'050);
}

TEST_F(PrivacyDrain, StoredTotalsThatAreNotCountsReadAsZero) {
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"500", 500}, {"-3", 0}, {"2.5", 0}, {"\"500\"", 0}, {"null", 0}, {"18446744073709551615", UINT64_MAX},
  };
  for (const auto& [value, expected] : cases) {
    AppFixture fresh;  // the store service keeps one copy per file
    std::ofstream(fresh.store_file()) << R"({"privacyTextBytesLifetime":)" << value << "}";
    privacy::add_text_bytes(10);
    auto total = drain_privacy_bytes(fresh.state().stores);
    ASSERT_TRUE(total.has_value());
    EXPECT_EQ(*total, expected == UINT64_MAX ? UINT64_MAX : expected + 10) << value;  // saturates
  }
}

TEST_F(PrivacyDrain, UnreadableStoreKeepsThePendingBytes) {
  write_store("{ pas du json");
  privacy::add_text_bytes(42);
  const auto failed = drain_privacy_bytes(fixture.state().stores);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code(), "settings");
  EXPECT_TRUE(failed.error().message().starts_with("settings error: could not open settings store: "));
  EXPECT_EQ(privacy::pending_text_bytes(), 42u);
  write_store("{}");
  EXPECT_EQ(drain_privacy_bytes(fixture.state().stores), 42u);
}

TEST_F(PrivacyDrain, FailedSaveKeepsTheTotalForTheNextSave) {
  ASSERT_EQ(drain_privacy_bytes(fixture.state().stores), 0u);  // the store is now open
  std::filesystem::create_directories(fixture.store_file() / "in-the-way");
  privacy::add_text_bytes(100);
  const auto failed = drain_privacy_bytes(fixture.state().stores);
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().message().starts_with("settings error: could not save privacy stats: "));
  std::filesystem::remove_all(fixture.store_file());
  privacy::add_text_bytes(5);
  EXPECT_EQ(drain_privacy_bytes(fixture.state().stores), 105u);
  EXPECT_EQ(stored()["privacyTextBytesLifetime"], 105);
}

TEST_F(PrivacyDrain, OverlappingDrainsNeverLoseOrDoubleCountBytes) {
  constexpr int threads = 4;
  constexpr int rounds = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([this] {
      for (int i = 0; i < rounds; ++i) {
        privacy::add_text_bytes(3);
        EXPECT_TRUE(drain_privacy_bytes(fixture.state().stores).has_value());
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(drain_privacy_bytes(fixture.state().stores), std::uint64_t{threads * rounds * 3});
  EXPECT_EQ(stored()["privacyTextBytesLifetime"], threads * rounds * 3);
}

}  // namespace
}  // namespace ulo::app
