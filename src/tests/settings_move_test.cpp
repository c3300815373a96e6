// The settings-folder move: acts only while the settings folder is missing
// and the previous identifier's directory exists, and says what it did.
#include "quarn/settings_move.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quarn {
namespace {

namespace fs = std::filesystem;

// Each test gets an empty configuration folder of its own; both folder names are resolved below
// it, so the move never touches a real user's settings.
class SettingsMove : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run side by side apart. Tests of one process share
    // the path, so SetUp clears it before creating it.
    config_ = fs::temp_directory_path() / ("quarn-settings-move-" + std::to_string(::getpid()));
    fs::remove_all(config_);
    fs::create_directories(config_);
  }
  void TearDown() override { fs::remove_all(config_); }

  fs::path settings() const { return config_ / "app.quarn.q"; }
  fs::path previous() const { return config_ / "app.quarn.plan"; }

  // What the move wrote on standard error.
  std::string migrate() {
    ::testing::internal::CaptureStderr();
    // Only the settings path is passed in; the move has to find the previous folder beside it by
    // itself.
    migrate_settings_folder(settings().string());
    return ::testing::internal::GetCapturedStderr();
  }

  fs::path config_;
};

TEST_F(SettingsMove, ThePreviousFolderBecomesTheSettingsFolderWithItsContent) {
  fs::create_directories(previous() / "stores");
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // folder is moved.
  std::ofstream(previous() / "stores" / "general.json") << "{\"units\":\"mm\"}";
  EXPECT_EQ(migrate(), "quarn: moved settings from " + previous().string() + " to " + settings().string() + "\n");
  EXPECT_FALSE(fs::exists(previous()));
  std::ifstream moved(settings() / "stores" / "general.json");
  std::string content;
  std::getline(moved, content);
  EXPECT_EQ(content, "{\"units\":\"mm\"}");
  EXPECT_EQ(migrate(), "") << "after one move it never acts again";
}

TEST_F(SettingsMove, NothingIsMovedOrWrittenUnlessOnlyThePreviousDirectoryExists) {
  struct Case {
    const char* name;
    bool settings_dir, settings_file, previous_dir, previous_file;
  };
  const Case cases[] = {
      {"both folders present", true, false, true, false},
      {"a file holds the settings folder's name", false, true, true, false},
      {"the previous name is a file", false, false, false, true},
      {"no previous folder", false, false, false, false},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so each case has to clear what the one before it
    // created.
    fs::remove_all(config_);
    fs::create_directories(config_);
    if (c.settings_dir) fs::create_directories(settings());
    if (c.settings_file) std::ofstream(settings()) << "x";
    if (c.previous_dir) fs::create_directories(previous());
    if (c.previous_file) std::ofstream(previous()) << "x";
    EXPECT_EQ(migrate(), "") << c.name;
    // Both kinds are compared with what the case created: a previous entry must survive as it was,
    // and none may appear where there was none.
    EXPECT_EQ(fs::is_directory(previous()), c.previous_dir) << c.name;
    EXPECT_EQ(fs::is_regular_file(previous()), c.previous_file) << c.name;
  }
  ::testing::internal::CaptureStderr();
  migrate_settings_folder("");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no configuration folder on this platform";
}

TEST_F(SettingsMove, ARefusedRenameSaysWhyAndLeavesThePreviousFolder) {
  // A dangling link counts as missing, and a folder cannot replace it.
  fs::create_directories(previous());
  // An existence check follows the link and finds nothing, so the move goes ahead. Renaming a
  // directory onto something that is not a directory then fails, with the system's text "Not a
  // directory".
  fs::create_symlink(config_ / "gone", settings());
  EXPECT_EQ(migrate(), "quarn: could not move settings from " + previous().string() + ": Not a directory\n");
  EXPECT_TRUE(fs::is_directory(previous()));
}

}  // namespace
}  // namespace quarn
