#include "platform/shift_jis.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tessel {
namespace {

TEST(ShiftJis, LeadBytesAreTheTwoDoubleByteRanges) {
  const std::pair<int, bool> cases[] = {{0x41, false}, {0x5C, false}, {0x80, false}, {0x81, true},
                                        {0x9F, true},  {0xA0, false}, {0xA1, false}, {0xDF, false},
                                        {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
  for (const auto& [byte, lead] : cases)
    EXPECT_EQ(IsLeadByte(static_cast<uint8_t>(byte)), lead) << byte;
}

TEST(ShiftJis, StepsByCharacterAndNeverPastTheEnd) {
  // 'A', ソ (83 5C), half-width ｱ (B1), then a lead byte cut off by the end.
  const std::string text = "A\x83\x5C\xB1\x82";
  std::vector<std::pair<size_t, size_t>> chars;
  ForEachChar(text, [&](size_t index, size_t length) { chars.emplace_back(index, length); });
  const std::vector<std::pair<size_t, size_t>> expected = {{0, 1}, {1, 2}, {3, 1}, {4, 1}};
  EXPECT_EQ(chars, expected);
  EXPECT_EQ(CharLength(text, 5), 0u);
  EXPECT_EQ(NextChar(text, 1), 3u);
}

TEST(ShiftJis, ConvertsToUtf8AndReplacesWhatIsNoCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"Hero1", "Hero1"},
      {"\x83\x5C", "\xE3\x82\xBD"},                      // ソ, trail byte 0x5C
      {"\x82\xA0\x82\xA2", "\xE3\x81\x82\xE3\x81\x84"},  // あい
      {"\xB1", "\xEF\xBD\xB1"},                          // half-width ｱ
      {"\x80", "\xEF\xBF\xBD"},
      {"\xFD"
       "a",
       "\xEF\xBF\xBD"
       "a"},
      {"\x85\x40", "\xEF\xBF\xBD@"},  // an unassigned pair keeps its second byte
      {"a\x82", "a\xEF\xBF\xBD"},     // lead byte at the end
      {"", ""},
  };
  for (const auto& [sjis, utf8] : cases) EXPECT_EQ(ShiftJisToUtf8(sjis), utf8) << sjis;
}

TEST(ShiftJis, LowerCaseLeavesTrailBytesAlone) {
  // 83 41 is ア: its trail byte is the letter 'A' and must survive.
  EXPECT_EQ(ShiftJisLowerCase("HERO\x83\x41.PNG"), "hero\x83\x41.png");
  EXPECT_EQ(ShiftJisLowerCase("\xB1Z"), "\xB1z");
}

}  // namespace
}  // namespace tessel
