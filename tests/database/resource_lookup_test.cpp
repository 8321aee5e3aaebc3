/*
 * Checks how a resource name becomes a path: the game folder is searched before the package
 * folder, and extensions are tried in list order inside a folder. The fixture builds a small tree
 * in a temporary folder and points process-wide settings at it (program path, user store file,
 * GameFolder), so its destructor has to put them back before another test runs. Most lookups go
 * through Find, which turns a hit into a path relative to that tree and a miss into "-" plus the
 * name. The rest covers neighbouring helpers: the full-package flag, RIFF detection, letter and
 * folder functions, and the desktop and documents folders.
 */
#include "database/resource_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file_lookup.h"
#include "platform/paths.h"
#include "platform/user_store.h"
#include "tests/platform/scoped_env.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// A program folder (holding a link that stands for the program), a game folder, a package
// folder and a user store, all in one temporary folder.
struct ResourceLookupTest : ::testing::Test {
  ResourceLookupTest() {
    fs::create_directories(dir.Path() / "exe");
    fs::create_directories(dir.Path() / "game");
    // The link leads to the running test binary, so the program path set next names something that
    // exists while its folder is still the temporary "exe/". The fallback package folder "PKG" is
    // then looked for there.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), dir.Path() / "exe" / "Tessel");
    SetProgramPath(dir.Folder() + "exe/Tessel");
    // Only the name is set. The file does not exist yet, and several tests take its absence as
    // proof that the package step was not reached.
    SetUserStoreFile(Store());
    GameFolder = dir.Folder() + "game/";
    InvalidateFileLookupCache();
  }
  // The body runs before the member `dir` is destroyed, so the settings stop pointing into the
  // temporary tree while it still exists.
  ~ResourceLookupTest() override {
    GameFolder.clear();
    SetUserStoreFile("");
    SetProgramPath("");
    InvalidateFileLookupCache();
  }

  std::string Store() const { return dir.Folder() + "store/registry.ini"; }
  // Reads the raw stored value, which may lack the trailing separator that GetRuntimePackagePath
  // adds.
  std::string StoredPackage() const {
    return TUserStore("Software\\Quillworks\\Vantor3").ReadString("RuntimePackagePath", "");
  }
  void Add(const std::string& relative) { dir.Write(relative, "x"); }
  // The path found, relative to the temporary folder, or "-" with the bare name when
  // nothing is found.
  std::string Find(const std::string& name, const std::string& folder = "CharSet",
                   const TResourceExts& exts = ImageExts) {
    // A failed lookup has to overwrite this with the bare name, otherwise the result would read
    // "-unchanged".
    std::string path = "unchanged";
    if (FindResourceFile(name, folder, exts, path)) {
      // rfind with position 0 is a prefix test. Without the prefix, the substr below would cut the
      // path at the wrong place.
      EXPECT_EQ(path.rfind(dir.Folder(), 0), 0u) << path;
      return path.substr(dir.Folder().size());
    }
    return "-" + path;
  }

  test::TempFolder dir;
};

// The folder outranks the extension: Hero.xyz in the game folder beats Hero.bmp in the package.
// The last row misses because its files lie in another resource folder, directly in the package
// root, or have an extension outside ImageExts.
TEST_F(ResourceLookupTest, GameFolderBeforePackageAcrossExtensions) {
  const struct {
    std::vector<std::string> files;
    std::string expected;
  } cases[] = {
      {{"game/CharSet/Hero.bmp", "game/CharSet/Hero.png", "pkg/CharSet/Hero.bmp"},
       "game/CharSet/Hero.bmp"},
      {{"game/CharSet/Hero.png", "game/CharSet/Hero.xyz", "pkg/CharSet/Hero.bmp"},
       "game/CharSet/Hero.png"},
      {{"game/CharSet/Hero.xyz", "pkg/CharSet/Hero.bmp"}, "game/CharSet/Hero.xyz"},
      {{"pkg/CharSet/Hero.xyz"}, "pkg/CharSet/Hero.xyz"},
      {{"pkg/CharSet/Hero.png", "pkg/CharSet/Hero.xyz"}, "pkg/CharSet/Hero.png"},
      {{"game/FaceSet/Hero.bmp", "pkg/Hero.png", "game/CharSet/Hero.wav"}, "-Hero"},
  };
  for (const auto& c : cases) {
    // A new root for each row keeps files of earlier rows out of reach. The stored package path
    // lives in the fixture's store, so it must be set again for each row too.
    test::TempFolder root;
    fs::create_directories(root.Path() / "game");
    fs::create_directories(root.Path() / "pkg");
    for (const auto& f : c.files) root.Write(f, "x");
    GameFolder = root.Folder() + "game/";
    SetRuntimePackagePath(root.Folder() + "pkg/");
    std::string path;
    const bool found = FindResourceFile("Hero", "CharSet", ImageExts, path);
    EXPECT_EQ(found ? path.substr(root.Folder().size()) : "-" + path, c.expected) << c.files[0];
  }
}

