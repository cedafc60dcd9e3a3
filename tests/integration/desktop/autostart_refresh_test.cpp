// The autostart entry follows the installed program: an entry written by an
// older install or a build tree is rewritten when the installed program starts,
// and never by a program run from a build tree.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "ulo/atomic_file.hpp"
#include "ulo/platform/desktop_entry.hpp"
#include "ulo/platform/linux/xdg_autostart.hpp"
#include "ulo/platform/running_program.hpp"

namespace ulo::platform {
namespace {

using testing_support::TempDir;

struct RefreshCase {
  const char* name;
  bool installed;             // the running program has its menu entry beside it
  const char* entry_program;  // what the entry starts; nullptr: no entry
  bool hidden;                // turned off by another tool
  bool rewritten;
  bool gnome_disabled = false;  // turned off in GNOME's startup applications
};

std::string gnome_disabled(std::string entry) {
  const std::string enabled = "X-GNOME-Autostart-enabled=true";
  return entry.replace(entry.find(enabled), enabled.size(), "X-GNOME-Autostart-enabled=false");
}

class AutostartRefresh : public ::testing::TestWithParam<RefreshCase> {
 protected:
  AutostartRefresh() { setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1); }
  ~AutostartRefresh() override { unsetenv("XDG_CONFIG_HOME"); }

  std::filesystem::path program() const { return root / "usr" / "bin" / "ulo-voice"; }
  std::filesystem::path entry() const { return root / "config" / "autostart" / "com.quenlar.voice.desktop"; }

  TempDir root{"autostart"};
};

TEST_P(AutostartRefresh, PointsTheEntryAtTheInstalledProgram) {
  const auto& when = GetParam();
  std::filesystem::create_directories(program().parent_path());
  if (when.installed) {
    std::filesystem::create_directories(root / "usr" / "share" / "applications");
    ASSERT_TRUE(write_file_atomically(root / "usr" / "share" / "applications" / "com.quenlar.voice.desktop", "", 0644));
  }
  std::string before;
  if (when.entry_program != nullptr) {
    const std::string target = *when.entry_program == '\0' ? program().string() : when.entry_program;
    before = autostart_entry(target).value() + (when.hidden ? "Hidden=true\n" : "");
    if (when.gnome_disabled) before = gnome_disabled(before);
    std::filesystem::create_directories(entry().parent_path());
    ASSERT_TRUE(write_file_atomically(entry(), before, 0644));
  }

  EXPECT_EQ(refresh_xdg_autostart_entry(program()).value(), when.rewritten);

  if (when.entry_program == nullptr) {
    EXPECT_FALSE(std::filesystem::exists(entry()));
  } else if (when.rewritten) {
    const auto expected = autostart_entry(program()).value();
    EXPECT_EQ(read_file(entry()).value(), when.gnome_disabled ? gnome_disabled(expected) : expected);
  } else {
    EXPECT_EQ(read_file(entry()).value(), before);
  }
}

// An empty entry_program stands for the running program itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutostartRefresh,
    ::testing::Values(RefreshCase{"older_build_by_installed", true, "/home/dev/ulo/build/ulo-voice", false, true},
                      RefreshCase{"already_this_program", true, "", false, false},
                      RefreshCase{"turned_off_stays_off", true, "/opt/old/ulo-voice", true, false},
                      RefreshCase{"no_entry_none_made", true, nullptr, false, false},
                      RefreshCase{"gnome_off_stays_off", true, "/opt/old/ulo-voice", false, true, true},
                      RefreshCase{"build_tree_leaves_installed", false, "/usr/bin/ulo-voice", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// After a package upgrade the kernel names the running program
// "<path> (deleted)"; the entries and shortcuts must start <path>.
TEST(RunningProgram, AReplacedProgramIsNamedByItsPath) {
  for (const auto& [kernel_name, program] : {std::pair{"/usr/bin/ulo-voice", "/usr/bin/ulo-voice"},
                                             std::pair{"/usr/bin/ulo-voice (deleted)", "/usr/bin/ulo-voice"},
                                             std::pair{"/opt/ulo (deleted)/ulo-voice", "/opt/ulo (deleted)/ulo-voice"}}) {
    EXPECT_EQ(program_at(kernel_name), std::filesystem::path(program)) << kernel_name;
  }
}

}  // namespace
}  // namespace ulo::platform
