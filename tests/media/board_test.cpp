/*
 * Checks a 16-bit board's drawing calls pixel by pixel: plain, stretched, zoomed, rotated and
 * waved draws of paletted sheets, plus fills, board-to-board copies and export. The Reference
 * functions restate the drawing rules slowly and plainly; a test resets the board, computes the
 * expected pixels from that state, makes the real call and compares the whole picture. MakeSheet
 * gives each palette index its own colour, so a wrong pixel shows which index was read. Other
 * tests pin single pixels by hand or pass extreme numbers that the call only has to survive.
 */
#include "media/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/image/png.h"
#include "media/sheet.h"
#include "media/trig_tables.h"
#include "platform/stream.h"

namespace tessel {
namespace {

// White in 5-6-5, which is what Reset fills with. Test sheet colours run from 0x1000 to 0x10FF, so
// they can be confused neither with this value nor with the 0 of a cleared board.
constexpr uint16_t kUntouched = 0xFFFF;
// Colours[i] of the test sheets: a board pixel tells which index was drawn there.
constexpr uint16_t kIndexColor = 0x1000;

// Each test starts with a 32 x 24 board of kUntouched. A failing test writes its board as
// PNG into test_output/ (or $TEST_UNDECLARED_OUTPUTS_DIR) so a person can look at it.
class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(32, 24); }

  void TearDown() override {
    // Runs before the fixture is destroyed, so the board still holds the pixels of the failing
    // test.
    if (!HasFailure()) return;
    const char* env = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR");
    const std::filesystem::path folder = env ? env : "test_output";
    std::filesystem::create_directories(folder);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
    // Names of parameterised tests contain slashes, which would otherwise be taken as folders in
    // the path.
    std::replace(name.begin(), name.end(), '/', '_');
    TFileStream file((folder / name).string(), TFileMode::Create);
    WritePngImage(board.ToBitmap(), file);
    std::cerr << "board written to " << (folder / name).string() << "\n";
  }

  // Brightness is set before the fill because FillRect applies it; a leftover value of 50 would
  // give grey instead of kUntouched.
  void Reset(int32_t w, int32_t h) {
    board.SetSize(w, h);
    board.Brightness = 100;
    board.FillRect(TRect{0, 0, w, h}, 255, 255, 255);
  }

  // Copies the board as one row-major block, which relies on rows being stored without padding.
  // Pixel (x, y) is then at y * width + x, the indexing the Reference functions use.
  std::vector<uint16_t> Pixels() const {
    return std::vector<uint16_t>(board.GetBits(),
                                 board.GetBits() + board.GetWidth() * board.GetHeight());
  }

  uint16_t At(int32_t x, int32_t y) const { return board.ScanLine(y)[x]; }

  TVellumBoard board;
};

// A sheet whose pixel (x, y) is index(x, y) and whose Colors[i] is kIndexColor + i.
void MakeSheet(TVellumSheet& sheet, int32_t w, int32_t h, int (*index)(int, int)) {
  // The index callback is a plain function pointer, so a lambda passed here cannot capture. Its
  // result is cut to 8 bits.
  sheet.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(index(x, y));
  // Written straight into Colors, bypassing Palette. A draw with a different board brightness
  // would replace these values, so tests using such sheets keep the board at 100.
  for (int i = 0; i < 256; ++i) sheet.Colors[i] = static_cast<uint16_t>(kIndexColor + i);
}

// Neighbouring pixels differ, but the pattern repeats: (7, 0) and (0, 1) both give 7. On a 32 x 32
// sheet the largest value is 31 + 217 = 248, so nothing wraps.
int Diagonal(int x, int y) {
  return (x + 7 * y) & 255;
}
// Gives each pixel of a sheet up to 16 x 16 its own index. The value 0 appears only at (15, 15),
// where 256 wraps, so smaller sheets contain no see-through index.
int Grid(int x, int y) {
  return (1 + x + 16 * y) & 255;
}

// Expected board of a plain draw, pixel by pixel.
std::vector<uint16_t> ReferenceDraw(std::vector<uint16_t> pixels, int32_t bw, int32_t bh,
                                    const TVellumSheet& sheet, int32_t x, int32_t y,
                                    const TRect& s) {
  for (int32_t by = 0; by < bh; ++by)
    for (int32_t bx = 0; bx < bw; ++bx) {
      // Maps the board pixel back to the sheet. With x = 2 and a source starting at -3, board
      // column 5 reads sheet column 0, so the part of the source before the sheet leaves a gap
      // rather than shifting the picture.
      const int32_t sx = bx - x + s.Left, sy = by - y + s.Top;
      // The source rectangle is half open. An empty or inverted one fails this test for every
      // pixel and the board stays as it was.
      if (sx < s.Left || sx >= s.Right || sy < s.Top || sy >= s.Bottom) continue;
      if (sx < 0 || sy < 0 || sx >= sheet.Width() || sy >= sheet.Height()) continue;
      pixels[by * bw + bx] = sheet.Colors[sheet.ScanLine(sy)[sx]];
    }
  return pixels;
}

TEST_F(BoardTest, DrawClipsAtEveryEdge) {
  TVellumSheet sheet;
  MakeSheet(sheet, 10, 8, Grid);
  struct Case {
    const char* name;
    int32_t x, y;
    TRect source;
  };
  // The "off" cases touch the board's edge exactly: at x = -10 a sheet 10 wide ends at column -1,
  // and at x = 32 it starts one past the last column.
  const Case cases[] = {
      {"inside", 3, 4, {0, 0, 10, 8}},
      {"left", -4, 2, {0, 0, 10, 8}},
      {"right", 27, 2, {0, 0, 10, 8}},
      {"top", 5, -6, {0, 0, 10, 8}},
      {"bottom", 5, 20, {0, 0, 10, 8}},
      {"top left corner", -3, -5, {0, 0, 10, 8}},
      {"bottom right corner", 29, 22, {0, 0, 10, 8}},
      {"off the left", -10, 0, {0, 0, 10, 8}},
      {"off the right", 32, 0, {0, 0, 10, 8}},
      {"off the bottom", 0, 24, {0, 0, 10, 8}},
      {"source past the sheet's right", 2, 2, {6, 0, 14, 8}},
      {"source past the sheet's bottom", 2, 2, {0, 5, 10, 12}},
      {"source before the sheet", 2, 2, {-3, -2, 4, 4}},
      {"cell", 8, 8, {2, 3, 5, 6}},
      {"empty source", 8, 8, {5, 5, 5, 9}},
      {"inverted source", 8, 8, {5, 5, 2, 2}},
  };
  for (const Case& c : cases) {
    Reset(32, 24);
    const std::vector<uint16_t> expected =
        ReferenceDraw(Pixels(), 32, 24, sheet, c.x, c.y, c.source);
    board.Draw(c.x, c.y, c.source, sheet);
    // ASSERT stops at the first failing case, so the picture that TearDown saves is the one that
    // went wrong and not a later case.
    ASSERT_EQ(Pixels(), expected) << c.name;
  }
}