TEST_F(ResourceLookupTest, ExtensionListsAreFixed) {
  EXPECT_EQ(ImageExts, (TResourceExts{"bmp", "png", "xyz"}));
  EXPECT_EQ(MusicExts, (TResourceExts{"mid", "wav", "mp3"}));
  EXPECT_EQ(SoundExts, (TResourceExts{"wav"}));
  EXPECT_EQ(MovieExts, (TResourceExts{"avi", "mpg"}));
  Add("game/Music/Theme.mp3");
  Add("game/Music/Theme.wav");
  // "wav" stands before "mp3" in MusicExts, so Theme.wav wins although the mp3 was added first.
  EXPECT_EQ(Find("Theme", "Music", MusicExts), "game/Music/Theme.wav");
  EXPECT_EQ(Find("Theme", "Sound", SoundExts), "-Theme");
}

TEST_F(ResourceLookupTest, NamesAndFoldersIgnoreCase) {
  Add("game/charset/hero.PNG");
  // The result carries the spelling found on disk, not the one asked for.
  EXPECT_EQ(Find("Hero"), "game/charset/hero.PNG");
  EXPECT_EQ(Find("HERO", "CHARSET"), "game/charset/hero.PNG");
}

TEST_F(ResourceLookupTest, ShiftJisNameWithABackslashTrailByte) {
  // The second byte, 0x5C, is the ASCII backslash. A lookup that searched for separators byte by
  // byte would split this name in two, so the pair must be read as one character.
  const std::string so = "\x83\x5C";  // ソ
  Add("game/Picture/" + so + "1.png");
  // The literal is split because a hex escape takes every hex digit that follows: "\xBD2" would be
  // read as one oversized escape.
  Add("game/Picture/\xE3\x82\xBD"
      "2.PNG");  // the same character, unpacked as UTF-8
  EXPECT_EQ(Find(so + "1", "Picture"), "game/Picture/" + so + "1.png");
  EXPECT_EQ(Find(so + "2", "Picture"),
            "game/Picture/\xE3\x82\xBD"
            "2.PNG");
}

TEST_F(ResourceLookupTest, AnExtensionIsAlwaysAppended) {
  Add("game/CharSet/Hero.png");
  // The candidates are Hero.png.bmp, Hero.png.png and Hero.png.xyz, so the existing Hero.png does
  // not match.
  EXPECT_EQ(Find("Hero.png"), "-Hero.png");
  Add("game/CharSet/Hero.png.png");
  EXPECT_EQ(Find("Hero.png"), "game/CharSet/Hero.png.png");
}

TEST_F(ResourceLookupTest, EmptyNameTouchesNothing) {
  // With this folder present, reaching the package step would store it as the fallback. The
  // missing store file below therefore shows that the lookup ended earlier.
  fs::create_directories(dir.Path() / "exe" / "PKG");
  std::string path = "unchanged";
  EXPECT_FALSE(FindResourceFile("", "CharSet", ImageExts, path));
  EXPECT_EQ(path, "");
  EXPECT_FALSE(fs::exists(Store()));  // the package step was not reached
}

TEST_F(ResourceLookupTest, FirstLookupReachingThePackageStoresTheFallbackFolder) {
  Add("game/CharSet/Local.png");
  Add("exe/PKG/CharSet/Shared.png");
  EXPECT_EQ(Find("Local"), "game/CharSet/Local.png");
  EXPECT_FALSE(fs::exists(Store()));  // found in the game folder: the package is not asked
  EXPECT_EQ(Find("Shared"), "exe/PKG/CharSet/Shared.png");
  // The fallback is stored without a trailing separator and handed out with one.
  EXPECT_EQ(StoredPackage(), dir.Folder() + "exe/PKG");
  EXPECT_EQ(GetRuntimePackagePath(), dir.Folder() + "exe/PKG/");
}

