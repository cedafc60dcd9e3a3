/*
 * Checks the model catalogue from two sides: files on disk and the table of variants. The fixture
 * gives each presence test a directory of its own, filled with files of a chosen size and removed
 * afterwards. The other tests touch no files: they look up ids, resolve a user's choice to a
 * variant and derive the sibling paths of a model file.
 */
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
    // Leftovers of a run that ended before TearDown would otherwise still be there under the same
    // name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(std::string_view name, std::uintmax_t size) {
    const auto path = dir_ / name;
    // resize_file needs an existing file. The temporary stream is closed at the end of this
    // statement, so its byte is written before the size is set.
    std::ofstream(path, std::ios::binary).put('\0');
    fs::resize_file(path, size);
    return path;
  }

  fs::path dir_;
};

// The limit is exclusive: 1'000'000 bytes is still absent, 1'000'001 is present. A missing path
// and a directory both answer false.
TEST_F(ModelCatalogue, PresenceNeedsMoreThanAMillionBytes) {
  EXPECT_FALSE(is_model_present(dir_ / "missing.bin"));
  EXPECT_FALSE(is_model_present(file("exact.bin", 1'000'000)));
  EXPECT_TRUE(is_model_present(file("over.bin", 1'000'001)));
  EXPECT_FALSE(is_model_present(dir_));
}

// For either turbo id, an empty choice or an unknown id, full_present decides between the full and
// the q5 model. The "base" and "medium" rows come back as chosen.
TEST(ModelChoice, AChoiceSelectsItsVariantAndTurboKeepsTheFullModelFirst) {
  struct Case {
    std::string_view chosen;
    bool full_present;
    std::string_view selected;
  };
  for (const auto& [chosen, full_present, selected] :
       std::initializer_list<Case>{{"", false, "large-v3-turbo-q5"},
                                   {"", true, "large-v3-turbo"},
                                   {"base", true, "base"},
                                   {"medium", false, "medium"},
                                   {"large-v3-turbo-q5", true, "large-v3-turbo"},
                                   {"large-v3-turbo", false, "large-v3-turbo-q5"},
                                   {"no-such-model", true, "large-v3-turbo"}}) {
    EXPECT_EQ(resolve_choice(chosen, full_present).id, selected) << chosen << " full present: " << full_present;
  }
}

// Looking up each id must return that very entry, which fails for the later of two entries sharing
// an id. Equal accuracies are allowed; a decrease from one entry to a later one is not.
TEST(ModelCatalogueEntries, IdsAndFilesAreUniqueAndOrderedByAccuracy) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    EXPECT_EQ(find_variant(kCatalogue[i]->id), kCatalogue[i]);
    for (std::size_t j = i + 1; j < kCatalogue.size(); ++j) {
      EXPECT_NE(kCatalogue[i]->file_name, kCatalogue[j]->file_name);
      EXPECT_LE(kCatalogue[i]->accuracy, kCatalogue[j]->accuracy);
    }
  }
  // An id that is merely the beginning of a real one, here "large-v3-turbo", must not match.
  EXPECT_EQ(find_variant("large-v3"), nullptr);
}

TEST(PartialPath, ReplacesTheExtension) {
  EXPECT_EQ(partial_path("/m/ggml-large-v3-turbo-q5_0.bin"), fs::path("/m/ggml-large-v3-turbo-q5_0.partial"));
  EXPECT_EQ(bad_path("/m/ggml-base-q5_1.bin"), fs::path("/m/ggml-base-q5_1.bad"));
}

}  // namespace
}  // namespace ulo::asr
