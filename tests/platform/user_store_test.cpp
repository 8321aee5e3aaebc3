/*
 * Checks a settings store that keeps string values under named keys in an INI file, one section
 * per key. Each test points the store at a file in its own temporary folder, then compares what
 * the store returns with what is on disk. The choice of file is process-wide and is shared by
 * every store object.
 */
#include "platform/user_store.h"

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "platform/ini_file.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

constexpr const char* Key = "Software\\Quillworks\\Vantor3";

// The destructor body runs before dir is destroyed, so the store stops pointing into the folder
// before it goes, and the next test starts without a chosen file.
struct UserStoreTest : ::testing::Test {
  ~UserStoreTest() override { SetUserStoreFile(""); }
  test::TempFolder dir;
};

TEST_F(UserStoreTest, WriteCreatesTheFolderAndReadsBackPerKey) {
  const std::string file = dir.Folder() + "config/tessel/registry.ini";
  SetUserStoreFile(file);
  const TUserStore store(Key), other("Software\\Other");
  EXPECT_EQ(store.ReadString("RuntimePackagePath", "none"), "none");
  store.WriteString("RuntimePackagePath", "/opt/pkg");
  other.WriteString("RuntimePackagePath", "/elsewhere");
  EXPECT_EQ(store.ReadString("RuntimePackagePath", ""), "/opt/pkg");
  EXPECT_EQ(other.ReadString("RuntimePackagePath", ""), "/elsewhere");
  // One section per key, the key name as written.
  EXPECT_EQ(TIniFile(file).ReadString(Key, "runtimepackagepath", ""), "/opt/pkg");
}

TEST_F(UserStoreTest, ReadsAfreshEveryTime) {
  SetUserStoreFile(dir.Folder() + "registry.ini");
  const TUserStore store(Key);
  store.WriteString("V", "1");
  // Rewrites the file behind the store's back; a store that cached its own write would still
  // answer 1.
  dir.Write("registry.ini", std::string("[") + Key + "]\nV=2\n");
  EXPECT_EQ(store.ReadString("V", ""), "2");
}

TEST_F(UserStoreTest, AnUnwritableFileRaises) {
  // A plain file stands where a folder is needed, so the path cannot be created. Writing raises,
  // while reading just gives the default.
  dir.Write("plain", "not a folder");
  SetUserStoreFile(dir.Folder() + "plain/registry.ini");
  EXPECT_THROW(TUserStore(Key).WriteString("V", "1"), Exception);
  EXPECT_EQ(TUserStore(Key).ReadString("V", "d"), "d");
}

// From weakest to strongest: .config under HOME, XDG_CONFIG_HOME if absolute, the store's own
// variable, then the setter. Each step adds a stronger source while the weaker ones stay in place.
TEST_F(UserStoreTest, FileComesFromTheSetterTheVariableOrTheConfigFolder) {
  test::ScopedEnv named(UserStoreVariable, std::nullopt);
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.Folder() + "cfg");
  EXPECT_EQ(UserStoreFile(), dir.Folder() + "cfg/tessel/registry.ini");
  {
    test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
    test::ScopedEnv home("HOME", dir.Folder() + "home");
    EXPECT_EQ(UserStoreFile(), dir.Folder() + "home/.config/tessel/registry.ini");
  }
  test::ScopedEnv set(UserStoreVariable, dir.Folder() + "env.ini");
  EXPECT_EQ(UserStoreFile(), dir.Folder() + "env.ini");
  SetUserStoreFile(dir.Folder() + "set.ini");
  EXPECT_EQ(UserStoreFile(), dir.Folder() + "set.ini");
}

}  // namespace
}  // namespace tessel
