#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>

#include "ulo/asr/model_catalogue.hpp"

namespace ulo::asr {
namespace {

namespace fs = std::filesystem;

class ModelCatalogue : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ulo-catalogue-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(std::string_view name, std::uintmax_t size) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary).put('\0');
    fs::resize_file(path, size);
    return path;
  }

  fs::path dir_;
};

TEST_F(ModelCatalogue, PresenceNeedsMoreThanAMillionBytes) {
  EXPECT_FALSE(is_model_present(dir_ / "missing.bin"));
  EXPECT_FALSE(is_model_present(file("exact.bin", 1'000'000)));
  EXPECT_TRUE(is_model_present(file("over.bin", 1'000'001)));
  EXPECT_FALSE(is_model_present(dir_));
}

TEST_F(ModelCatalogue, NothingInstalledSelectsTheQuantisedModel) {
  EXPECT_EQ(selected_variant(dir_).id, "large-v3-turbo-q5");
  EXPECT_EQ(installed_model(dir_), std::nullopt);
}

TEST_F(ModelCatalogue, TheFullModelWinsWhenBothArePresent) {
  file(kQuantisedModel.file_name, 2'000'000);
  const auto full = file(kFullModel.file_name, 2'000'000);
  EXPECT_EQ(selected_variant(dir_).id, "large-v3-turbo");
  EXPECT_EQ(installed_model(dir_), full);
}

TEST_F(ModelCatalogue, ASmallFullModelIsIgnored) {
  file(kFullModel.file_name, 500'000);
  EXPECT_EQ(selected_variant(dir_).id, "large-v3-turbo-q5");
  EXPECT_EQ(installed_model(dir_), std::nullopt);
  const auto quantised = file(kQuantisedModel.file_name, 1'000'001);
  EXPECT_EQ(installed_model(dir_), quantised);
}

TEST_F(ModelCatalogue, AChoiceSelectsItsVariantAndTurboKeepsTheFullModelFirst) {
  file(kFullModel.file_name, 2'000'000);
  struct Case {
    std::string_view chosen;
    std::string_view selected;
  };
  for (const auto& [chosen, selected] : std::initializer_list<Case>{{"", "large-v3-turbo"},
                                                                    {"base", "base"},
                                                                    {"medium", "medium"},
                                                                    {"large-v3-turbo-q5", "large-v3-turbo"},
                                                                    {"no-such-model", "large-v3-turbo"}}) {
    EXPECT_EQ(selected_variant(dir_, chosen).id, selected) << chosen;
  }
  EXPECT_EQ(installed_model(dir_, "small"), std::nullopt);
  const auto small = file(kSmallModel.file_name, 1'000'001);
  EXPECT_EQ(installed_model(dir_, "small"), small);
}

TEST(ModelCatalogueEntries, IdsAndFilesAreUniqueAndOrderedByAccuracy) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    EXPECT_EQ(find_variant(kCatalogue[i]->id), kCatalogue[i]);
    for (std::size_t j = i + 1; j < kCatalogue.size(); ++j) {
      EXPECT_NE(kCatalogue[i]->file_name, kCatalogue[j]->file_name);
      EXPECT_LE(kCatalogue[i]->accuracy, kCatalogue[j]->accuracy);
    }
  }
  EXPECT_EQ(find_variant("large-v3"), nullptr);
}

TEST(PartialPath, ReplacesTheExtension) {
  EXPECT_EQ(partial_path("/m/ggml-large-v3-turbo-q5_0.bin"), fs::path("/m/ggml-large-v3-turbo-q5_0.partial"));
  EXPECT_EQ(bad_path("/m/ggml-base-q5_1.bin"), fs::path("/m/ggml-base-q5_1.bad"));
}

}  // namespace
}  // namespace ulo::asr
