/*
 * Checks the vocabulary record, a set of texts each stored under its own chunk id. One test builds
 * the expected reset stream from a list of ids, another loads single chunks and looks at the field
 * they reach, and the rest cover skipped ids and the lookups of shop and inn terms. A reset
 * vocabulary still writes its empty texts, so a new id must be added to VocabularyIds at its
 * ascending place.
 */
#include "database/vocabulary.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/database/record_roundtrip.h"

namespace tessel {
namespace {

using test::LoadHex;
using test::SavedHex;

// Every chunk the vocabulary carries, ascending.
std::vector<int32_t> VocabularyIds() {
  std::vector<int32_t> ids;
  // Inclusive ranges. The numbers between them, such as 3 and 40, are not part of the record.
  const std::pair<int32_t, int32_t> ranges[] = {
      {2, 2},     {4, 39},    {41, 51},   {54, 64},   {67, 77},   {80, 89},   {92, 93},  {95, 95},
      {101, 108}, {110, 110}, {112, 112}, {114, 115}, {117, 140}, {146, 148}, {151, 153}};
  for (const auto& [first, last] : ranges)
    for (int32_t id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

TEST(Vocabulary, ResetWritesEveryTextEmptyAndReloadsByteExact) {
  TKivVocabulary v;
  std::vector<uint8_t> expected;
  for (const int32_t id : VocabularyIds()) {
    // Ids from 128 take two bytes, seven bits each: 140 is written as 81 0C. The fixed 0x81 holds
    // for 128 to 255, which covers the highest id here, 153. The 0 pushed after the id is the
    // length of an empty text.
    expected.push_back(static_cast<uint8_t>(id >= 128 ? 0x81 : id));
    if (id >= 128) expected.push_back(static_cast<uint8_t>(id - 128));
    expected.push_back(0);
  }
  expected.push_back(0);
  EXPECT_EQ(test::Saved(v), expected);
  TKivVocabulary back;
  test::LoadBytes(back, expected);
  EXPECT_EQ(test::Saved(back), expected);
}

TEST(Vocabulary, ChunksLandInTheirFields) {
  const struct {
    const char* chunk;
    std::function<const std::string&(const TKivVocabulary&)> field;
  } cases[] = {{"02", [](const TKivVocabulary& v) -> auto& {return v.FirstStrikeMessage;
}
}  // namespace
, {"0C", [](const TKivVocabulary& v) -> auto& {return v.KeptTexts[1];
}  // namespace tessel
}
, {"29", [](const TKivVocabulary& v) -> auto& {return v.Shops[0].Greeting;
}
}
, {"33", [](const TKivVocabulary& v) -> auto& {return v.Shops[0].Sold;
}
}
, {"36", [](const TKivVocabulary& v) -> auto& {return v.Shops[1].Greeting;
}
}
, {"3C", [](const TKivVocabulary& v) -> auto& {return v.Shops[1].BuyCountPrompt;
}
}
, {"4D", [](const TKivVocabulary& v) -> auto& {return v.Shops[2].Sold;
}
}
, {"50", [](const TKivVocabulary& v) -> auto& {return v.Inns[0].PriceIntro;
}
}
, {"59", [](const TKivVocabulary& v) -> auto& {return v.Inns[1].LeaveChoice;
}
}
, {"5F", [](const TKivVocabulary& v) -> auto& {return v.CurrencyUnit;
}
}
, {"69", [](const TKivVocabulary& v) -> auto& {return v.KeptTexts[26];
}
}
, {"70", [](const TKivVocabulary& v) -> auto& {return v.QuitCommand;
}
}
, {"81 0C", [](const TKivVocabulary& v) -> auto& {return v.Slot4Word;
}
}
, {"81 19", [](const TKivVocabulary& v) -> auto& {return v.QuitNo;
}
}
,
}
;
// The table mixes one-byte and two-byte ids and picks entries from each shop and inn, so a shifted
// index shows up.
for (const auto& c : cases) {
  TKivVocabulary v;
  // the chunk holds two Shift-JIS bytes
  LoadHex(v, std::string(c.chunk) + " 02 83 5C 00");
  // The bytes come back unconverted, including 0x5C, which alone would be a backslash.
  EXPECT_EQ(c.field(v), "\x83\x5C") << c.chunk;
}
}

TEST(Vocabulary, LoadStartsFromEmptyTextsAndSkipsUndeclaredIds) {
  TKivVocabulary v;
  v.VictoryMessage = "Won";
  v.Inns[1].StayChoice = "Stay";
  // Chunks 1 and 0x28 = 40 fall in gaps of the id list. Each is passed over with its one byte, and
  // the texts set above are cleared by the load.
  LoadHex(v, "01 01 41 28 01 42 00");
  EXPECT_EQ(v.VictoryMessage, "");
  EXPECT_EQ(v.Inns[1].StayChoice, "");
  // SavedHex takes a non-const reference, which a plain temporary cannot bind to; dereferencing
  // the unique_ptr gives an lvalue that lives until the statement ends.
  EXPECT_EQ(SavedHex(v), SavedHex(*std::make_unique<TKivVocabulary>()));
}

TEST(Vocabulary, ShopAndInnTermsOutsideTheirKindsAreNull) {
  TKivVocabulary v;
  // The result points into `v` itself and not to a copy, so it is valid only while `v` exists.
  EXPECT_EQ(v.GetShopTerms(2), &v.Shops[2]);
  EXPECT_EQ(v.GetShopTerms(3), nullptr);
  EXPECT_EQ(v.GetShopTerms(-1), nullptr);
  EXPECT_EQ(v.GetInnTerms(1), &v.Inns[1]);
  EXPECT_EQ(v.GetInnTerms(2), nullptr);
  EXPECT_EQ(v.GetInnTerms(-1), nullptr);
}

}  // namespace
}  // namespace tessel
