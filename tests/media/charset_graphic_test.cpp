/*
 * Takes a character sheet cache through its life: names become positions, sheets not asked for
 * between BeginUse and EndUse may be evicted, and one cell of a cached sheet is drawn onto a
 * board. The drawing tests use a synthetic sheet whose marker pixels tell which cell arrived, so
 * reading one pixel proves the choice. The eviction and clearing tests use names without files,
 * because a failed load still takes up a position in the cache.
 */
#include "media/graphics/charset_graphic.h"

#include <gtest/gtest.h>

#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

using test::BoardIndex;

// Each 24 x 32 cell's top-left pixel is 1 + column + 12 x row; everything else 200.
TBitmap MakeCharSheet() {
  // 288 x 256 holds 12 columns and 8 rows, so the markers run from 1 to 96. None equals 0 or the
  // filler 200, which lets one pixel identify its cell: column 4, row 6 gives 1 + 4 + 72 = 77.
  return test::MakePicture(288, 256, [](int x, int y) -> uint8_t {
    if (x % 24 == 0 && y % 32 == 0) return static_cast<uint8_t>(1 + x / 24 + 12 * (y / 32));
    return 200;
  });
}

// Requires a name whose file does not exist: it stays cached, blank.
void RequireMissing(TKivCharSetGraphic& cache, const std::string& name) {
  EXPECT_THROW(cache.Require(name), EFOpenError) << name;
}

TEST(CharSetGraphic, RequireReusesANameInAnyLetterCase) {
  test::TestGame game;
  game.Put("CharSet", "Hero", MakeCharSheet());
  TKivCharSetGraphic cache;
  EXPECT_EQ(cache.Require("Hero"), 0);
  EXPECT_EQ(cache.Require("hERO"), 0);
  EXPECT_EQ(cache.IndexOf("HERO"), 0);
  EXPECT_EQ(cache.IndexOf("Heroes"), -1);
  EXPECT_EQ(cache.Count(), 1);
  // Ends the test on null, because the next line dereferences the sheet.
  ASSERT_NE(cache.GetSheet(0), nullptr);
  EXPECT_EQ(cache.GetSheet(0)->ScanLine(0)[0], 1);
  EXPECT_EQ(cache.GetSheet(1), nullptr);
  EXPECT_EQ(cache.GetSheet(-1), nullptr);
}