TEST_F(BoardTest, DrawAtMinusEightWritesTheInner24Square) {
  TVellumSheet sheet;
  MakeSheet(sheet, 32, 32, Diagonal);
  board.Draw(-8, -8, sheet.GetBounds(), sheet);
  // Board (0, 0) shows sheet (8, 8), and the last sheet column, 31, lands on board column 23.
  // Column 24 is the first one past it.
  EXPECT_EQ(At(0, 0), kIndexColor + Diagonal(8, 8));
  EXPECT_EQ(At(23, 23), kIndexColor + Diagonal(31, 31));
  EXPECT_EQ(At(24, 0), kUntouched);
  EXPECT_EQ(At(0, 23), kIndexColor + Diagonal(8, 31));
}

// Takes channels already reduced to 5, 6 and 5 bits. Nothing is masked, so a value above 31, 63 or
// 31 would spill into the next channel.
uint16_t Pack(int r, int g, int b) {
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

TEST_F(BoardTest, BlendWeights) {
  struct Case {
    const char* name;
    int32_t opacity;
    uint16_t source, dest, expected;
  };
  // The source weighs opacity + 1 and the board 256 - opacity, and the sum is shifted right by 8.
  // For "127 mixed", red is (20 * 128 + 4 * 129) >> 8 = 3076 >> 8 = 12. At 0 the source adds less
  // than 256, so the board value survives exactly. At 254 full red gives 31 * 255 >> 8 = 30.
  const Case cases[] = {
      {"0 leaves the board", 0, 0xFFFF, 0x0000, 0x0000},
      {"0 over white", 0, 0x0000, 0xFFFF, 0xFFFF},
      {"127 is half, rounded down", 127, 0xFFFF, 0x0000, Pack(15, 31, 15)},
      {"127 of black over white", 127, 0x0000, 0xFFFF, Pack(15, 31, 15)},
      {"127 mixed", 127, Pack(20, 40, 10), Pack(4, 8, 30), Pack(12, 24, 20)},
      {"254 is almost the source", 254, 0xFFFF, 0x0000, Pack(30, 62, 30)},
      {"254 of black over white", 254, 0x0000, 0xFFFF, 0x0000},
      {"255 copies", 255, Pack(20, 40, 10), Pack(4, 8, 30), Pack(20, 40, 10)},
      {"negative counts as 0", -40, 0xFFFF, 0x0000, 0x0000},
      {"above 255 is opaque", 1000, Pack(1, 2, 3), 0xFFFF, Pack(1, 2, 3)},
  };
  TVellumSheet sheet;
  sheet.SetSize(1, 1);
  sheet.ScanLine(0)[0] = 1;
  for (const Case& c : cases) {
    // SetSize instead of Reset is enough here: the single pixel is written by hand on the next
    // line and the brightness is still 100 from SetUp.
    board.SetSize(1, 1);
    board.ScanLine(0)[0] = c.dest;
    sheet.Colors[1] = c.source;
    sheet.Opacity = c.opacity;
    board.Draw(0, 0, sheet.GetBounds(), sheet);
    EXPECT_EQ(At(0, 0), c.expected) << c.name;
  }
}

TEST_F(BoardTest, BlendOfLongRowsMatchesThePixelRule) {
  // Rows long enough for the blend to work on many pixels at once, with a ragged end.
  TVellumSheet sheet;
  // Index 0 falls on every seventh pixel and starts at a different column in each row: 0, 5 and 3.
  // See-through pixels thus meet different positions within a group of pixels handled together.
  // Other indices reach at most 28 * 9 + 2 = 254.
  MakeSheet(sheet, 29, 3, [](int x, int y) { return (x * 37 + y * 11) % 7 == 0 ? 0 : x * 9 + y; });
  // Scatters the colours over all 16 bits, so a carry from one channel into another would show up.
  for (int i = 0; i < 256; ++i) sheet.Colors[i] = static_cast<uint16_t>(i * 0x9E37 + 0x1234);
  for (bool transparent : {false, true}) {
    for (int32_t opacity : {0, 1, 64, 127, 200, 254}) {
      // The board is rebuilt for each opacity, since the previous draw has changed the pixels the
      // next one would blend with.
      board.SetSize(29, 3);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 29; ++x)
          board.ScanLine(y)[x] = static_cast<uint16_t>(x * 0x3F1D + y * 0x77);
      std::vector<uint16_t> expected = Pixels();
      // The weights a and 257 - a add up to 257, not 256. That still cannot overflow a channel: 31
      // * 257 >> 8 is 31 and 63 * 257 >> 8 is 63.
      const uint32_t a = static_cast<uint32_t>(opacity) + 1;
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 29; ++x) {
          const uint8_t p = sheet.ScanLine(y)[x];
          // Skipping leaves the value copied from the board, which is what a see-through pixel
          // must show at any opacity.
          if (transparent && p == 0) continue;
          const uint32_t c = sheet.Colors[p], d = expected[y * 29 + x];
          const uint32_t r = ((c >> 11) * a + (d >> 11) * (257 - a)) >> 8;
          const uint32_t g = (((c >> 5) & 63) * a + ((d >> 5) & 63) * (257 - a)) >> 8;
          const uint32_t b = ((c & 31) * a + (d & 31) * (257 - a)) >> 8;
          expected[y * 29 + x] = static_cast<uint16_t>(r << 11 | g << 5 | b);
        }
      sheet.Transparent = transparent;
      sheet.Opacity = opacity;
      board.Draw(0, 0, sheet.GetBounds(), sheet);
      ASSERT_EQ(Pixels(), expected) << "opacity " << opacity << " transparent " << transparent;
    }
  }
}

