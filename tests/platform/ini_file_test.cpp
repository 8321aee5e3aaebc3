/*
 * Checks the reader and writer of the settings file. SetText or the file named in the constructor
 * supplies the text, and the Read methods look values up in it, falling back to the caller's
 * default. The Write methods edit that text in memory while keeping comments, order and spelling,
 * and nothing reaches the disk until UpdateFile replaces the file. Entries that could not be read
 * back are refused before the text changes.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "platform/exception.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

// Builds the settings from text held in memory, so the cases need no file on disk.
TIniFile Parsed(const std::string& text) {
  TIniFile ini("");
  ini.SetText(text);
  return ini;
}

// Section and key names ignore case and surrounding blanks. Only a matching pair of quotes is
// removed, which is how a value keeps its trailing space. The first '=' splits the line, and ';'
// starts a comment only at the beginning of a line. A key with nothing after '=' gives an empty
// string, not the default, and a header without its closing bracket still opens the section.
TEST(IniFile, ReadStringFollowsTheSettingsFileRules) {
  const struct {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"[Tessel]\nFullPackageFlag=1\n", "Tessel", "FullPackageFlag", "1"},
      {"[Tessel]\nFullPackageFlag=1\n", "TESSEL", "fullpackageflag", "1"},
      {"  [ Tessel ]  \r\n  Key  =  spaced value  \r\n", "Tessel", "Key", "spaced value"},
      {"[S]\nKey=\"quoted \"\n", "S", "Key", "quoted "},
      {"[S]\nKey='x'\n", "S", "Key", "x"},
      {"[S]\nKey=\"mixed'\n", "S", "Key", "\"mixed'"},
      {"[S]\nKey=a=b\n", "S", "Key", "a=b"},
      {"[S]\nKey=\n", "S", "Key", ""},
      {"[S]\nKey=a ;not a comment\n", "S", "Key", "a ;not a comment"},
      {"[S]\n;Key=1\n", "S", "Key", "default"},
      {"[S]\n  ; Key=1\n", "S", "Key", "default"},
      {"Key=1\n[S]\n", "S", "Key", "default"},  // before any section
      {"[A]\nKey=1\n[B]\n", "B", "Key", "default"},
      {"[S]\nKey=1\n[S]\nKey=2\n", "S", "Key", "1"},  // the first section wins
      {"[S]\nKey=1\nKEY=2\n", "S", "Key", "1"},
      {"[S]\nKey\n", "S", "Key", "default"},  // no '='
      {"[S\nKey=v\n", "S", "Key", "v"},
      {"[S]\nKey=last line without break", "S", "Key", "last line without break"},
      {"", "S", "Key", "default"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parsed(c.text).ReadString(c.section, c.key, "default"), c.expected) << c.text;
}

// Hexadecimal values may fill all 32 bits and are taken as two's complement, so $FFFFFFFF is -1,
// while $100000000 needs a 33rd bit and gives the default. Decimal values must fit the signed
// range: 2147483648 is one too many. Trailing characters or missing digits also give the default.
TEST(IniFile, ReadIntegerTakesWholeNumbersOnly) {
  const struct {
    const char* value;
    int32_t expected;
  } cases[] = {
      {"12", 12},
      {"-7", -7},
      {"+5", 5},
      {"$1F", 31},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", 99},
      {"$100000000", 99},
      {"12abc", 99},
      {"abc", 99},
      {"", 99},
      {"-", 99},
      {"1.5", 99},
      {"0x", 99},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parsed(std::string("[S]\nK=") + c.value + "\n").ReadInteger("S", "K", 99), c.expected)
        << c.value;
  EXPECT_EQ(Parsed("[S]\n").ReadInteger("S", "K", 99), 99);
}

// The word "true" is not an integer, so it yields whatever default was passed, even false.
TEST(IniFile, ReadBoolIsAnIntegerOtherThanZero) {
  const struct {
    const char* text;
    bool defaultValue;
    bool expected;
  } cases[] = {
      {"[S]\nK=1\n", false, true},  {"[S]\nK=0\n", true, false},     {"[S]\nK=2\n", false, true},
      {"[S]\nK=-1\n", false, true}, {"[S]\nK=true\n", false, false}, {"[S]\nK=true\n", true, true},
      {"[S]\n", true, true},        {"[S]\n", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Parsed(c.text).ReadBool("S", "K", c.defaultValue), c.expected) << c.text;
}

TEST(IniFile, WriteStringEditsInPlaceAndKeepsTheRest) {
  TIniFile ini = Parsed("; settings\n[Tessel]\nGameTitle=Old\nOther=1\n\n; tail\n[Next]\nA=1\n");
  ini.WriteString("tessel", "gametitle", "New");  // keeps the key as spelled in the file
  ini.WriteString("Tessel", "Added", "2");        // after the section's last key
  ini.WriteString("Fresh", "Key", "v");           // a new section at the end
  // Added goes directly below Other=1, ahead of the blank line, so the tail comment stays with the
  // section that follows it.
  EXPECT_EQ(ini.Text(),
            "; settings\n[Tessel]\nGameTitle=New\nOther=1\nAdded=2\n\n; tail\n[Next]\nA=1\n"
            "[Fresh]\nKey=v\n");
  EXPECT_EQ(ini.ReadString("Fresh", "KEY", ""), "v");
  ini.WriteInteger("Next", "A", -3);
  EXPECT_EQ(ini.ReadInteger("Next", "A", 0), -3);
}

// Each entry would read back as something else: a line break starts a new line, '=' ends the key
// early, a leading ';' makes a comment, and ']' closes the header early. A key of blanks is
// trimmed to nothing.
TEST(IniFile, WriteStringRefusesEntriesThatWouldBreakTheFile) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"S", "K", "two\nlines"}, {"S", "K", "cr\r"}, {"S", "a=b", "v"}, {"S", ";K", "v"},
               {"a]b", "K", "v"},        {"S\nT", "K", "v"}, {"", "K", "v"},    {"S", " ", "v"}};
  for (const auto& c : cases) {
    TIniFile ini("");
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), Exception) << c.section << c.key;
    EXPECT_EQ(ini.Text(), "");
  }
}

TEST(IniFile, MissingFileReadsAsEmpty) {
  test::TempFolder dir;
  TIniFile ini(dir.Folder() + "missing.ini");
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  EXPECT_FALSE(ini.ValueExists("S", "K"));
}

TEST(IniFile, UpdateFileReplacesTheFileAndLeavesNoTemporary) {
  test::TempFolder dir;
  const std::string path = dir.Write("Tessel.ini", "[Tessel]\r\nGameTitle=Old\r\n").string();
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Tessel", "GameTitle", ""), "Old");
  ini.WriteString("Tessel", "GameTitle", "New");
  ini.UpdateFile();
  EXPECT_EQ(TIniFile(path).ReadString("Tessel", "GameTitle", ""), "New");
  // A temporary file left behind would show up as a second entry.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(IniFile, UpdateFileIntoAMissingFolderRaisesAndWritesNothing) {
  test::TempFolder dir;
  TIniFile ini(dir.Folder() + "no/such/folder/x.ini");
  // Editing succeeds because it only touches memory; the missing folder matters first in
  // UpdateFile, which must not create it.
  ini.WriteString("S", "K", "v");
  EXPECT_THROW(ini.UpdateFile(), Exception);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Renaming a new file over the link itself would turn the link into a regular file and leave
// real.ini with the old value.
TEST(IniFile, UpdateFileThroughALinkReplacesItsTarget) {
  test::TempFolder dir;
  const auto target = dir.Write("real.ini", "[S]\nK=1\n");
  const auto link = dir.Path() / "link.ini";
  std::filesystem::create_symlink(target, link);
  TIniFile ini(link.string());
  ini.WriteString("S", "K", "2");
  ini.UpdateFile();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TIniFile(target.string()).ReadString("S", "K", ""), "2");
}

}  // namespace
}  // namespace tessel
