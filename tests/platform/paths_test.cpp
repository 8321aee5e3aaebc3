/*
 * Checks how the program's own path, the game folder, the temporary folder and the user's
 * documents and desktop folders are found on Linux. The answers depend on process-wide state,
 * namely the stored program path, the current folder and environment variables, so each test sets
 * what it relies on first. Scoped variables and temporary folders keep the real user's setup out
 * of the results. Folder results end in a slash, which the expected strings include.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/exception.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// The kernel's link gives the real file behind any symbolic link used to start it, so it serves as
// the answer for a program path that tells nothing more.
std::string RunningBinary() {
  return fs::read_symlink("/proc/self/exe").string();
}

// An empty path stays empty, since a slash would turn it into the root folder. A backslash is an
// ordinary character here, so "a\" still gets its slash.
TEST(Paths, IncludeTrailingDelimiter) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"/", "/"}, {"/a", "/a/"}, {"/a/", "/a/"}, {"a\\", "a\\/"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(IncludeTrailingDelimiter(in), out) << in;
}

// The link itself counts as the program file and is not followed, so the program folder is the one
// holding the link, even when the binary lies elsewhere.
TEST(Paths, ALinkThatStartedTheProgramIsTheProgramFile) {
  test::TempFolder dir;
  fs::create_directories(dir.Path() / "game");
  const fs::path link = dir.Path() / "game" / "Tessel";
  fs::create_symlink(RunningBinary(), link);

  SetProgramPath(link.string());
  EXPECT_EQ(ProgramFile(), link.string());
  EXPECT_EQ(ProgramFolder(), dir.Folder() + "game/");

  // A relative link is taken from the current folder at the time it is set.
  const fs::path old = fs::current_path();
  fs::current_path(dir.Path());
  SetProgramPath("./game/Tessel");
  // Going back before asking proves that the path was made absolute when it was set; resolved now,
  // it would point into the wrong folder.
  fs::current_path(old);
  EXPECT_EQ(ProgramFolder(), dir.Folder() + "game/");

  // The binary's own path, a bare name without a folder, and an empty string all lead to the
  // running binary, replacing the link set before.
  for (const std::string& argv0 : {RunningBinary(), std::string("Tessel"), std::string()}) {
    SetProgramPath(argv0);
    EXPECT_EQ(ProgramFile(), RunningBinary()) << argv0;
  }
  EXPECT_EQ(ProgramFolder(), fs::path(RunningBinary()).parent_path().string() + "/");
}

TEST(Paths, GameFolderIsTheProgramsUnlessTheVariableNamesOne) {
  SetProgramPath("");
  {
    test::ScopedEnv unset(GameFolderVariable, std::nullopt);
    EXPECT_EQ(DefaultGameFolder(), ProgramFolder());
  }
  {
    test::ScopedEnv empty(GameFolderVariable, "");
    EXPECT_EQ(DefaultGameFolder(), ProgramFolder());
  }
  {
    test::ScopedEnv named(GameFolderVariable, "/games/demo");
    EXPECT_EQ(DefaultGameFolder(), "/games/demo/");
  }
  // A relative value is joined to the current folder, and "games/.." is folded away.
  test::ScopedEnv relative(GameFolderVariable, "games/../demo");
  EXPECT_EQ(DefaultGameFolder(), fs::current_path().string() + "/demo/");
}

// An empty TMPDIR counts as unset, and a slash already present is not doubled.
TEST(Paths, TempFolderIsTmpdirOrTmp) {
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {"/var/scratch", "/var/scratch/"}, {"/x/", "/x/"}, {"", "/tmp/"}, {std::nullopt, "/tmp/"}};
  for (const auto& [value, expected] : cases) {
    test::ScopedEnv tmp("TMPDIR", value);
    EXPECT_EQ(TempFolder(), expected);
  }
}

// Gives each test a home and a configuration folder of its own, with both XDG folder variables
// unset. The variables are built from dir, so dir must stay declared before them.
struct SpecialFolderTest : ::testing::Test {
  SpecialFolderTest() { fs::create_directories(dir.Path() / "home" / "cfg"); }
  void UserDirs(const std::string& text) { dir.Write("home/cfg/user-dirs.dirs", text); }
  std::string Home() const { return dir.Folder() + "home/"; }

  test::TempFolder dir;
  test::ScopedEnv home{"HOME", dir.Folder() + "home"};
  test::ScopedEnv config{"XDG_CONFIG_HOME", dir.Folder() + "home/cfg"};
  test::ScopedEnv docs{"XDG_DOCUMENTS_DIR", std::nullopt};
  test::ScopedEnv desktop{"XDG_DESKTOP_DIR", std::nullopt};
};

TEST_F(SpecialFolderTest, ComeFromTheUserDirsFile) {
  fs::create_directories(dir.Path() / "home" / "My Docs");
  fs::create_directories(dir.Path() / "abs");
  UserDirs("# written by a tool\nXDG_DOCUMENTS_DIR=\"$HOME/My Docs\"\nXDG_DESKTOP_DIR=\"" +
           dir.Folder() + "abs\"\n");
  EXPECT_EQ(SpecialFolder(CSIDL_PERSONAL), Home() + "My Docs/");
  EXPECT_EQ(SpecialFolder(CSIDL_DESKTOP), dir.Folder() + "abs/");
}

TEST_F(SpecialFolderTest, DesktopDefaultsToHomeDesktop) {
  // The default folder has to exist on disk: the same call succeeds once home/Desktop is made.
  EXPECT_THROW(SpecialFolder(CSIDL_DESKTOP), Exception);
  fs::create_directories(dir.Path() / "home" / "Desktop");
  EXPECT_EQ(SpecialFolder(CSIDL_DESKTOP), Home() + "Desktop/");
}

TEST_F(SpecialFolderTest, DocumentsNotSetUpOrMissingRaise) {
  // Not set, relative, unquoted, missing on disk: each is no documents folder.
  for (const char* text : {"", "XDG_DOCUMENTS_DIR=\"Docs\"\n", "XDG_DOCUMENTS_DIR=$HOME/Docs\n",
                           "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n"}) {
    // With Docs present, the relative and the unquoted entries can only fail because of how they
    // are written.
    fs::create_directories(dir.Path() / "home" / "Docs");
    UserDirs(text);
    EXPECT_THROW(SpecialFolder(CSIDL_PERSONAL), Exception) << text;
  }
}

// No user-dirs file is written here, so the variable is the only source; it replaces the unset one
// from the fixture for the length of this test.
TEST_F(SpecialFolderTest, TheEnvironmentServesWhenTheFileIsSilent) {
  fs::create_directories(dir.Path() / "envdocs");
  test::ScopedEnv env("XDG_DOCUMENTS_DIR", dir.Folder() + "envdocs");
  EXPECT_EQ(SpecialFolder(CSIDL_PERSONAL), dir.Folder() + "envdocs/");
}

TEST_F(SpecialFolderTest, OtherNumbersRaise) {
  for (int csidl : {-1, 1, 2, 7, 26}) EXPECT_THROW(SpecialFolder(csidl), Exception) << csidl;
}

}  // namespace
}  // namespace tessel
