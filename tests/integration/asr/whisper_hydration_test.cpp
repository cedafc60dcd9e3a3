#include <gtest/gtest.h>

#include "services/whisper_hydration.hpp"
#include "ulo/asr/model_catalogue.hpp"
#include "whisper_test_models.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;

class WhisperHydration : public testing::Test {
 protected:
  fs::path install(const asr::ModelVariant& variant) {
    fs::create_directories(models_.path());
    const auto path = models_ / variant.file_name;
    fs::copy_file(test::tiny_model(), path);
    return path;
  }

  // Hydrates, waits for the warm-up it started, and returns the loaded model's path.
  std::optional<fs::path> hydrate() {
    hydrate_recogniser(models_.path(), slot_);
    const auto engine = slot_.get();
    if (!engine) return std::nullopt;
    engine->wait_for_warm_up();
    return engine->model_path();
  }

  test::TempDir models_{"models"};
  RecogniserSlot slot_;
};

TEST_F(WhisperHydration, NoModelLeavesTheSlotEmptyAndShowsOnboarding) {
  EXPECT_EQ(hydrate(), std::nullopt);
  EXPECT_EQ(first_window(slot_), "onboarding");
}

TEST_F(WhisperHydration, PrefersTheFullModelOverTheQuantisedOne) {
  install(asr::kQuantisedModel);
  const auto full = install(asr::kFullModel);
  EXPECT_EQ(hydrate(), full);
  EXPECT_EQ(first_window(slot_), "settings");
}

TEST_F(WhisperHydration, IgnoresAMillionByteFileAndLoadsTheQuantisedOne) {
  test::write_junk(models_ / asr::kFullModel.file_name, 1'000'000);
  const auto quantised = install(asr::kQuantisedModel);
  EXPECT_EQ(hydrate(), quantised);
  EXPECT_EQ(first_window(slot_), "settings");
}

TEST_F(WhisperHydration, AnUnloadableModelLeavesTheSlotEmpty) {
  test::write_junk(models_ / asr::kFullModel.file_name, 1'000'001);
  install(asr::kQuantisedModel);
  EXPECT_EQ(hydrate(), std::nullopt);
  EXPECT_EQ(first_window(slot_), "onboarding");
}

}  // namespace
}  // namespace ulo::app
