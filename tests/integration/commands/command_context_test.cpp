// A command group runs on the services of its context alone: no application
// state, real SQLite and a real store file.

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "commands/history.hpp"
#include "event_recorder.hpp"
#include "events/event_bus.hpp"
#include "settings/settings_store.hpp"
#include "state/settings_slot.hpp"
#include "store/kv_store.hpp"
#include "temp_dir.hpp"
#include "ulo/db/history.hpp"

namespace ulo::app {
namespace {

using nlohmann::json;

class HistoryGroupAlone : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  std::mutex history_mutex;
  db::Connection connection = db::open_history_db(dir.path() / "history.db").value();
  SettingsSlot settings;
  KvStoreService stores{dir.path()};
  EventBus events;
  testing_support::EventRecorder recorded{events};
  CommandRouter router;

  void SetUp() override {
    register_history_commands(router, {{history_mutex, connection}, {settings, stores, events}});
  }
  Json call(std::string_view name, const json& args) {
    auto outcome = router.invoke(name, args);
    EXPECT_TRUE(outcome && *outcome) << name;
    return outcome && *outcome ? **outcome : Json();
  }
};

// The correction's new term reaches the record, the file and the pages
// through the services handed over, and only the group's commands exist.
TEST_F(HistoryGroupAlone, ACorrectionLearnsThroughItsOwnServices) {
  const auto entry = call("history_record", {{"text", "Bonjour Marcel"}});
  const auto updated = call("history_update", {{"id", entry["id"]}, {"text", "Bonjour Marcel Kubernetes"}});
  EXPECT_EQ(updated["learnedTerms"], Json::array({"Kubernetes"}));
  EXPECT_EQ(call("history_count", json::object()), 1);

  EXPECT_EQ(settings.get().custom_vocabulary, std::vector<std::string>{"Kubernetes"});
  const auto stored = json::parse(std::ifstream(dir.path() / settings_store_name));
  EXPECT_EQ(stored["settings"]["customVocabulary"], json::array({"Kubernetes"}));
  const auto announced = recorded.payloads("settings:updated");
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0]["customVocabulary"], Json::array({"Kubernetes"}));

  EXPECT_FALSE(router.invoke("get_settings", json::object()).has_value());
}

}  // namespace
}  // namespace ulo::app