TEST_F(ResourceLookupTest, StoredPackagePathGetsATrailingSeparator) {
  Add("shared/CharSet/Hero.png");
  Add("exe/PKG/CharSet/Hero.bmp");  // a stored value wins over the fallback folder
  SetRuntimePackagePath(dir.Folder() + "shared");
  EXPECT_EQ(StoredPackage(), dir.Folder() + "shared");
  EXPECT_EQ(GetRuntimePackagePath(), dir.Folder() + "shared/");
  // The fallback holds a .bmp, which comes first in ImageExts, yet the .png is returned: once a
  // path is stored, the fallback folder is not consulted.
  EXPECT_EQ(Find("Hero"), "shared/CharSet/Hero.png");
}

TEST_F(ResourceLookupTest, NoPackageMeansNoPackageStep) {
  // There is no "exe/PKG" in this test, so there is no fallback to store either.
  EXPECT_EQ(GetRuntimePackagePath(), "");
  EXPECT_FALSE(fs::exists(Store()));
  // Relative candidates would be tried against the current folder: they never are.
  Add("cwd/CharSet/Hero.bmp");
  // The current folder belongs to the whole process, so it is restored before the results are
  // compared and before other tests run.
  const fs::path old = fs::current_path();
  fs::current_path(dir.Path() / "cwd");
  const std::string found = Find("Hero");
  // With no game folder, joining the parts blindly would give "CharSet/Hero.bmp", which does exist
  // under the current folder.
  GameFolder.clear();
  const std::string withoutGameFolder = Find("Hero");
  SetRuntimePackagePath("relative/pkg");
  const std::string relativePackage = Find("Hero");
  // Now the file exists below the relative package path, so a miss shows that the path itself is
  // refused.
  Add("cwd/relative/pkg/CharSet/Hero.bmp");
  const std::string relativePackageWithFile = Find("Hero");
  fs::current_path(old);
  EXPECT_EQ(found, "-Hero");
  EXPECT_EQ(withoutGameFolder, "-Hero");
  EXPECT_EQ(relativePackage, "-Hero");
  EXPECT_EQ(relativePackageWithFile, "-Hero");
}

TEST_F(ResourceLookupTest, NamesThatLeaveTheResourceFolderAreNotFound) {
  Add("game/Secret.bmp");
  Add("game/CharSet/sub/Hero.bmp");
  Add("game/CharSet/a:b.bmp");
  Add("game/CharSet/Hero.bmp");
  const std::string root = dir.Folder() + "game/CharSet/Hero";
  // root.c_str() keeps the elements of the list all `const char*`; a std::string among them would
  // stop the list's type from being deduced. Targets such as game/Secret.bmp, sub/Hero.bmp and
  // a:b.bmp exist, so those misses come from the form of the name.
  for (const std::string name : {"..\\Secret", "../Secret", "sub\\Hero", "sub/Hero", "\\Hero",
                                 "/Hero", "C:\\Hero", "a:b", "..", root.c_str()}) {
    EXPECT_EQ(Find(name), "-" + name) << name;
  }
  // The plain name still works, so the misses above are not caused by the folder.
  EXPECT_EQ(Find("Hero"), "game/CharSet/Hero.bmp");
}

TEST_F(ResourceLookupTest, AStoreThatCannotBeWrittenDoesNotFailTheLookup) {
  Add("plain");  // a file where the store's folder would be
  // "plain" is a regular file, so no folder or store file can be created under it.
  SetUserStoreFile(dir.Folder() + "plain/registry.ini");
  Add("exe/PKG/CharSet/Shared.png");
  EXPECT_EQ(Find("Shared"), "exe/PKG/CharSet/Shared.png");
  EXPECT_EQ(GetRuntimePackagePath(), dir.Folder() + "exe/PKG/");
  // A lookup tolerates the failed write, but setting the path explicitly reports it.
  EXPECT_THROW(SetRuntimePackagePath("/x"), Exception);
}

