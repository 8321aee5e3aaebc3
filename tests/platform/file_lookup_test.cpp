/*
 * Checks how game paths written with backslashes, Shift-JIS names and arbitrary letter case are
 * matched to real files. IsPlainName judges one name and SplitRelativePath cuts a path into such
 * names. FindFileNoCase and FindEntryNoCase then match them below a base folder. Lookups go
 * through a cache shared by the whole process, so a test that changes the disk after a lookup
 * invalidates it before looking again.
 */
#include "platform/file_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/support.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

const std::string So = "\x83\x5C";          // ソ in Shift-JIS: its second byte is a backslash
const std::string SoUtf8 = "\xE3\x82\xBD";  // ソ in UTF-8

// Works in a temporary folder whose "game" subfolder is the lookup base, which leaves room for
// files outside the base. The constructor empties the cache so that nothing remembered by an
// earlier test is used.
struct FileLookupTest : ::testing::Test {
  FileLookupTest() { InvalidateFileLookupCache(); }
  // The path found for `relative`, or "-" when nothing is.
  std::string Find(const std::string& relative) {
    std::string path;
    if (!FindFileNoCase(dir.Folder() + "game", relative, path)) return "-";
    // Cuts off the temporary folder's own path, so expected results start with "game/" and show
    // the spelling stored on disk.
    return path.substr(dir.Folder().size());
  }
  void Add(const std::string& relative) { dir.Write("game/" + relative, "x"); }

  test::TempFolder dir;
};

TEST(FileLookup, PlainNames) {
  // A slash can't be a Shift-JIS trail byte, so it still separates after the lead byte 81. The
  // explicit length of 3 keeps the embedded null, where a plain literal would end at "a".
  const std::pair<std::string, bool> cases[] = {
      {"hero", true},      {"Hero1.PNG", true},
      {"...", true},       {So, true},
      {So + ".png", true}, {"\x85\\", true},  // 5C as a trail byte
      {"\x81", true},      {"", false},
      {".", false},        {"..", false},
      {"a/b", false},      {"a\\b", false},
      {"\\a", false},      {"C:x", false},
      {"a:b", false},      {So + "\\x", false},
      {"\xA0\\", false},  // A0 leads nothing
      {"\x81/", false},    {std::string("a\0b", 3), false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(IsPlainName(name), plain) << name;
}

TEST(FileLookup, SplitsAtSeparatorCharactersOnly) {
  const struct {
    std::string relative;
    bool ok;
    std::vector<std::string> parts;
  } cases[] = {
      {"CharSet\\Hero1.PNG", true, {"CharSet", "Hero1.PNG"}},
      {"a/b\\c", true, {"a", "b", "c"}},
      {So + "\\" + So, true, {So, So}},
      {"single", true, {"single"}},
      {"\\root", false, {}},
      {"/root", false, {}},
      {"a\\\\b", false, {}},
      {"a\\", false, {}},
      {"a\\..\\b", false, {}},
      {"a\\.\\b", false, {}},
      {"C:\\a", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> parts;
    EXPECT_EQ(SplitRelativePath(c.relative, parts), c.ok) << c.relative;
    // The parts are compared only on success; what a refused path leaves in the vector is not part
    // of the contract.
    if (c.ok) {
      EXPECT_EQ(parts, c.parts) << c.relative;
    }
  }
}

TEST_F(FileLookupTest, CaseDoesNotMatterEitherWay) {
  Add("charset/hero1.png");
  Add("System/Window.BMP");
  EXPECT_EQ(Find("CharSet\\Hero1.PNG"), "game/charset/hero1.png");
  EXPECT_EQ(Find("CHARSET/HERO1.png"), "game/charset/hero1.png");
  EXPECT_EQ(Find("system\\window.bmp"), "game/System/Window.BMP");
  EXPECT_EQ(Find("system\\window.png"), "-");
}

TEST_F(FileLookupTest, ShiftJisNamesAreFoundStoredOrConverted) {
  Add("Picture/" + So + ".PNG");       // unpacked keeping the bytes
  // The added "2" keeps the two files apart, so each lookup below has just one file it can match.
  Add("Picture/" + SoUtf8 + "2.png");  // unpacked into UTF-8
  EXPECT_EQ(Find("picture\\" + So + ".png"), "game/Picture/" + So + ".PNG");
  EXPECT_EQ(Find("Picture\\" + So + "2.PNG"), "game/Picture/" + SoUtf8 + "2.png");
}

TEST_F(FileLookupTest, TrailBytesThatLookLikeLettersKeepTheirCase) {
  Add("\x83\x61.png");  // 83 61 and 83 41 are different characters
  EXPECT_EQ(Find("\x83\x41.png"), "-");
  EXPECT_EQ(Find("\x83\x61.PNG"), "game/\x83\x61.png");
}

TEST_F(FileLookupTest, ExactSpellingWinsThenTheFirstInOrder) {
  Add("a.png");
  Add("A.png");
  EXPECT_EQ(Find("a.png"), "game/a.png");
  EXPECT_EQ(Find("A.png"), "game/A.png");
  // Neither file has this exact spelling, so order decides: "A" (0x41) sorts before "a" (0x61).
  EXPECT_EQ(Find("a.PNG"), "game/A.png");
}

TEST_F(FileLookupTest, OnlyRegularFilesInsideTheBaseAreFound) {
  Add("Picture/dir.png/inner");
  dir.Write("secret.png", "outside");
  Add("Sound/x.wav");
  // A pipe has a matching name but is not a regular file, and opening one to read could block
  // until a writer appears.
  ASSERT_EQ(::mkfifo((dir.Folder() + "game/Sound/pipe.wav").c_str(), 0600), 0);
  for (const char* relative : {"Picture\\dir.png", "..\\secret.png", "Sound\\..\\..\\secret.png",
                               "Sound\\pipe.wav", "\\secret.png"})
    EXPECT_EQ(Find(relative), "-") << relative;
  std::string path;
  EXPECT_FALSE(FindFileNoCase("", "game/Sound/x.wav", path));  // no base: not the current folder
  EXPECT_TRUE(
      FindEntryNoCase(dir.Folder() + "game", {"picture", "DIR.PNG"}, TEntryKind::Folder, path));
  EXPECT_FALSE(FindEntryNoCase(dir.Folder() + "game", {"Sound", ".."}, TEntryKind::Folder, path));
}

TEST_F(FileLookupTest, InvalidatingSeesNewFiles) {
  Add("Music/a.mid");
  // This miss gives the cache a chance to remember the folder without b.mid, which is what the
  // invalidation below has to undo.
  EXPECT_EQ(Find("music\\b.mid"), "-");
  Add("Music/b.mid");
  InvalidateFileLookupCache();
  EXPECT_EQ(Find("music\\b.mid"), "game/Music/b.mid");
  fs::remove(dir.Path() / "game" / "Music" / "b.mid");
  InvalidateFileLookupCache();
  EXPECT_EQ(Find("music\\b.mid"), "-");
}

}  // namespace
}  // namespace tessel