TEST_F(BoardTest, TransparentIndexZeroNeverChangesTheBoard) {
  TVellumSheet sheet;
  MakeSheet(sheet, 2, 1, [](int x, int) { return x; });  // index 0, then 1
  sheet.Transparent = true;
  for (int32_t opacity : {0, 127, 254, 255}) {
    Reset(2, 1);
    sheet.Opacity = opacity;
    board.Draw(0, 0, sheet.GetBounds(), sheet);
    EXPECT_EQ(At(0, 0), kUntouched) << opacity;
    // Only at 255 is the neighbouring pixel a plain copy; at lower values it is blended with the
    // background and its exact colour is covered by the blend tests.
    if (opacity == 255) {
      EXPECT_EQ(At(1, 0), kIndexColor + 1);
    }
  }
  // The opacity is still 255 from the loop's last pass, so a source pixel that was wrongly treated
  // as visible would replace the board pixel outright.
  board.StretchDraw(TRect{0, 0, 2, 1}, sheet, TRect{0, 0, 1, 1});
  board.DrawRotated(0, 0, sheet, TRect{0, 0, 1, 1}, 0, 0, 0, 2.0);
  board.DrawWave(1, 0, sheet, TRect{0, 0, 1, 1}, 1, 0, 0, 32, 0, 2.0);
  EXPECT_EQ(At(0, 0), kUntouched);
}

TEST_F(BoardTest, BoardBrightnessIsTakenIntoTheSheet) {
  TVellumSheet sheet;
  sheet.SetSize(1, 1);
  sheet.ScanLine(0)[0] = 3;
  sheet.Palette[3] = TPaletteEntry{200, 100, 50};
  // Colors is derived from Palette and has to be rebuilt after an entry changes. Here 200 >> 3 =
  // 25, 100 >> 2 = 25 and 50 >> 3 = 6.
  sheet.RebuildColors();
  board.Brightness = 0;
  board.Draw(0, 0, sheet.GetBounds(), sheet);
  EXPECT_EQ(At(0, 0), 0) << "black, not nothing";
  EXPECT_EQ(sheet.Brightness, 0);
  EXPECT_EQ(sheet.Colors[3], 0);
  board.Brightness = 100;
  // The darkened colour was 0, which cannot be scaled back up. Getting 25, 25, 6 again shows that
  // the sheet recomputes from colours it has kept, not from its last result.
  board.Draw(1, 0, sheet.GetBounds(), sheet);
  EXPECT_EQ(At(1, 0), Pack(25, 25, 6));
  EXPECT_EQ(sheet.Brightness, 100);
}

TEST_F(BoardTest, FillRectAppliesBrightnessInEightBits) {
  struct Case {
    int32_t brightness;
    uint16_t expected;
  };
  // (200, 100, 50); at 150 the blue channel is 152 >> 3 = 19, where a sheet, working on the
  // 5-bit value 6, gets 18.
  const Case cases[] = {
      {100, Pack(25, 25, 6)}, {0, 0},   {50, Pack(12, 12, 3)}, {150, Pack(28, 44, 19)},
      {200, 0xFFFF},          {-10, 0}, {250, 0xFFFF},
  };
  for (const Case& c : cases) {
    board.Brightness = c.brightness;
    // Clipped to columns 0 to 2 and rows 0 and 1. Each case overwrites the same six pixels, so the
    // rest stays kUntouched without a Reset.
    board.FillRect(TRect{-5, -5, 3, 2}, 200, 100, 50);
    EXPECT_EQ(At(0, 0), c.expected) << c.brightness;
    EXPECT_EQ(At(2, 1), c.expected) << c.brightness;
    EXPECT_EQ(At(3, 1), kUntouched) << c.brightness;
    EXPECT_EQ(At(0, 2), kUntouched) << c.brightness;
  }
  board.Brightness = 100;
  board.FillRect(TRect{30, 20, 99, 99}, 0, 0, 0);
  EXPECT_EQ(At(31, 23), 0);
}

// Expected board of a scaled draw of a source inside the sheet.
std::vector<uint16_t> ReferenceStretch(std::vector<uint16_t> pixels, int32_t bw, int32_t bh,
                                       const TVellumSheet& sheet, const TRect& d, const TRect& s) {
  // Only the loop range is clipped; the mapping below still uses the full destination. For "left
  // edge", 24 columns wide from -9, board column 0 reads sheet column 9 * 12 / 24 = 4.
  for (int32_t by = std::max(d.Top, 0); by < std::min(d.Bottom, bh); ++by)
    for (int32_t bx = std::max(d.Left, 0); bx < std::min(d.Right, bw); ++bx) {
      // The offset is below the destination width, so the result stays below s.Right. For "odd
      // ratio" the last column gives 2 + 16 * 7 / 17 = 8, the last one before 9. The sheet's own
      // bounds are not checked, so callers must pass a source inside it.
      const int32_t sx = s.Left + (bx - d.Left) * s.Width() / d.Width();
      const int32_t sy = s.Top + (by - d.Top) * s.Height() / d.Height();
      pixels[by * bw + bx] = sheet.Colors[sheet.ScanLine(sy)[sx]];
    }
  return pixels;
}

TEST_F(BoardTest, StretchDrawScalesAndClips) {
  TVellumSheet sheet;
  MakeSheet(sheet, 12, 10, Grid);
  struct Case {
    const char* name;
    TRect dest, source;
  };
  const Case cases[] = {
      {"double", {2, 2, 26, 22}, {0, 0, 12, 10}},
      {"half", {1, 1, 7, 6}, {0, 0, 12, 10}},
      {"odd ratio", {3, 1, 20, 18}, {2, 1, 9, 8}},
      {"left edge", {-9, 0, 15, 20}, {0, 0, 12, 10}},
      {"right edge", {20, 3, 44, 13}, {0, 0, 12, 10}},
      {"top edge", {0, -7, 24, 13}, {0, 0, 12, 10}},
      {"bottom edge", {4, 15, 16, 40}, {0, 0, 12, 10}},
      {"all edges", {-5, -5, 40, 30}, {1, 1, 11, 9}},
  };
  for (const Case& c : cases) {
    Reset(32, 24);
    const auto expected = ReferenceStretch(Pixels(), 32, 24, sheet, c.dest, c.source);
    board.StretchDraw(c.dest, sheet, c.source);
    ASSERT_EQ(Pixels(), expected) << c.name;
  }
}

