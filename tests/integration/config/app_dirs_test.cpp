#include <gtest/gtest.h>

#include <filesystem>

#include "config/paths.hpp"
#include "temp_dir.hpp"

namespace ulo::app {
namespace {

namespace fs = std::filesystem;

// The app's own directories are private whether they are new or left
// world-readable by an older version; the parents they sit in are the
// user's and keep their mode.
TEST(AppDirs, AreAccessibleByTheOwnerOnly) {
  testing_support::TempDir home("dirs");
  const AppPaths paths{home / "data/com.quenlar.voice", home / "data/com.quenlar.voice", home / "cache/com.quenlar.voice"};
  const auto readable_by_all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
  fs::create_directories(paths.cache_dir);
  fs::create_directories(home / "data");
  fs::permissions(paths.cache_dir, readable_by_all);
  fs::permissions(home / "data", readable_by_all);

  ASSERT_TRUE(create_app_dirs(paths).has_value());
  for (const auto& dir : {paths.config_dir, paths.data_dir, paths.cache_dir}) {
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << dir;
  }
  EXPECT_EQ(fs::status(home / "data").permissions() & fs::perms::all, readable_by_all);
}

}  // namespace
}  // namespace ulo::app