TEST(CharSetGraphic, NamesCompareLettersWithoutCaseButDoubleByteCharactersExactly) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // 0x41 and 0x61 are the ASCII codes of A and a, but after the byte 0x83 they are part of a
  // two-byte character and must differ. In the fourth pair the hex escape ends at x, which is no
  // hex digit; a letter from a to f there would be read into the number.
  const Case cases[] = {
      {"Hero", "hero", true},
      {"Hero", "Hera", false},
      {"\x83\x41", "\x83\x61", false},  // trail bytes that look like letters stay exact
      {"\x83\x41x", "\x83\x41X", true},
      {"a\x83\x41", "A\x83\x41", true},
      {"ab", "abc", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(CharSetGraphic, MissingSheetStaysCachedBlankAndIsNotRetried) {
  test::TestGame game;
  TKivCharSetGraphic cache;
  RequireMissing(cache, "ghost");
  EXPECT_EQ(cache.Count(), 1);
  // The same name threw a moment ago; now it must return its position quietly.
  EXPECT_EQ(cache.Require("ghost"), 0);
  EXPECT_EQ(cache.GetSheet(0)->Width(), 288);
  EXPECT_EQ(cache.GetSheet(0)->ScanLine(255)[287], 0);
}

TEST(CharSetGraphic, EndUseEvictsUnusedSheetsOnlyWhileTwentyOrMoreAreCached) {
  test::TestGame game;
  struct Case {
    const char* what;
    int cached;
    std::vector<int> unused;  // positions not required again after BeginUse
    std::vector<int> kept;    // positions left afterwards
  };
  auto range = [](int from, int to) {
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
  };
  auto without = [&](int n, std::vector<int> gone) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
      if (std::find(gone.begin(), gone.end(), i) == gone.end()) v.push_back(i);
    return v;
  };
  // Eviction runs from the front and stops below twenty. With 25 cached and 0 to 6 unused,
  // removing 0 to 5 leaves 19, so 6 stays although unused. With 21 cached, removing 0 leaves 20,
  // removing 5 leaves 19, and 20 stays.
  const Case cases[] = {
      {"first seven unused: six go, the cache stops at 19", 25, range(0, 7), range(6, 25)},
      {"only the last unused: it is never examined", 25, {24}, range(0, 25)},
      {"small cache keeps everything", 10, range(0, 10), range(0, 10)},
      {"scattered unused", 21, {0, 5, 20}, without(21, {0, 5})},
  };
  for (const Case& c : cases) {
    TKivCharSetGraphic cache;
    // Keeps whatever the failed loads write to stderr out of the test log. Each round must end its
    // capture, since only one can be active at a time.
    testing::internal::CaptureStderr();
    for (int i = 0; i < c.cached; ++i) RequireMissing(cache, 's' + std::to_string(i));
    cache.BeginUse();
    for (int i = 0; i < c.cached; ++i) {
      // These names are already cached, so this marks them as used without throwing.
      if (std::find(c.unused.begin(), c.unused.end(), i) == c.unused.end())
        cache.Require('s' + std::to_string(i));
    }
    cache.EndUse();
    testing::internal::GetCapturedStderr();
    std::vector<int> kept;
    // Dropping the leading s gives back the original position, so the comparison checks the order
    // of the survivors too.
    for (int i = 0; i < cache.Count(); ++i) kept.push_back(std::stoi(cache.NameAt(i).substr(1)));
    EXPECT_EQ(kept, c.kept) << c.what;
  }
}

class CharSetDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    game_.Put("CharSet", "people", MakeCharSheet());
    index_ = cache_.Require("people");
    test::FillUntouched(board_, 64, 64);
  }

  test::TestGame game_;
  TKivCharSetGraphic cache_;
  int32_t index_ = -1;
  TVellumBoard board_;
};

TEST_F(CharSetDrawTest, DrawsTheCellOfCharacterDirectionAndPatternAboveTheFeet) {
  struct Case {
    int32_t character, direction, pattern;
    int sourceColumn, sourceRow;  // in cells of 24 x 32
  };
  // Four characters lie side by side, each 3 cells wide and 4 high. Character 5 starts at column
  // 3, row 4; pattern 3 adds 1 and direction 2 adds 2, giving cell (4, 6).
  const Case cases[] = {
      {0, 0, 0, 0, 0},  {5, 2, 3, 4, 6},   // (96, 192): pattern 3 shows pattern 1
      {3, 3, 2, 11, 3}, {7, 1, 0, 9, 5},   // direction 1 of the lower right character
      {2, 7, 1, 7, 0},  {6, -1, 0, 6, 4},  // other directions draw row 0
  };
  for (const Case& c : cases) {
    test::FillUntouched(board_, 64, 64);
    // The position is the middle of the feet: x 30, y 40 puts the cell at x 18 to 41 and y 8 to
    // 39.
    cache_.DrawCharacter(board_, 30, 40, index_, c.character, c.direction, c.pattern, 0);
    EXPECT_EQ(BoardIndex(board_, 30 - 12, 40 - 32), 1 + c.sourceColumn + 12 * c.sourceRow)
        << c.character << " " << c.direction << " " << c.pattern;
    EXPECT_EQ(BoardIndex(board_, 30 + 11, 40 - 1), 200);
    EXPECT_EQ(board_.ScanLine(40)[30], test::kUntouched);       // nothing below the feet
    EXPECT_EQ(board_.ScanLine(39)[30 + 12], test::kUntouched);  // nor right of the cell
  }
}