TEST_F(BoardTest, StretchDrawDoublesEveryPixel) {
  TVellumSheet sheet;
  MakeSheet(sheet, 16, 16, Grid);
  board.SetSize(32, 32);
  board.StretchDraw(TRect{0, 0, 32, 32}, sheet, sheet.GetBounds());
  for (int32_t j = 0; j < 16; ++j)
    for (int32_t i = 0; i < 16; ++i) {
      const uint16_t c = kIndexColor + Grid(i, j);
      // The top-left and bottom-right pixels of each 2 x 2 block are compared, which catches a
      // picture shifted by one pixel either way.
      ASSERT_EQ(At(2 * i, 2 * j), c);
      ASSERT_EQ(At(2 * i + 1, 2 * j + 1), c);
    }
}

TEST_F(BoardTest, StretchDrawWithEmptyOrHostileSpansDrawsNothing) {
  TVellumSheet sheet;
  MakeSheet(sheet, 8, 8, Grid);
  const std::pair<TRect, TRect> cases[] = {
      {{5, 5, 5, 10}, {0, 0, 8, 8}},    // no destination width
      {{5, 5, 9, 5}, {0, 0, 8, 8}},     // no destination height
      {{9, 5, 2, 10}, {0, 0, 8, 8}},    // inverted destination
      {{0, 0, 16, 16}, {3, 0, 3, 8}},   // no source width
      {{0, 0, 16, 16}, {0, 0, 8, -4}},  // inverted source
      {{0, 0, 16, 16}, {8, 0, 20, 8}},  // source wholly right of the sheet
      {{0, 0, 16, 16}, {-20, 0, -1, 8}},
      {{40, 0, 60, 8}, {0, 0, 8, 8}},  // destination wholly right of the board
      {{-60, 0, -1, 8}, {0, 0, 8, 8}},
      {{0, 30, 8, 90}, {0, 0, 8, 8}},
  };
  // No Reset is needed between cases, because each must leave the board untouched and ASSERT ends
  // the test at the first that does not.
  for (const auto& [dest, source] : cases) {
    board.StretchDraw(dest, sheet, source);
    ASSERT_EQ(Pixels(), std::vector<uint16_t>(32 * 24, kUntouched))
        << dest.Left << "," << dest.Top << "," << dest.Right << "," << dest.Bottom;
  }
  // Huge rectangles from game data neither overflow nor read outside the sheet.
  board.StretchDraw(TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, sheet, TRect{0, 0, 8, 8});
  // The width of this source, 4294967295, does not fit an int32_t. The resulting pixels are not
  // compared; the call only has to return without reading out of bounds.
  board.StretchDraw(TRect{0, 0, 32, 24}, sheet, TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  board.StretchDraw(TRect{-3, -3, 35, 27}, sheet, TRect{-1, -1, 9, 9});
}

TEST_F(BoardTest, DrawZoomedPlacement) {
  TVellumSheet sheet;
  MakeSheet(sheet, 16, 16, Grid);
  board.SetSize(64, 64);
  // The anchor (8, 8) of the sheet lands on (30, 30), so the picture covers 30 - 8 = 22 up to 37.
  // The background is 0 here, because SetSize and Clear leave black and not kUntouched.
  board.DrawZoomed(30, 30, sheet, sheet.GetBounds(), 8, 8, 1.0);
  EXPECT_EQ(At(22, 22), kIndexColor + Grid(0, 0));
  EXPECT_EQ(At(37, 37), kIndexColor + Grid(15, 15));
  EXPECT_EQ(At(38, 30), 0);

  board.Clear();
  // At zoom 2 the anchor offset doubles as well: 30 - 16 = 14 to 45. The anchor stays in place and
  // the picture grows around it.
  board.DrawZoomed(30, 30, sheet, sheet.GetBounds(), 8, 8, 2.0);
  EXPECT_EQ(At(14, 14), kIndexColor + Grid(0, 0));
  EXPECT_EQ(At(45, 45), kIndexColor + Grid(15, 15));
  EXPECT_EQ(At(13, 30), 0);
  EXPECT_EQ(At(46, 30), 0);

  // 30 - 4.5 and 30 + 4.5 round to the even 26 and 34.
  board.Clear();
  board.DrawZoomed(30, 30, sheet, TRect{0, 0, 6, 6}, 3, 3, 1.5);
  EXPECT_EQ(At(25, 30), 0);
  // The destination is 34 - 26 = 8 pixels wide for 6 source pixels. Row 30 reads source row 4 * 6
  // / 8 = 3, and column 33 reads 7 * 6 / 8 = 5.
  EXPECT_EQ(At(26, 30), kIndexColor + Grid(0, 3));
  EXPECT_EQ(At(33, 30), kIndexColor + Grid(5, 3));
  EXPECT_EQ(At(34, 30), 0);

  board.Clear();
  board.DrawZoomed(30, 30, sheet, sheet.GetBounds(), 8, 8, 0.0);
  board.DrawZoomed(30, 30, sheet, sheet.GetBounds(), 8, 8, -1.0);
  // NaN compares false with everything, so a test for zoom <= 0 alone would let it through.
  board.DrawZoomed(30, 30, sheet, sheet.GetBounds(), 8, 8, std::nan(""));
  EXPECT_EQ(Pixels(), std::vector<uint16_t>(64 * 64, 0));
}

// The rotation exactly as specified: corners, box, 16.16 stepping from each row's first
// column, and the inside test on the unsigned 16-bit source position of every pixel.
std::vector<uint16_t> ReferenceRotated(std::vector<uint16_t> pixels, int32_t bw, int32_t bh,
                                       const TVellumSheet& sheet, int32_t x, int32_t y,
                                       const TRect& src, int32_t ox, int32_t oy, int32_t a,
                                       double z) {
  if (z <= 0) return pixels;
  // A full turn has 256 steps, so an angle of 64 is a quarter turn.
  const double s = TableSin(a), c = TableCos(a);
  const int32_t w = src.Width(), h = src.Height();
  // The board position of the source's top-left corner: the anchor offset is rotated, scaled and
  // subtracted from the target point. The cast cuts towards zero.
  const int32_t x0 = static_cast<int32_t>(x - z * (ox * c - oy * s));
  const int32_t y0 = static_cast<int32_t>(y - z * (ox * s + oy * c));
  const int32_t x1 = static_cast<int32_t>(x0 + w * c * z),
                y1 = static_cast<int32_t>(y0 + w * s * z);
  const int32_t x2 = static_cast<int32_t>(x0 - h * s * z),
                y2 = static_cast<int32_t>(y0 + h * c * z);
  // Built on the already truncated x2 and y2, as x1 and x2 are built on x0. Computing the corners
  // straight from the exact values could move the box by a pixel and change which pixels are
  // visited.
  const int32_t x3 = static_cast<int32_t>(x2 + w * c * z),
                y3 = static_cast<int32_t>(y2 + w * s * z);
  const int32_t left = std::max(0, std::min({x0, x1, x2, x3}));
  const int32_t right = std::min(bw, std::max({x0, x1, x2, x3}));
  const int32_t top = std::max(0, std::min({y0, y1, y2, y3}));
  const int32_t bottom = std::min(bh, std::max({y0, y1, y2, y3}));
  // How far the source position moves for one board column, in 1/65536 pixel. At angle 0 and zoom
  // 2, du is 32768, so each source pixel fills two columns.
  const int32_t du = static_cast<int32_t>(65536 * c / z), dv = static_cast<int32_t>(-65536 * s / z);
  for (int32_t Y = top; Y < bottom; ++Y) {
    // The inverse of the rotation: the board offset is turned back, divided by the zoom and added
    // to the anchor. Starting each row afresh keeps the rounding error of du and dv from building
    // up over more than one row.
    int32_t U = static_cast<int32_t>(65536 * (((left - x) * c + (Y - y) * s) / z + src.Left + ox));
    int32_t V = static_cast<int32_t>(65536 * ((-(left - x) * s + (Y - y) * c) / z + src.Top + oy));
    for (int32_t X = left; X < right; ++X, U += du, V += dv) {
      // Taking the upper half of the unsigned value sends positions left of the sheet far to the
      // right: -0.5 is stored as -32768 and reads as 65535, which the test below rejects. Dividing
      // the signed value would give 0 and draw a false edge pixel.
      const uint16_t u = static_cast<uint16_t>(static_cast<uint32_t>(U) >> 16);
      const uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(V) >> 16);
      if (u < src.Left || u >= src.Right || v < src.Top || v >= src.Bottom) continue;
      pixels[Y * bw + X] = sheet.Colors[sheet.ScanLine(v)[u]];
    }
  }
  return pixels;
}