TEST_F(ResourceLookupTest, FullPackageFlag) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false},
      {"[Tessel]\nFullPackageFlag=1\n", true},
      {"[Tessel]\nFullPackageFlag=0\n", false},
      {"[tessel]\nfullpackageflag=2\n", true},
      {"[Tessel]\nFullPackageFlag=true\n", false},
      {"[Other]\nFullPackageFlag=1\n", false},
  };
  // Section and key ignore case and a number other than 0 counts as set, as the 2 shows, while the
  // word "true" does not. A row with nullopt writes no file.
  for (const auto& [text, expected] : cases) {
    test::TempFolder game;
    if (text) game.Write("Tessel.ini", *text);
    GameFolder = game.Folder();
    EXPECT_EQ(IsFullPackage(), expected) << text.value_or("no file");
  }
  test::TempFolder game;
  game.Write("tessel.INI", "[Tessel]\nFullPackageFlag=1\n");
  GameFolder = game.Folder();
  EXPECT_TRUE(IsFullPackage());
  GameFolder.clear();
  EXPECT_FALSE(IsFullPackage());
}

TEST_F(ResourceLookupTest, IsRiffFile) {
  const std::pair<std::vector<uint8_t>, bool> cases[] = {
      {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, true},
      {{'R', 'I', 'F', 'F'}, true},
      {{'R', 'I', 'F'}, false},
      {{}, false},
      {{'R', 'I', 'F', 'X'}, false},
      {{'r', 'i', 'f', 'f'}, false},
  };
  // The first four bytes decide, in exact case, so a file of just "RIFF" passes and three bytes
  // are too few.
  for (const auto& [bytes, riff] : cases) {
    const std::string path = dir.Write("file.wav", bytes).string();
    EXPECT_EQ(IsRiffFile(path), riff) << test::ToHex(bytes);
  }
  EXPECT_FALSE(IsRiffFile(dir.Folder() + "missing.wav"));
  EXPECT_FALSE(IsRiffFile(dir.Folder()));
  const std::string pipe = dir.Folder() + "pipe.wav";
  // Opening a FIFO for reading normally blocks until a writer opens it, so a test that hangs here
  // means the path was opened without regard to its kind.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(IsRiffFile(pipe));  // and does not wait for a writer
}

TEST(ResourceValues, IsAsciiLetterOnlyForTheTwoAlphabets) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(IsAsciiLetter(static_cast<uint8_t>(c)), letter) << c;
  }
}

TEST(ResourceValues, FolderHelpers) {
  // An empty path stays empty; adding a separator would turn it into the root folder "/".
  const std::pair<const char*, const char*> cases[] = {{"/a", "/a/"}, {"/a/", "/a/"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(IncludeBackslash(in), out) << in;
  test::ScopedEnv tmp("TMPDIR", "/var/tmp");
  EXPECT_EQ(GetTempFolder(), "/var/tmp/");
  EXPECT_EQ(ClampInt(5, 0, 3), 3);
  EXPECT_EQ(ClampInt(-1, 0, 3), 0);
}

TEST(ResourceValues, DocumentsFallBackToTheDesktop) {
  test::TempFolder home;
  fs::create_directories(home.Path() / "Desktop");
  test::ScopedEnv homeVar("HOME", home.Folder());
  // Keeps the user-dirs.dirs of the account running the tests out of the result.
  test::ScopedEnv config("XDG_CONFIG_HOME", home.Folder() + "cfg");
  test::ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
  test::ScopedEnv desktop("XDG_DESKTOP_DIR", std::nullopt);
  EXPECT_EQ(GetDocumentsFolder(), home.Folder() + "Desktop/");
  EXPECT_EQ(GetDesktopFolder(), home.Folder() + "Desktop/");
  fs::create_directories(home.Path() / "Documents");
  // Once this entry and its folder exist, the next call returns Documents, so the earlier Desktop
  // answer must not be kept.
  home.Write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  EXPECT_EQ(GetDocumentsFolder(), home.Folder() + "Documents/");
  EXPECT_EQ(GetSpecialFolder(5), home.Folder() + "Documents/");
  EXPECT_THROW(GetSpecialFolder(3), Exception);
}

}  // namespace
}  // namespace tessel