TEST_F(CharSetDrawTest, BushModesDrawTheLowerRowsAtHalfOpacity) {
  struct Case {
    int32_t bushMode, translucency;
    int32_t upperOpacity, lowerOpacity, lowerRows;  // opacity -1: row not drawn
  };
  // Each translucency level takes 30 from 255, held within 0 to 255, and the bush rows get half,
  // rounded down: level 2 gives 195 and 97. Mode 3 halves all 32 rows, so its upper part is empty.
  const Case cases[] = {
      {0, 0, 255, 255, 0}, {1, 2, 195, 97, 11},   {2, 0, 255, 127, 16}, {3, 1, 112, 112, 32},
      {4, 0, -1, -1, 0},   {1, -2, 255, 127, 11}, {0, 12, 0, 0, 0},
  };
  TVellumSheet& sheet = *cache_.GetSheet(index_);
  for (const Case& c : cases) {
    // The reference: the same cell drawn directly at the expected opacities.
    TVellumBoard expected;
    test::FillUntouched(expected, 64, 64);
    if (c.upperOpacity >= 0) {
      // This is the cache's own sheet, so DrawCharacter below starts with the opacity left here
      // and has to set its own.
      sheet.Opacity = c.upperOpacity;
      expected.Draw(18, 8, RectOfSize(0, 0, 24, 32 - c.lowerRows), sheet);
      sheet.Opacity = c.lowerOpacity;
      expected.Draw(18, 8 + 32 - c.lowerRows, RectOfSize(0, 32 - c.lowerRows, 24, c.lowerRows),
                    sheet);
    }
    test::FillUntouched(board_, 64, 64);
    cache_.Translucency = c.translucency;
    cache_.DrawCharacter(board_, 30, 40, index_, 0, 0, 0, c.bushMode);
    EXPECT_TRUE(test::SameBoards(board_, expected)) << "bush mode " << c.bushMode;
  }
}

TEST_F(CharSetDrawTest, TransparencyAndGreyComeFromTheCache) {
  TVellumSheet& sheet = *cache_.GetSheet(index_);
  cache_.Transparent = 1;
  cache_.Gray = 1;
  cache_.DrawCharacter(board_, 30, 40, index_, 0, 0, 0, 0);
  EXPECT_TRUE(sheet.Transparent);
  EXPECT_EQ(sheet.Control.Gray, 0);
  EXPECT_EQ(sheet.Control.Red, 100);
  cache_.Transparent = 0;
  // Drawing again with the flags off shows that the sheet's settings are rewritten, not left over
  // from the grey draw.
  cache_.Gray = 0;
  cache_.DrawCharacter(board_, 30, 40, index_, 0, 0, 0, 0);
  EXPECT_FALSE(sheet.Transparent);
  EXPECT_EQ(sheet.Control.Gray, 100);
}

TEST_F(CharSetDrawTest, UnknownSheetsAndCellsOffTheSheetDrawNothing) {
  cache_.DrawCharacter(board_, 30, 40, 5, 0, 0, 0, 0);
  cache_.DrawCharacter(board_, 30, 40, -1, 0, 0, 0, 0);
  // Cells from data far outside the sheet's layout, and positions far off the board.
  cache_.DrawCharacter(board_, 30, 40, index_, 8, 0, 0, 0);
  // Multiplying or offsetting these extremes by the cell size would leave the 32-bit range.
  cache_.DrawCharacter(board_, 30, 40, index_, INT32_MAX, 0, INT32_MAX, 0);
  cache_.DrawCharacter(board_, 30, 40, index_, INT32_MIN, 3, INT32_MIN, 2);
  cache_.DrawCharacter(board_, INT32_MIN, INT32_MAX, index_, 0, 0, 0, 1);
  // One board collects all the calls above, so a stray pixel from any of them fails here; the
  // assert stops at the first.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(board_.ScanLine(y)[x], test::kUntouched);
}

TEST(CharSetGraphic, ClearEmptiesTheCacheAndResetsTheFlags) {
  test::TestGame game;
  TKivCharSetGraphic cache;
  RequireMissing(cache, "a");
  cache.Transparent = 1;
  cache.Translucency = 3;
  cache.Gray = 1;
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.Transparent, 0);
  EXPECT_EQ(cache.Translucency, 0);
  EXPECT_EQ(cache.Gray, 0);
}

}  // namespace
}  // namespace tessel