TEST_F(BoardTest, DrawRotatedMatchesTheSteppedRule) {
  TVellumSheet sheet;
  MakeSheet(sheet, 24, 20, Diagonal);
  struct Case {
    int32_t x, y;
    TRect source;
    int32_t ox, oy, angle;
    double zoom;
  };
  // Covers quarter turns, slanted angles, a negative angle, shrinking and enlarging, and anchors
  // on and off the board. The sources stay inside the 24 x 20 sheet, because ReferenceRotated does
  // not check the sheet's bounds.
  const Case cases[] = {
      {16, 12, {0, 0, 24, 20}, 12, 10, 0, 1.0},    {16, 12, {0, 0, 24, 20}, 12, 10, 64, 1.0},
      {16, 12, {0, 0, 24, 20}, 12, 10, 128, 1.0},  {16, 12, {0, 0, 24, 20}, 12, 10, 192, 1.0},
      {16, 12, {0, 0, 24, 20}, 12, 10, 32, 1.0},   {16, 12, {0, 0, 24, 20}, 12, 10, 17, 0.7},
      {16, 12, {4, 2, 16, 14}, 6, 6, 200, 1.9},    {0, 0, {0, 0, 24, 20}, 12, 10, 45, 1.3},
      {31, 23, {0, 0, 24, 20}, 0, 0, 100, 2.5},    {-10, 30, {0, 0, 24, 20}, 12, 10, 77, 3.0},
      {16, 12, {0, 0, 24, 20}, 12, 10, -20, 0.33}, {5, 5, {10, 10, 14, 14}, 2, 2, 250, 4.0},
  };
  for (const Case& c : cases) {
    Reset(32, 24);
    const auto expected =
        ReferenceRotated(Pixels(), 32, 24, sheet, c.x, c.y, c.source, c.ox, c.oy, c.angle, c.zoom);
    board.DrawRotated(c.x, c.y, sheet, c.source, c.ox, c.oy, c.angle, c.zoom);
    ASSERT_EQ(Pixels(), expected) << "angle " << c.angle << " zoom " << c.zoom;
  }
}

TEST_F(BoardTest, DrawRotatedPlacement) {
  TVellumSheet sheet;
  MakeSheet(sheet, 10, 10, Grid);
  board.DrawRotated(16, 12, sheet, sheet.GetBounds(), 3, 2, 0, 1.0);
  EXPECT_EQ(At(16, 12), kIndexColor + Grid(3, 2)) << "anchor on the point";
  EXPECT_EQ(At(13, 10), kIndexColor + Grid(0, 0));
  // With anchor (3, 2) on (16, 12) the picture starts at (13, 10), so its last pixel (9, 9) is at
  // (22, 19).
  EXPECT_EQ(At(22, 19), kIndexColor + Grid(9, 9));
  EXPECT_EQ(At(12, 12), kUntouched);

  // A quarter turn clockwise: right of the anchor goes below it, below goes to the left.
  Reset(32, 24);
  board.DrawRotated(16, 12, sheet, sheet.GetBounds(), 3, 2, 64, 1.0);
  EXPECT_EQ(At(16, 12), kIndexColor + Grid(3, 2));
  // Sheet (6, 2) is three pixels right of the anchor, so the turn puts it three rows below; (3, 5)
  // is three below and goes three to the left.
  EXPECT_EQ(At(16, 15), kIndexColor + Grid(6, 2));
  EXPECT_EQ(At(13, 12), kIndexColor + Grid(3, 5));

  Reset(32, 24);
  board.DrawRotated(16, 12, sheet, sheet.GetBounds(), 3, 2, 0, 0.0);
  board.DrawRotated(16, 12, sheet, sheet.GetBounds(), 3, 2, 0, -2.0);
  // Dividing by 1e-300 or multiplying by 1e300 gives positions far beyond int32_t. The board is
  // not compared afterwards; these calls only have to return.
  board.DrawRotated(16, 12, sheet, sheet.GetBounds(), 3, 2, 0, 1e-300);
  board.DrawRotated(16, 12, sheet, sheet.GetBounds(), 3, 2, 9, 1e300);
  // A source rectangle beyond the sheet reads only the sheet.
  board.DrawRotated(16, 12, sheet, TRect{-5, -5, 40, 40}, 3, 2, 30, 1.0);
}

