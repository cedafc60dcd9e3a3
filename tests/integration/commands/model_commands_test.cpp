/*
 * Drives the model commands through the full command table, on the application state of a fixture.
 * SetUp puts a speed cache in place before any command runs, tests place copies of one tiny model
 * under the file names of the variants they need, and the assertions compare the commands' answers
 * with the loaded engine, the settings and the disk. An answer has two layers, the router's and
 * the handler's; call() removes the first, so a test sees only what the handler returned.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.hpp"
#include "startup/command_wiring.hpp"
#include "ulo/atomic_file.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The catalogue commands on real files, with this machine's speed already in
// the cache (so nothing is measured) and the tiny model standing in for
// downloaded variants.
class ModelCommands : public testing::Test {
 protected:
  void SetUp() override {
    // The cache carries the cpu, threads and backend read at run time, so its figures belong to
    // whichever machine runs the tests.
    const auto machine = this_machine();
    const json cache{
        {"machine", {{"cpu", machine.cpu}, {"threads", machine.threads}, {"backend", machine.backend}}},
        {"estimatesMs",
         {{"base", 700}, {"small", 1400}, {"medium", 6000}, {"large-v3-turbo-q5", 16400}, {"large-v3-turbo", 21000}}}};
    // A failed write is fatal here, and a fatal failure in SetUp skips the test body.
    ASSERT_TRUE(write_file_atomically(state().paths.cache_dir / "model-speed.json", cache.dump()));
  }
  // Runs before the members are destroyed, so a warm-up still going on ends while the state
  // exists. The pointer is null in tests that load no model.
  void TearDown() override {
    if (const auto engine = state().recogniser.get()) engine->wait_for_warm_up();
  }

  AppState& state() { return fixture_.state(); }
  // The outer value() takes for granted that the command exists and its arguments have the right
  // form; an error in the returned Result is therefore the handler's own.
  Result<Json> call(std::string_view name, const json& args = json::object()) {
    return router_.invoke(name, args).value();
  }
  // Every variant gets the same contents, so only the file name tells them apart. copy_file throws
  // if the target exists: install a name once per test.
  fs::path install(std::string_view file_name) {
    const auto path = state().paths.models_dir() / file_name;
    fs::create_directories(path.parent_path());
    fs::copy_file(test::tiny_model(), path);
    return path;
  }
  // Asks for the catalogue again at each call, so a test sees the effect of its last command. The
  // trip through text turns the item into a json, which compares objects whatever the order of
  // their keys; an unknown id gives null.
  json entry(std::string_view id) {
    const auto catalogue = call("model_catalogue").value();
    for (const auto& item : catalogue) {
      if (item["id"] == id) return json::parse(item.dump());
    }
    return nullptr;
  }

  testing_support::AppFixture fixture_;
  // Declared after fixture_ because it is built from that state, and so destroyed before it.
  CommandRouter router_ = build_command_table(fixture_.state());
};

TEST_F(ModelCommands, TheCatalogueShowsEveryVariantWithItsSpeedHereAndTheRecommendation) {
  const auto listed = call("model_catalogue").value();
  ASSERT_EQ(listed.size(), 5u);
  // The estimate of 1400 is the figure SetUp cached for small. The variant counts as selected
  // without being downloaded or chosen.
  EXPECT_EQ(json::parse(listed[1].dump()), (json{{"id", "small"},
                                                 {"fileName", "ggml-small-q5_1.bin"},
                                                 {"bytes", 190'085'487},
                                                 {"downloaded", false},
                                                 {"selected", true},
                                                 {"recommended", true},
                                                 {"estimatedMs", 1400},
                                                 {"accuracy", "good"}}));
  EXPECT_EQ(entry("large-v3-turbo-q5")["recommended"], false);
  // Nothing chosen: the recommendation is what the status and a download are about.
  EXPECT_EQ(call("model_status").value()["variant"], "small");
}

TEST_F(ModelCommands, SelectingLoadsADownloadedVariantAndRemembersTheChoice) {
  // Nothing is installed yet, so a known variant is refused for its absent file alone.
  const auto missing = call("select_model", {{"id", "medium"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().detail(), "model `medium` is not downloaded");

  const auto base = install("ggml-base-q5_1.bin");
  const auto status = call("select_model", {{"id", "base"}});
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(*status, (Json{{"status", "ready"}, {"variant", "base"}, {"path", base.string()}}));
  ASSERT_TRUE(state().recogniser.get());
  EXPECT_EQ(state().recogniser.get()->model_path(), base);
  // The choice must show in the running engine, in the settings in memory and in the store file,
  // or it would be lost at the next start.
  EXPECT_EQ(state().settings.get().selected_model, "base");
  EXPECT_EQ(json::parse(read_file(fixture_.store_file()).value())["settings"]["selectedModel"], "base");
  EXPECT_EQ(entry("base")["selected"], true);
  // small was selected by default; an explicit choice takes that mark away from it.
  EXPECT_EQ(entry("small")["selected"], false);
}

TEST_F(ModelCommands, DeletingRemovesAVariantButNotTheOneInUse) {
  install("ggml-base-q5_1.bin");
  const auto medium = install("ggml-medium-q5_0.bin");
  ASSERT_TRUE(call("select_model", {{"id", "base"}}));

  // base is on disk and loaded, so being in use is the one ground left for a refusal.
  const auto refused = call("delete_model", {{"id", "base"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::settings);
  EXPECT_EQ(refused.error().refusal(), Refusal::model_in_use);
  // The refusal must come before the file is touched.
  EXPECT_EQ(entry("base")["downloaded"], true);

  ASSERT_TRUE(call("delete_model", {{"id", "medium"}}));
  EXPECT_FALSE(fs::exists(medium));
  EXPECT_EQ(entry("medium")["downloaded"], false);
}

// The recommendation (small) names a file not on disk while base recognises:
// the page shows base, the model in use.
TEST_F(ModelCommands, ThePageShowsTheLoadedModelWhenTheRecommendationMoved) {
  const auto base = install("ggml-base-q5_1.bin");
  // The engine is put in place directly, not through select_model, so no choice is stored and only
  // the loaded model can point to base.
  auto engine = WhisperEngine::load(base);
  ASSERT_TRUE(engine) << engine.error().message();
  state().recogniser.replace(std::move(*engine));

  EXPECT_EQ(entry("small")["recommended"], true);
  EXPECT_EQ(entry("small")["selected"], false);
  EXPECT_EQ(entry("base")["selected"], true);
  EXPECT_EQ(call("model_status").value(), (Json{{"status", "ready"}, {"variant", "base"}, {"path", base.string()}}));
}

TEST_F(ModelCommands, UnknownVariantsAreRefused) {
  for (const char* command : {"select_model", "delete_model", "download_model_variant"}) {
    const auto result = call(command, {{"id", "large-v9"}});
    ASSERT_FALSE(result) << command;
    EXPECT_EQ(result.error().detail(), "unknown model variant `large-v9`") << command;
  }
}

}  // namespace
}  // namespace ulo::app
