#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.hpp"
#include "ulo/atomic_file.hpp"

namespace ulo {
namespace {

TEST(RenameDurably, MovesTheFileOrNamesWhatIsMissing) {
  testing_support::TempDir dir("rename");
  const auto from = dir.path() / "model.partial";
  const auto to = dir.path() / "model.bin";
  std::ofstream(from) << "weights";
  ASSERT_TRUE(rename_durably(from, to));
  EXPECT_FALSE(std::filesystem::exists(from));
  EXPECT_EQ(read_file(to).value(), "weights");

  const auto missing = rename_durably(from, to);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("model.partial"), std::string::npos) << missing.error();
  EXPECT_EQ(read_file(to).value(), "weights");
}

}  // namespace
}  // namespace ulo