// The wave exactly as specified, with column and row tables.
std::vector<uint16_t> ReferenceWave(std::vector<uint16_t> pixels, int32_t bw, int32_t bh,
                                    const TVellumSheet& sheet, int32_t x, int32_t y,
                                    const TRect& src, int32_t hw, int32_t hh, int32_t amp,
                                    int32_t period, int32_t phase, double z) {
  // The half sizes are truncated before use, so R - L is twice a whole number and can differ from
  // dw. At zoom 0.6 with hw = 8 the edges are 4 either side, 8 columns in all, while dw is 16 *
  // 0.6 cut to 9.
  const int32_t L = x - static_cast<int32_t>(hw * z), T = y - static_cast<int32_t>(hh * z);
  const int32_t R = x + static_cast<int32_t>(hw * z), B = y + static_cast<int32_t>(hh * z);
  int32_t dx = L, dy = T, sw = src.Width(), sh = src.Height();
  const int32_t dw = static_cast<int32_t>(sw * z);
  int32_t dh = static_cast<int32_t>(sh * z);
  int32_t sy = src.Top;
  // Cuts the span p, n to the range 0 to limit and shortens the partner span q, m in proportion.
  // It works on the variables passed in, so the second call below starts from what the first one
  // left.
  auto clip = [](int32_t& p, int32_t& q, int32_t& n, int32_t& m, int32_t limit) {
    if (p < 0) {
      const int32_t old = n;
      // For example, a destination starting at -15 and 32 high over 16 source rows keeps n = 17
      // rows. The source shrinks to 16 * 17 / 32 = 8 rows and its start moves to 120 / 17 = 7.
      n = n + p;
      // If nothing remains, n stays zero or negative and p is not moved; the check after the
      // clipping then ends the draw. It also avoids dividing by zero.
      if (n > 0) {
        m = m * n / old;
        q = q - (p * m) / n;
        p = 0;
      }
    }
    // Source rows 8 to 24 of a sheet 16 high keep n = 8 of 16 rows, and the 16 destination rows
    // shrink to 8 with them. The scale is unchanged.
    if (p + n > limit) {
      const int32_t old = n;
      n = limit - p;
      m = m * n / old;
      // A source row that is still partly visible must not round down to no row at all.
      if (m == 0) m = 1;
    }
  };
  // Source rows are fitted to the sheet first, then the resulting destination rows to the board.
  // Each step truncates, so the other order could pick different rows.
  clip(sy, dy, sh, dh, sheet.Height());
  clip(dy, sy, dh, sh, bh);
  // Besides empty spans, this keeps zero out of the divisors R - L, B - T, dh and period used
  // below.
  if (sh <= 0 || dh <= 0 || R <= L || B <= T || period <= 0) return pixels;
  std::vector<int32_t> cols(std::max(dw, 0)), rows(dh);
  // Scales by R - L, not dw, which is why the cap is needed: with 9 columns over an extent of 8,
  // column 8 would read 16 * 8 / 8 = 16, one past the source, and is held at 15.
  for (int32_t i = 0; i < dw; ++i) cols[i] = std::min(sw - 1, src.Width() * i / (R - L));
  // Rows are counted from the unclipped top T, so clipping does not change the scale; the part
  // already skipped through sy is subtracted again.
  for (int32_t j = 0; j < dh; ++j)
    rows[j] = std::min(sh - 1, src.Height() * (j + dy - T) / (B - T) - (sy - src.Top));
  for (int32_t j = 0; j < dh; ++j) {
    // The phase follows the source row, so zoom stretches the wave along with the picture. With
    // period 32 and zoom 1, row 8 is at 8 * 256 / 32 = 64, a quarter turn, and row 32 completes
    // the cycle.
    const int32_t shift =
        static_cast<int32_t>(TableSin((phase + (j * 256 * sh / dh) / period) % 256) * amp * z);
    // Columns are clipped row by row, because each row has its own shift. The bounds keep dx +
    // shift + i between 0 and bw - 1.
    for (int32_t i = std::max(0, -dx - shift); i < std::min(dw, bw - dx - shift); ++i)
      pixels[(dy + j) * bw + dx + shift + i] =
          sheet.Colors[sheet.ScanLine(sy + rows[j])[src.Left + cols[i]]];
  }
  return pixels;
}

TEST_F(BoardTest, DrawWaveMatchesTheTableRule) {
  TVellumSheet sheet;
  MakeSheet(sheet, 16, 16, Diagonal);
  struct Case {
    int32_t x, y;
    TRect source;
    int32_t hw, hh, amplitude, period, phase;
    double zoom;
  };
  // The cases near x = 2, x = 30, y = 1 and y = 22 run over each board edge in turn, and the last
  // source reaches eight rows past the sheet. Source columns stay on the sheet, since
  // ReferenceWave does not clip them.
  const Case cases[] = {
      {16, 12, {0, 0, 16, 16}, 8, 8, 0, 32, 0, 1.0},
      {16, 12, {0, 0, 16, 16}, 8, 8, 4, 32, 0, 1.0},
      {16, 12, {0, 0, 16, 16}, 8, 8, 3, 8, 100, 1.5},
      {16, 12, {0, 0, 16, 16}, 8, 8, 6, 32, 7, 0.6},
      {2, 12, {0, 0, 16, 16}, 8, 8, 5, 16, 0, 1.0},
      {30, 12, {0, 0, 16, 16}, 8, 8, 5, 16, 50, 1.0},
      {16, 1, {0, 0, 16, 16}, 8, 8, 2, 32, 0, 2.0},
      {16, 22, {0, 0, 16, 16}, 8, 8, 2, 32, 0, 2.0},
      {16, 12, {4, 4, 12, 12}, 4, 4, 10, 4, 3, 1.0},
      {16, 12, {0, 8, 16, 24}, 8, 8, 1, 32, 0, 1.0},
  };
  for (const Case& c : cases) {
    Reset(32, 24);
    const auto expected = ReferenceWave(Pixels(), 32, 24, sheet, c.x, c.y, c.source, c.hw, c.hh,
                                        c.amplitude, c.period, c.phase, c.zoom);
    board.DrawWave(c.x, c.y, sheet, c.source, c.hw, c.hh, c.amplitude, c.period, c.phase, c.zoom);
    ASSERT_EQ(Pixels(), expected) << "x " << c.x << " y " << c.y << " amplitude " << c.amplitude;
  }
}

