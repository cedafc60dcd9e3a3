/*
 * Checks which model file ends up in the recogniser slot when the models directory holds none,
 * several or unusable ones, and which window opens first as a result. Each case has its own
 * temporary directory and an empty slot; it puts its files in place, hydrates, then compares the
 * path of the loaded model.
 */
#include <gtest/gtest.h>

#include "services/whisper_hydration.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;

class WhisperHydration : public testing::Test {
 protected:
  // Each variant is the same tiny model under its catalogue file name, so the path tells which one
  // was chosen. copy_file fails on an existing target, so a variant can be installed once per
  // test.
  fs::path install(const asr::ModelVariant& variant) {
    fs::create_directories(models_.path());
    const auto path = models_ / variant.file_name;
    fs::copy_file(test::tiny_model(), path);
    return path;
  }

  // Hydrates, waits for the warm-up it started, and returns the loaded model's path.
  std::optional<fs::path> hydrate(std::string_view chosen = {}) {
    hydrate_recogniser(models_.path(), slot_, chosen);
    const auto engine = slot_.get();
    if (!engine) return std::nullopt;
    engine->wait_for_warm_up();
    return engine->model_path();
  }

  test::TempDir models_{"models"};
  RecogniserSlot slot_;
};

TEST_F(WhisperHydration, NoModelLeavesTheSlotEmptyAndShowsOnboardingUnlessAServerRecognises) {
  EXPECT_EQ(hydrate(), std::nullopt);
  EXPECT_EQ(first_window(slot_, Recognizer::local), "onboarding");
  EXPECT_EQ(first_window(slot_, Recognizer::server), "settings");
}

TEST_F(WhisperHydration, PrefersTheFullModelOverTheQuantisedOne) {
  install(asr::kQuantisedModel);
  const auto full = install(asr::kFullModel);
  EXPECT_EQ(hydrate(), full);
  EXPECT_EQ(first_window(slot_, Recognizer::local), "settings");
}

TEST_F(WhisperHydration, IgnoresAMillionByteFileAndLoadsTheQuantisedOne) {
  // The size limit is exclusive: this file of 1,000,000 bytes is passed over, while the next
  // test's file, one byte larger, is tried and fails to load.
  test::write_junk(models_ / asr::kFullModel.file_name, 1'000'000);
  const auto quantised = install(asr::kQuantisedModel);
  EXPECT_EQ(hydrate(), quantised);
  EXPECT_EQ(first_window(slot_, Recognizer::local), "settings");
}

TEST_F(WhisperHydration, AnUnloadableModelIsSetAsideAndTheNextOneLoads) {
  test::write_junk(models_ / asr::kFullModel.file_name, 1'000'001);
  const auto quantised = install(asr::kQuantisedModel);
  EXPECT_EQ(hydrate(), quantised);
  EXPECT_FALSE(fs::exists(models_ / asr::kFullModel.file_name));
  EXPECT_TRUE(fs::exists(models_ / "ggml-large-v3-turbo.bad"));
}

TEST_F(WhisperHydration, OnlyUnloadableFilesLeaveTheSlotEmpty) {
  test::write_junk(models_ / asr::kQuantisedModel.file_name, 1'000'001);
  EXPECT_EQ(hydrate(), std::nullopt);
  EXPECT_EQ(first_window(slot_, Recognizer::local), "onboarding");
  // The file is renamed, not deleted: its extension becomes "bad".
  EXPECT_TRUE(fs::exists(models_ / "ggml-large-v3-turbo-q5_0.bad"));
}

TEST_F(WhisperHydration, TheChosenVariantLoadsElseTheMostAccuratePresent) {
  const auto base = install(asr::kBaseModel);
  const auto small = install(asr::kSmallModel);
  EXPECT_EQ(hydrate("base"), base);
  // A fresh slot, so the model found in it can come from this call alone.
  RecogniserSlot other;
  hydrate_recogniser(models_.path(), other, "medium");
  ASSERT_TRUE(other.get());
  other.get()->wait_for_warm_up();
  EXPECT_EQ(other.get()->model_path(), small) << "medium is not on disk";
}

}  // namespace
}  // namespace ulo::app
