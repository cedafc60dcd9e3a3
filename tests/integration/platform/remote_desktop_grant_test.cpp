// What the RemoteDesktop portal is asked for at each interface version, and
// the restore token's file: a grant, so private to the user.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "remote_desktop_grant.hpp"

namespace ulo::platform::portal {
namespace {

std::string printed(GVariant* floating) {
  GVariant* value = g_variant_ref_sink(floating);
  gchar* text = g_variant_print(value, FALSE);
  std::string result(text);
  g_free(text);
  g_variant_unref(value);
  return result;
}

TEST(RemoteDesktopGrant, AsksToKeepTheGrantOnlyWherePortalsCan) {
  struct Case {
    const char* name;
    std::uint32_t version;
    std::optional<std::string> token;
    const char* expected;
  };
  const Case cases[] = {
      {"version 1 knows no persistence", 1, std::nullopt, "{'handle_token': <'h1'>, 'types': <uint32 1>}"},
      {"version 1 ignores a kept token", 1, "kept", "{'handle_token': <'h1'>, 'types': <uint32 1>}"},
      {"version 2, first time", 2, std::nullopt, "{'handle_token': <'h1'>, 'types': <uint32 1>, 'persist_mode': <uint32 2>}"},
      {"version 2, an empty file", 2, "", "{'handle_token': <'h1'>, 'types': <uint32 1>, 'persist_mode': <uint32 2>}"},
      {"version 2 restores the kept grant", 2, "kept",
       "{'handle_token': <'h1'>, 'types': <uint32 1>, 'persist_mode': <uint32 2>, 'restore_token': <'kept'>}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printed(select_devices_options("h1", c.version, c.token)), c.expected) << c.name;
  }
}

TEST(RemoteDesktopGrant, KeepsTheTokenPrivateAndReplacesIt) {
  const auto dir = std::filesystem::temp_directory_path() / ("ulo-grant-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  const auto file = dir / "state" / "remote-desktop-token";
  EXPECT_EQ(read_restore_token(file), std::nullopt) << "no file yet";

  ASSERT_TRUE(keep_restore_token(file, "first").has_value());
  ASSERT_TRUE(keep_restore_token(file, "second").has_value());
  EXPECT_EQ(read_restore_token(file), "second");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ulo::platform::portal