TEST_F(BoardTest, DrawWaveEdgeCases) {
  TVellumSheet sheet;
  MakeSheet(sheet, 8, 8, Grid);
  board.DrawWave(16, 12, sheet, sheet.GetBounds(), 4, 4, 0, 32, 0, 1.0);
  for (int32_t row = 8; row < 16; ++row) {
    EXPECT_EQ(At(12, row), kIndexColor + Grid(0, row - 8)) << "amplitude 0 starts at L";
    EXPECT_EQ(At(11, row), kUntouched);
  }
  Reset(32, 24);
  // In turn: zero period, negative period, no half width, zero zoom and a source without rows.
  // Each must return before anything is divided or drawn.
  board.DrawWave(16, 12, sheet, sheet.GetBounds(), 4, 4, 5, 0, 0, 1.0);
  board.DrawWave(16, 12, sheet, sheet.GetBounds(), 4, 4, 5, -3, 0, 1.0);
  board.DrawWave(16, 12, sheet, sheet.GetBounds(), 0, 4, 5, 32, 0, 1.0);
  board.DrawWave(16, 12, sheet, sheet.GetBounds(), 4, 4, 5, 32, 0, 0.0);
  board.DrawWave(16, 12, sheet, TRect{0, 0, 8, 0}, 4, 4, 5, 32, 0, 1.0);
  EXPECT_EQ(Pixels(), std::vector<uint16_t>(32 * 24, kUntouched)) << "nothing drawn";
  // Huge shifts and a source beyond the sheet stay inside both.
  board.DrawWave(16, 12, sheet, sheet.GetBounds(), 4, 4, INT32_MAX, 1, 3, 1.0);
  board.DrawWave(16, 12, sheet, TRect{-4, -4, 20, 20}, 12, 12, 2, 32, 0, 1.0);
  // The scaled half size is 4e12, far outside int32_t, so the zoom has to be limited before it is
  // converted.
  board.DrawWave(0, 0, sheet, sheet.GetBounds(), 4, 4, 2, 32, 0, 1e12);
}

// A source rectangle partly off its sheet shows the sheet's pixels where they belong and
// nothing where the sheet has none; one wholly off shows nothing.
TEST_F(BoardTest, SourceRectanglesOffTheSheetDrawOnlyTheSheetsPixels) {
  TVellumSheet sheet;
  MakeSheet(sheet, 8, 8, Grid);
  board.StretchDraw(TRect{0, 0, 16, 1}, sheet, TRect{-4, 0, 4, 1});
  // Two board columns per source column: the first eight belong to source columns -4 to -1 and
  // stay untouched, and column 8 starts with sheet column 0.
  for (int32_t x = 0; x < 16; ++x)
    EXPECT_EQ(At(x, 0), x < 8 ? kUntouched : kIndexColor + Grid((x - 8) / 2, 0)) << x;
  Reset(32, 24);
  // Each source ends or starts exactly at the sheet's edge or lies beyond it. The right and bottom
  // sides are exclusive, so a source from -4 to 0 contains no sheet column.
  board.StretchDraw(TRect{0, 0, 8, 1}, sheet, TRect{-4, 0, 0, 1});
  board.StretchDraw(TRect{0, 0, 8, 3}, sheet, TRect{0, -9, 8, -6});
  board.StretchDraw(TRect{0, 0, 3, 8}, sheet, TRect{8, 0, 12, 8});
  board.DrawWave(16, 12, sheet, TRect{0, -8, 8, 0}, 4, 4, 2, 32, 0, 1.0);
  board.DrawWave(16, 12, sheet, TRect{-8, 0, 0, 8}, 4, 4, 2, 32, 0, 1.5);
  EXPECT_EQ(Pixels(), std::vector<uint16_t>(32 * 24, kUntouched)) << "wholly off: nothing";

  // Half above and half left of the sheet: rows 0 to 3 and columns 0 to 3 land in the
  // lower right quarter, the rest stays untouched.
  Reset(32, 24);
  // The picture's top is 12 - 4 = 8 and belongs to source row -4, so sheet row 0 lands on board
  // row 12. In the next call the left edge is 12, and sheet column 0 lands on column 16.
  board.DrawWave(16, 12, sheet, TRect{0, -4, 8, 4}, 4, 4, 0, 32, 0, 1.0);
  board.DrawWave(16, 4, sheet, TRect{-4, 0, 4, 8}, 4, 4, 0, 32, 0, 1.0);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      uint16_t expected = kUntouched;
      if (x >= 12 && x < 20 && y >= 12 && y < 16) expected = kIndexColor + Grid(x - 12, y - 12);
      if (x >= 16 && x < 20 && y >= 0 && y < 8) expected = kIndexColor + Grid(x - 16, y);
      ASSERT_EQ(At(x, y), expected) << x << ", " << y;
    }
}

// Drawing only some source rows puts on the board exactly what drawing the whole sheet
// does when the other rows are see-through: same place, same size, for every kind of draw,
// opaque or blended, and for row ranges partly or wholly off the sheet.
TEST_F(BoardTest, SourceRowsDrawLikeSeeThroughOtherRows) {
  using TDrawCall = void (*)(TVellumBoard&, TVellumSheet&, TSourceRows);
  // Each entry fixes one kind of draw with its geometry and leaves only the board, sheet and row
  // range open. The lambdas capture nothing, so they convert to plain function pointers.
  const TDrawCall draws[] = {
      [](TVellumBoard& b, TVellumSheet& s, TSourceRows r) {
        b.Draw(-3, 5, TRect{1, 2, 12, 10}, s, r);
      },
      [](TVellumBoard& b, TVellumSheet& s, TSourceRows r) {
        b.StretchDraw(TRect{2, -4, 29, 23}, s, TRect{-2, 1, 12, 10}, r);
      },
      [](TVellumBoard& b, TVellumSheet& s, TSourceRows r) {
        b.DrawZoomed(16, 12, s, s.GetBounds(), 6, 5, 1.0, r);
      },
      [](TVellumBoard& b, TVellumSheet& s, TSourceRows r) {
        b.DrawZoomed(16, 12, s, s.GetBounds(), 6, 5, 0.75, r);
      },
      [](TVellumBoard& b, TVellumSheet& s, TSourceRows r) {
        b.DrawRotated(15, 11, s, s.GetBounds(), 6, 5, 37, 1.3, r);
      },
      [](TVellumBoard& b, TVellumSheet& s, TSourceRows r) {
        b.DrawWave(16, 12, s, s.GetBounds(), 6, 5, 3, 32, 40, 1.6, r);
      },
  };
  // First is included and Last is not, so {6, 6} and the reversed {7, 2} select nothing. {20, 30}
  // lies wholly off the 10-row sheet, and the extreme limits must not overflow when they are
  // scaled or shifted.
  const TSourceRows rowRanges[] = {
      {0, 5},          {5, 10}, {3, 4}, {INT32_MIN, 2}, {8, 1000},
      {-5, INT32_MAX}, {6, 6},  {7, 2}, {20, 30},       {INT32_MIN, INT32_MAX}};
  constexpr int32_t kW = 12, kH = 10;
  for (const int32_t opacity : {255, 90}) {
    for (size_t d = 0; d < std::size(draws); ++d) {
      for (const TSourceRows& rows : rowRanges) {
        const std::string where = "draw " + std::to_string(d) + " rows " +
                                  std::to_string(rows.First) + ".." + std::to_string(rows.Last) +
                                  " opacity " + std::to_string(opacity);
        TVellumSheet whole, blanked;
        for (TVellumSheet* sheet : {&whole, &blanked}) {
          MakeSheet(*sheet, kW, kH, Grid);
          // Set on both sheets so that they differ in nothing but the blanked rows. Grid yields 1
          // to 156 at this size, so no pixel is see-through before the blanking.
          sheet->Transparent = true;
          sheet->Opacity = opacity;
        }
        for (int32_t y = 0; y < kH; ++y)
          if (y < rows.First || y >= rows.Last)
            std::fill(blanked.ScanLine(y), blanked.ScanLine(y) + kW, uint8_t{0});
        Reset(32, 24);
        // A default TSourceRows selects the whole sheet, so the expected picture comes from the
        // ordinary draw with the unwanted rows blanked.
        draws[d](board, blanked, TSourceRows{});
        const std::vector<uint16_t> expected = Pixels();
        Reset(32, 24);
        draws[d](board, whole, rows);
        ASSERT_EQ(Pixels(), expected) << where;
      }
    }
  }
}

TEST_F(BoardTest, CopyFromBoards) {
  TVellumBoard source;
  source.SetSize(4, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) source.ScanLine(y)[x] = static_cast<uint16_t>(1 + x + 4 * y);
  // Column 0 and row 2 of the source fall off the board. Board (0, 22) gets source (1, 0), which
  // is 2, and (2, 23) gets source (3, 1), which is 1 + 3 + 4 = 8.
  board.CopyFrom(-1, 22, TRect{0, 0, 4, 3}, source);
  EXPECT_EQ(At(0, 22), 2);
  EXPECT_EQ(At(2, 23), 8);
  EXPECT_EQ(At(3, 23), kUntouched);

  // Within one board, overlapping in both directions.
  for (int32_t shift : {1, -1}) {
    Reset(4, 4);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) board.ScanLine(y)[x] = static_cast<uint16_t>(1 + x + 4 * y);
    const std::vector<uint16_t> before = Pixels();
    // Source and target share memory, so the copying order matters: moving down needs the last row
    // first and moving up the first row first, or rows would be overwritten before they are read.
    // Both shifts are tried for that reason.
    board.CopyFrom(shift, shift, TRect{0, 0, 4, 4}, board);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        // Pixels that receive nothing keep their old value: with shift 1, (0, 0) stays 1 while (1,
        // 1) becomes 1.
        const int32_t sx = x - shift, sy = y - shift;
        const uint16_t want =
            (sx >= 0 && sx < 4 && sy >= 0 && sy < 4) ? before[sy * 4 + sx] : before[y * 4 + x];
        EXPECT_EQ(At(x, y), want) << shift << " at " << x << "," << y;
      }
  }
}

TEST_F(BoardTest, SizeStrideAndClear) {
  board.SetSize(5, 1);
  // With a single row there is no next row to measure to, so the stride is 0, not 10. Code that
  // needs the size of one row must use the width.
  EXPECT_EQ(board.Stride(), 0);
  board.SetSize(5, 3);
  EXPECT_EQ(board.Stride(), 10);
  // The stride counts bytes, 5 pixels of 2 bytes, while GetBits points to 16-bit pixels. So + 10
  // here means two rows of five pixels, not one stride.
  EXPECT_EQ(board.ScanLine(2), board.GetBits() + 10);
  board.FillRect(TRect{0, 0, 5, 3}, 255, 255, 255);
  board.SetSize(5, 3);  // same size: only cleared
  EXPECT_EQ(At(4, 2), 0);
  board.SetSize(-2, 7);
  // A negative width becomes 0 and the height is kept as given.
  EXPECT_EQ(board.GetWidth(), 0);
  EXPECT_EQ(board.GetHeight(), 7);
}

TEST_F(BoardTest, DrawToStretchesAndToBitmapWidens) {
  board.SetSize(2, 2);
  board.ScanLine(0)[0] = 0xF800;
  board.ScanLine(0)[1] = 0x07E0;
  board.ScanLine(1)[0] = 0x001F;
  board.ScanLine(1)[1] = 0xFFFF;
  std::vector<uint16_t> target(5 * 4, 7);
  // The second argument is the target's row length in bytes. The 2 x 2 board is doubled into
  // columns 1 to 4, so column 0 keeps its 7 and the last element, 3 * 5 + 4 = 19, shows the
  // bottom-right white.
  board.DrawTo(target.data(), 5 * 2, 5, 4, TRect{1, 0, 5, 4});
  EXPECT_EQ(target[0], 7);
  EXPECT_EQ(target[1], 0xF800);
  EXPECT_EQ(target[2], 0xF800);
  EXPECT_EQ(target[3], 0x07E0);
  EXPECT_EQ(target[3 * 5 + 4], 0xFFFF);
  const TBitmap picture = board.ToBitmap();
  EXPECT_EQ(picture.PixelFormat(), TPixelFormat::Bits24);
  const uint8_t* row = picture.ScanLine(0);
  // Bytes are in blue, green, red order, so the red pixel reads 0, 0, 255. Full 5- and 6-bit
  // channels must widen to 255; a plain shift would give 248 and 252.
  EXPECT_EQ((std::vector<int>{row[0], row[1], row[2], row[3], row[4], row[5]}),
            (std::vector<int>{0, 0, 255, 0, 255, 0}));
}

}  // namespace
}  // namespace tessel
