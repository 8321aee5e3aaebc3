/*
 * Checks the drawing calls of TKivSystemGraphic by feeding it pictures whose palette indices
 * encode the area and cell they lie in, so that an index read back after a call tells which source
 * pixel was used. The fixture writes those pictures and two tiny BDF fonts into a temporary game,
 * loads them, and hands each test a fresh graphic and board. Text and window tests draw into a
 * sheet prefilled with a sentinel index, while board tests look up indices and read -1 where
 * nothing was drawn. A separate test composes a whole scene from pictures drawn by code, writes it
 * as a PNG and compares a hash of its pixels. The last test only has to finish: it sends extreme
 * integers through the drawing calls.
 */
#include "media/graphics/system_graphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "database/autotile.h"
#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "tests/media/graphics_fixtures.h"

namespace tessel {
namespace {

using test::BoardIndex;

constexpr uint8_t kSentinel = 7;  // what a text sheet holds before drawing
// The next two indices are stored in single pixels of the skin, at (16, 32) and (0, 32). They lie
// outside the ranges of the other skin areas except the background, so a shadow pixel cannot be
// mistaken for border, cursor, digit or text colour.
constexpr uint8_t kShadow = 79;
constexpr uint8_t kBackIndex = 78;
const TPaletteEntry kBackColor{10, 20, 30};

// Window background pixel (sx, sy) of the test skin; (3, 0) is index 0.
uint8_t Background(int sx, int sy) {
  if (sx == 3 && sy == 0) return 0;
  // Values run from 1 to 200 and repeat after 200 pixels, so index 0 occurs at (3, 0) alone.
  // Example: (8, 8) gives 1 + 264 % 200 = 65.
  return static_cast<uint8_t>(1 + (sx + 32 * sy) % 200);
}

// Text colour 0's cell varies from pixel to pixel so that a wrong source offset shows.
uint8_t ColorZero(int lx, int ly) {
  // Within a 16 x 16 cell the sum is at most 15 + 45 = 60, so values stay between 130 and 190,
  // clear of the flat colour cells' 101 to 119. Example: (2, 4) gives 130 + 14 = 144.
  return static_cast<uint8_t>(130 + (lx + 3 * ly) % 120);
}

// The System picture of the tests: every area filled with values that name it.
TBitmap MakeSystemPicture() {
  // Index ranges by area: border pieces 10 to 25, cursor frames 30 to 61, icons 62 to 77, the two
  // marker pixels 78 and 79, digits 80 to 89, colon 90, shadow cells 91 and 92, filler 93, text
  // colours from 100 up. Tests compute expected values from these, so moving a range means
  // changing their tables too.
  TBitmap picture = test::MakePicture(160, 80, [](int x, int y) -> uint8_t {
    if (y < 32) {
      if (x < 32) return Background(x, y);
      const int lx = x % 8, ly = y % 8;
      const int pc = (x % 32) / 8, pr = y / 8;
      // The last pixel of each border piece is index 0. That one hole lets tests see whether a
      // border is drawn with index 0 left out.
      if (x < 64) return lx == 7 && ly == 7 ? 0 : static_cast<uint8_t>(10 + pc + 4 * pr);
      // Two cursor frames of 4 x 4 pieces sit side by side. Example: x = 104, y = 16 is frame 1,
      // column 1, row 2, which gives 30 + 16 + 1 + 8 = 55.
      if (x < 128) return static_cast<uint8_t>(30 + 16 * ((x - 64) / 32) + pc + 4 * pr);
      return static_cast<uint8_t>(62 + (x - 128) / 8 + 4 * (y / 8));  // icons
    }
    if (y < 48) {
      // Only one pixel of each marker cell carries its index; the rest falls through to 93, so
      // reading a neighbouring pixel by mistake gives a wrong colour.
      if (x == 0 && y == 32) return kBackIndex;
      if (x == 16 && y == 32) return kShadow;
      if (x >= 32 && x < 112) return static_cast<uint8_t>(80 + (x - 32) / 8);
      if (x >= 112 && x < 120) return 90;
      if (x >= 128 && x < 144) return 91;
      if (x >= 144) return 92;
      return 93;
    }
    // Twenty colour cells in two rows of ten. Pixel (48, 64) is 3 + 10 * 1 = 13, so that cell
    // holds 113.
    const int c = x / 16 + 10 * ((y - 48) / 16);
    if (c == 0) return ColorZero(x % 16, (y - 48) % 16);
    return static_cast<uint8_t>(100 + c);
  });
  // Gives the marker index a colour of its own, which the loading test expects back from
  // GetBackColor.
  picture.Palette[kBackIndex] = kBackColor;
  return picture;
}

// System2: battle cursors, three gauges and digits.
TBitmap MakeSystem2Picture() {
  // Battle arrow cells are 150 to 152 and 155 to 157, with index 0 to their right. Gauge kind k
  // takes the 16 rows from 32 + 16 k and five cells from 160 + 5 k; digit d is 180 + d. Example:
  // (48, 50) is kind 1, cell 3, so 168.
  return test::MakePicture(80, 96, [](int x, int y) -> uint8_t {
    if (y < 16) return x < 48 ? static_cast<uint8_t>(150 + x / 16) : 0;
    if (y < 32) return x < 48 ? static_cast<uint8_t>(155 + x / 16) : 0;
    if (y < 80) return static_cast<uint8_t>(160 + 5 * (y / 16 - 2) + x / 16);
    return static_cast<uint8_t>(180 + x / 8);
  });
}

TBitmap MakeFramePicture() {
  // A band four pixels wide holds 190 and the inside is 0, so drawing the frame must leave the
  // middle of the screen alone.
  return test::MakePicture(320, 240, [](int x, int y) -> uint8_t {
    return x < 4 || y < 4 || x >= 316 || y >= 236 ? 190 : 0;
  });
}

// A BDF font whose glyphs are the listed lit pixels, each in a full 12 x 12 cell whose top
// row is the cell's top row.
std::string BdfFont(const std::map<int, std::vector<std::pair<int, int>>>& glyphs) {
  std::string s =
      "STARTFONT 2.1\nFONT -test-probe-medium-r-normal--12-120-75-75-c-120-iso10646-1\n"
      "SIZE 12 75 75\nFONTBOUNDINGBOX 12 12 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 10\n"
      "FONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n";
  s += "CHARS " + std::to_string(glyphs.size()) + "\n";
  // The map yields the glyphs in ascending code order, and its size is the count already written
  // in the CHARS line, so the two agree.
  for (const auto& [code, pixels] : glyphs) {
    s += "STARTCHAR u" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
         "\nSWIDTH 1000 0\nDWIDTH 12 0\nBBX 12 12 0 -2\nBITMAP\n";
    for (int y = 0; y < 12; ++y) {
      // BDF pads each 12-pixel row to 16 bits with the leftmost pixel in the top bit. The top row
      // of kGlyphA lights columns 0 and 2: 0x8000 | 0x2000 gives the line A000, and its second row
      // gives 4000. Columns must stay below 12 to lie inside the box.
      unsigned row = 0;
      for (auto [px, py] : pixels)
        if (py == y) row |= 0x8000u >> px;
      // Four hex digits, a newline and the terminator need six bytes.
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X\n", row);
      s += hex;
    }
    s += "ENDCHAR\n";
  }
  return s + "ENDFONT\n";
}

// The glyph of "A" in the test font: (0, 0) and (2, 0) above (1, 1), so that the shadow of
// (0, 0) falls on the glyph pixel (1, 1).
const std::vector<std::pair<int, int>> kGlyphA = {{0, 0}, {2, 0}, {1, 1}};

class SystemGraphicTest : public testing::Test {
 protected:
  // Pictures and fonts have to be in the game folder before the graphic is built and loaded, since
  // LoadGraphics looks the pictures up by name and raises when one is missing.
  void SetUp() override {
    game_.Put("System", "skin", MakeSystemPicture());
    game_.Put("System2", "skin2", MakeSystem2Picture());
    game_.Put("Frame", "frame", MakeFramePicture());
    // Glyphs are listed by Unicode value, whereas the tests pass Shift-JIS bytes: 82 A0 is 0x3042,
    // 81 41 is 0x3001 and 81 42 is 0x3002. Each glyph lights different pixels, so a swapped
    // character shows up in a comparison.
    game_.PutFile("fonts/TsFont.bdf", BdfFont({{'A', kGlyphA},
                                               {'B', {{5, 11}}},
                                               {'$', {{3, 3}}},
                                               {'1', {{0, 5}}},
                                               {0x3042, {{0, 0}, {11, 11}}},  // hiragana a
                                               {0x3001, {{1, 10}}},           // comma mark
                                               {0x3002, {{2, 10}}}}));        // full stop mark
    // The second face has a different "A", a single pixel at (4, 4), which is how the SetFont test
    // tells the faces apart.
    game_.PutFile("fonts/TsGlyph.bdf", BdfFont({{'A', {{4, 4}}}}));
    const std::string fonts = (game_.Dir().Path() / "fonts").string();
    // Nothing is put into this folder here, so fonts installed on the machine do not decide what
    // the tests see. The sample test builds its graphic without this argument and does depend on
    // them.
    const std::string noSystemFonts = (game_.Dir().Path() / "none").string();
    // The graphic takes ownership of the rasterizer through the unique_ptr.
    graphic_ = std::make_unique<TKivSystemGraphic>(
        std::make_unique<TFontRasterizer>(std::vector<std::string>{fonts}, noSystemFonts));
    graphic_->LoadGraphics("skin", "skin2", "frame");
    // Selects TsFont, the face nearly all the text tests rely on; passing false selects TsGlyph.
    graphic_->SetFont(true);
    test::FillUntouched(board_, 64, 32);
  }

  // A sheet of w x h holding kSentinel everywhere.
  static std::unique_ptr<TVellumSheet> TextSheet(int32_t w, int32_t h) {
    auto sheet = std::make_unique<TVellumSheet>();
    sheet->SetSize(w, h);
    sheet->FillRect(sheet->GetBounds(), kSentinel);
    return sheet;
  }

  // Compares palette indices only, not palettes or opacity. The sizes are checked first because
  // std::equal reads as many pixels from b as a has. The rows are taken to be contiguous.
  static bool SameSheets(const TVellumSheet& a, const TVellumSheet& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Pixels(), a.Pixels() + a.Width() * a.Height(), b.Pixels());
  }

  // A pixel drawn with index 7 would count as untouched, so this suits text and borders, whose
  // indices differ from 7, but not the window background, which contains 7 at (6, 0).
  static bool Untouched(const TVellumSheet& s) {
    return std::all_of(s.Pixels(), s.Pixels() + s.Width() * s.Height(),
                       [](uint8_t p) { return p == kSentinel; });
  }

  test::TestGame game_;
  std::unique_ptr<TKivSystemGraphic> graphic_;
  TVellumBoard board_;
};

TEST_F(SystemGraphicTest, TextPixelsTakeTheColourCellAndAShadowThatGlyphPixelsCover) {
  auto sheet = TextSheet(40, 24);
  // Glyph pixel (gx, gy) is expected at (10 + gx, 5 + 2 + gy), because a glyph's top row lies two
  // rows below the given y, and a shadow falls one pixel right and one down.
  graphic_->DrawText(*sheet, 10, 5, "A", 0);
  std::map<std::pair<int, int>, uint8_t> expected = {
      {{10, 7}, ColorZero(2, 4)},  // glyph (0, 0): colour pixel (2 + 0, 4 + 0)
      {{12, 7}, ColorZero(4, 4)},  // glyph (2, 0)
      {{11, 8}, ColorZero(3, 5)},  // glyph (1, 1) wins over the shadow of (0, 0)
      {{13, 8}, kShadow},          // shadow of (2, 0)
      {{12, 9}, kShadow},          // shadow of (1, 1)
  };
  // Every pixel of the sheet is compared, so a stray pixel fails the test as surely as a missing
  // one.
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      const auto it = expected.find({x, y});
      EXPECT_EQ(sheet->ScanLine(y)[x], it == expected.end() ? kSentinel : it->second)
          << "(" << x << ", " << y << ")";
    }
  }
}

TEST_F(SystemGraphicTest, ShadowIndexZeroDrawsNoShadow) {
  // The marker is cleared after loading, so the test passes only if the shadow index in effect
  // follows the sheet and was not fixed by LoadGraphics. The pixels (13, 8) and (12, 9) were
  // shadow in the test above.
  graphic_->SystemSheet().ScanLine(32)[16] = 0;
  auto sheet = TextSheet(40, 24);
  graphic_->DrawText(*sheet, 10, 5, "A", 0);
  EXPECT_EQ(sheet->ScanLine(8)[13], kSentinel);
  EXPECT_EQ(sheet->ScanLine(9)[12], kSentinel);
  EXPECT_EQ(sheet->ScanLine(8)[11], ColorZero(3, 5));
}

TEST_F(SystemGraphicTest, ColourNumbersSelectTheirCellAndWrap) {
  // Colour numbers wrap modulo 20 and stay non-negative: 20 becomes 0, and -7 becomes 13, hence
  // 113. A plain C++ remainder would leave -7 and point outside the cells.
  const std::pair<int32_t, uint8_t> cases[] = {
      {0, ColorZero(2, 4)}, {5, 105}, {13, 113}, {19, 119}, {20, ColorZero(2, 4)}, {-7, 113}};
  for (auto [color, index] : cases) {
    auto sheet = TextSheet(40, 24);
    graphic_->DrawText(*sheet, 10, 5, "A", color);
    EXPECT_EQ(sheet->ScanLine(7)[10], index) << color;
  }
}

TEST_F(SystemGraphicTest, EscapesAndHalfSpacesLayOutLikeSingleUnits) {
  struct Piece {
    int32_t x;
    std::string unit;
  };
  struct Case {
    std::string text;
    std::vector<Piece> same;  // the text draws like these units drawn one by one
  };
  // Byte 01 advances three pixels, a plain character six, and a glyph escape or two-byte character
  // twelve. A dollar sign that starts no glyph escape shows as itself, and a doubled one shows
  // once. The literals are split after hex escapes because C++ would otherwise read a following
  // "A" as a further hex digit, turning 01 into 1A.
  const Case cases[] = {
      {"\x01"
       "A",
       {{3, "A"}}},
      {"A\x01"
       "A",
       {{0, "A"}, {9, "A"}}},
      {"$$A", {{0, "$"}, {6, "A"}}},
      {"$1", {{0, "$"}, {6, "1"}}},
      {"A$", {{0, "A"}, {6, "$"}}},
      {"$AA", {{0, "$A"}, {12, "A"}}},
      {"\x82\xA0"
       "A",
       {{0, "\x82\xA0"}, {12, "A"}}},
      {"A\x82", {{0, "A"}}},  // a lead byte without its trail shows as a space
      {"AB", {{0, "A"}, {6, "B"}}},
  };
  for (const Case& c : cases) {
    // At 80 pixels wide, these short texts stay clear of the rule that skips units near the right
    // edge.
    auto sheet = TextSheet(80, 24);
    auto expected = TextSheet(80, 24);
    graphic_->DrawText(*sheet, 0, 0, c.text, 0);
    // Each unit is drawn by its own call at the position it should have reached, so the comparison
    // tests advance widths and parsing without repeating glyph pixels here.
    for (const Piece& p : c.same) graphic_->DrawText(*expected, p.x, 0, p.unit, 0);
    EXPECT_TRUE(SameSheets(*sheet, *expected)) << test::ToHex({c.text.begin(), c.text.end()});
  }
}

TEST_F(SystemGraphicTest, GlyphEscapesDrawTheGlyphSheetCells) {
  struct Case {
    std::string text;
    int gx, gy;
  };
  // The glyph sheet holds 13 cells of 12 x 12 pixels per row, capitals first. M is the 13th
  // letter, so its x is 12 * 12 = 144; N starts the next row at y 12; small letters start at y 24.
  const Case cases[] = {{"$A", 0, 0},  {"$M", 144, 0}, {"$N", 0, 12},
                        {"$a", 0, 24}, {"$n", 0, 36},  {"$z", 144, 36}};
  TVellumSheet& glyphs = graphic_->GlyphSheet();
  for (const Case& c : cases) {
    auto sheet = TextSheet(40, 24);
    graphic_->DrawText(*sheet, 0, 0, c.text, 5);
    int lit = 0;
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 12; ++j) {
        // A glyph cell's pixel counts as lit when its palette colour is not 0, whatever its index.
        const bool on = glyphs.Colors[glyphs.ScanLine(c.gy + i)[c.gx + j]] != 0;
        // Text drawn at y 0 has its glyph rows start at 2. Colour 5 is a flat cell, so every lit
        // pixel must be 105 regardless of its offset.
        const uint8_t got = sheet->ScanLine(2 + i)[j];
        if (on) {
          ++lit;
          EXPECT_EQ(got, 105) << c.text << " (" << j << ", " << i << ")";
        } else {
          // An unlit pixel may still carry the shadow of its upper left neighbour.
          EXPECT_TRUE(got == kSentinel || got == kShadow)
              << c.text << " (" << j << ", " << i << ")";
        }
      }
    }
    // Without this count, a blank glyph cell would pass, having no lit pixel to compare.
    EXPECT_GT(lit, 0) << c.text;
  }
}

TEST_F(SystemGraphicTest, UnitsEndingWithinSixPixelsOfTheRightEdgeAreSkipped) {
  struct Case {
    std::string unit;
    int32_t x;
    bool drawn;
  };
  // Sheet width 60: one byte needs x < 48, two bytes x < 42; the comma and full stop marks
  // may also stand at exactly 42.
  const Case cases[] = {
      {"A", 47, true},         {"A", 48, false},       {"\x82\xA0", 41, true},
      {"\x82\xA0", 42, false}, {"\x81\x41", 42, true}, {"\x81\x41", 43, false},
      {"\x81\x42", 42, true},  {"\x81\x42", 41, true}, {"$A", 41, true},
      {"$A", 42, false},       {"$$", 41, true},       {"$$", 42, false},
      {"B", 48, false},
  };
  for (const Case& c : cases) {
    auto sheet = TextSheet(60, 20);
    graphic_->DrawText(*sheet, c.x, 0, c.unit, 0);
    EXPECT_EQ(!Untouched(*sheet), c.drawn)
        << test::ToHex({c.unit.begin(), c.unit.end()}) << " at " << c.x;
  }
  // Once a unit fails the rule, so do all after it; skipped units still advance.
  auto sheet = TextSheet(60, 20);
  auto expected = TextSheet(60, 20);
  // Ten characters start at 0, 6, up to 54. The ones at 48 and 54 fail the rule, leaving the eight
  // that the loop draws one by one.
  graphic_->DrawText(*sheet, 0, 0, "AAAAAAAAAA", 0);
  for (int32_t x = 0; x < 48; x += 6) graphic_->DrawText(*expected, x, 0, "A", 0);
  EXPECT_TRUE(SameSheets(*sheet, *expected));
}

TEST_F(SystemGraphicTest, TextIsClippedToItsSheet) {
  auto sheet = TextSheet(20, 10);
  // Glyph pixel (2, 0) lands on (0, 9) and takes colour pixel (4, 4). Pixel (0, 0) falls left of
  // the sheet, while (1, 1) and the shadows fall on row 10 or below, so exactly one pixel may
  // change.
  graphic_->DrawText(*sheet, -2, 7, "A", 0);  // glyph rows 2 below y: only row 0 is inside
  EXPECT_EQ(sheet->ScanLine(9)[0], ColorZero(4, 4));
  int changed = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) changed += sheet->ScanLine(y)[x] != kSentinel;
  EXPECT_EQ(changed, 1);
  auto other = TextSheet(20, 10);
  graphic_->DrawText(*other, 0, 100, "AAA", 0);
  graphic_->DrawText(*other, 0, -100, "AAA", 0);
  // The start positions at the limits test the running x as well: from INT32_MAX - 5, one advance
  // of six already exceeds 32 bits.
  graphic_->DrawText(*other, INT32_MIN, 0, "AAA", 0);
  graphic_->DrawText(*other, INT32_MAX - 5, 0, "AAA", 0);
  EXPECT_TRUE(Untouched(*other));
}

TEST_F(SystemGraphicTest, SetFontChoosesTheGameFace) {
  auto sheet = TextSheet(40, 24);
  graphic_->SetFont(false);
  EXPECT_FALSE(graphic_->FontFlag());
  graphic_->DrawText(*sheet, 0, 0, "A", 5);
  // Row 6 is the two-row text offset plus glyph row 4. The check after it makes sure that TsFont's
  // pixel (0, 0) is gone.
  EXPECT_EQ(sheet->ScanLine(2 + 4)[4], 105);  // TsGlyph's "A" is the one pixel (4, 4)
  EXPECT_EQ(sheet->ScanLine(2)[0], kSentinel);
}

TEST_F(SystemGraphicTest, WindowBackgroundIsStretchedOrTiled) {
  struct Case {
    int32_t mode, w, h, j, i, sx, sy;
  };
  // Mode 0 stretches the 32 x 32 background with sx = j * 32 / w, rounded down: for w = 64, column
  // 63 reads 31, and for w = 20, column 19 reads 608 / 20 = 30. Mode 1 repeats it, so column 33
  // reads 1. The case with j = 6 reads (3, 0), whose index 0 must be written too, not left out.
  const Case cases[] = {
      {0, 64, 16, 0, 0, 0, 0},     {0, 64, 16, 1, 0, 0, 0},     {0, 64, 16, 2, 0, 1, 0},
      {0, 64, 16, 6, 0, 3, 0},     {0, 64, 16, 63, 15, 31, 30}, {0, 64, 16, 0, 1, 0, 2},
      {0, 20, 20, 19, 19, 30, 30}, {1, 40, 40, 33, 0, 1, 0},    {1, 40, 40, 5, 35, 5, 3},
      {1, 40, 40, 39, 39, 7, 7},
  };
  for (const Case& c : cases) {
    auto sheet = TextSheet(100, 60);
    graphic_->BackgroundMode = c.mode;
    graphic_->DrawWindowBack(*sheet, 2, 3, c.w, c.h);
    EXPECT_EQ(sheet->ScanLine(3 + c.i)[2 + c.j], Background(c.sx, c.sy))
        << "mode " << c.mode << " " << c.w << "x" << c.h << " at (" << c.j << ", " << c.i << ")";
    // These pixels lie just left of, right of and below the rectangle, and catch a fill that is
    // one pixel too large.
    EXPECT_EQ(sheet->ScanLine(3)[1], kSentinel);
    EXPECT_EQ(sheet->ScanLine(3)[2 + c.w], kSentinel);
    EXPECT_EQ(sheet->ScanLine(3 + c.h)[2], kSentinel);
  }
  auto sheet = TextSheet(100, 60);
  graphic_->BackgroundMode = 0;
  graphic_->DrawWindowBack(*sheet, -10, -10, 200, 200);  // clipped to the sheet
  // Sheet pixel (0, 0) is window pixel (10, 10), so it reads source 320 / 200 = 1 in each
  // direction. The scale comes from the full 200 x 200 window, not from the part that is visible.
  EXPECT_EQ(sheet->ScanLine(0)[0], Background(10 * 32 / 200, 10 * 32 / 200));
  EXPECT_EQ(sheet->ScanLine(59)[99], Background(109 * 32 / 200, 69 * 32 / 200));
}

TEST_F(SystemGraphicTest, BordersAreTiledFromEightPixelPieces) {
  struct Spot {
    int32_t x, y;
    uint8_t index;  // border piece (c, r) is 10 + c + 4 r; kSentinel where none is drawn
  };
  struct Case {
    int32_t w, h;
    std::vector<Spot> spots;
  };
  // Corners come from pieces (0, 0), (3, 0), (0, 3) and (3, 3). Between them the middle pieces
  // alternate starting with number 2: along the top, x 8 shows 12 and x 16 shows 11; down the left
  // side, y 8 shows 18 and y 16 shows 14. The far pieces are placed at w - 8 and h - 8, so at
  // width 20 the right corner covers x 12 to 19. At 8 x 8 all corners coincide and the bottom
  // right one, 25, ends on top.
  const Case cases[] = {
      {32,
       32,
       {{0, 0, 10},
        {8, 0, 12},
        {16, 0, 11},
        {24, 0, 13},
        {0, 8, 18},
        {0, 16, 14},
        {24, 8, 21},
        {8, 24, 24},
        {0, 24, 22},
        {24, 24, 25},
        {8, 8, kSentinel},
        {7, 7, kSentinel},
        {6, 7, 10},
        {32, 0, kSentinel}}},
      {20,
       32,
       {{8, 0, 12}, {11, 0, 12}, {12, 0, 13}, {19, 0, 13}, {12, 8, 21}, {20, 0, kSentinel}}},
      {24, 16, {{8, 0, 12}, {16, 0, 13}, {0, 8, 22}, {8, 8, 24}}},
      {8, 8, {{0, 0, 25}, {6, 6, 25}, {7, 7, kSentinel}, {8, 0, kSentinel}}},
      {7, 32, {{0, 0, kSentinel}, {3, 10, kSentinel}}},
      {32, 5, {{0, 0, kSentinel}}},
  };
  for (const Case& c : cases) {
    auto sheet = TextSheet(48, 48);
    graphic_->DrawWindowFrame(*sheet, 0, 0, c.w, c.h);
    for (const Spot& s : c.spots) {
      EXPECT_EQ(sheet->ScanLine(s.y)[s.x], s.index)
          << c.w << "x" << c.h << " at (" << s.x << ", " << s.y << ")";
    }
    // Below eight pixels in either direction no border is drawn at all, so the whole sheet is
    // checked, not just the listed spots.
    if (c.w < 8 || c.h < 8) {
      EXPECT_TRUE(Untouched(*sheet)) << c.w << "x" << c.h;
    }
  }
}

TEST_F(SystemGraphicTest, WindowIsBackgroundUnderItsBorder) {
  auto sheet = TextSheet(48, 48);
  graphic_->BackgroundMode = 0;
  graphic_->DrawWindow(*sheet, 0, 0, 32, 32);
  EXPECT_EQ(sheet->ScanLine(8)[8], Background(8, 8));
  EXPECT_EQ(sheet->ScanLine(0)[0], 10);
  // Background(7, 7) is 1 + 231 % 200 = 32. Drawing the background after the border, or the border
  // with its index 0 included, would change one of these three pixels.
  EXPECT_EQ(sheet->ScanLine(7)[7], Background(7, 7));  // seen through the border's index 0
}

TEST_F(SystemGraphicTest, CursorFillsItsInteriorFromTheFrameCell) {
  struct Case {
    int32_t frame;
    int32_t x, y;
    uint8_t index;  // cursor frame f piece (c, r) is 30 + 16 f + c + 4 r
  };
  // Unlike a window border, the cursor fills its inside, from the pieces with column and row 1 or
  // 2. In frame 1, (8, 8) uses piece (2, 2): 30 + 16 + 2 + 8 = 56. A rectangle 24 high has its
  // bottom row at y 16, giving 58 and 60. Frame number 5 must show frame 1's corner, 46.
  const Case cases[] = {{1, 8, 8, 56}, {1, 16, 8, 55}, {1, 8, 16, 60}, {1, 0, 16, 58},
                        {0, 8, 8, 40}, {0, 0, 0, 30},  {5, 0, 0, 46}};
  for (const Case& c : cases) {
    auto sheet = TextSheet(48, 48);
    graphic_->DrawCursor(*sheet, RectOfSize(0, 0, 32, 24), c.frame);
    EXPECT_EQ(sheet->ScanLine(c.y)[c.x], c.index) << c.frame << " (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(sheet->ScanLine(24)[0], kSentinel);
  }
}

TEST_F(SystemGraphicTest, TimerDrawsMinutesAndSecondsWithABlinkingColon) {
  struct Case {
    int32_t frames;
    std::vector<int> cells;  // index at x = 0, 8, 16, 24, 32; -1 where nothing is drawn
  };
  // Sixty frames make a second, and the colon shows only in the second half of each: 29 hides it,
  // 30 and 59 show it. 3690 / 60 = 61 seconds, or 01:01. For 360000 the characters are 1 0 0 : 0
  // 0; place 2 is blank because the blink is off, place 3 shows the colon cell 90, and the sixth
  // character is dropped.
  const Case cases[] = {
      {3690, {80, 81, 90, 80, 81}},  // 01:01, frame 30 of the second
      {3660, {80, 81, -1, 80, 81}},   {29, {80, 80, -1, 80, 80}},
      {30, {80, 80, 90, 80, 80}},     {59, {80, 80, 90, 80, 80}},
      {60, {80, 80, -1, 80, 81}},     {215940, {85, 89, -1, 85, 89}},  // 59:59
      {360000, {81, 80, -1, 90, 80}},  // 100:00 does not fit: its colon lands in a digit place
  };
  for (const Case& c : cases) {
    test::FillUntouched(board_, 64, 32);
    graphic_->DrawTimer(board_, 0, 0, c.frames);
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(BoardIndex(board_, 8 * k + 1, 1), c.cells[k]) << c.frames << " place " << k;
    // Confirms that no sixth place is drawn, which matters for the 100-minute case.
    EXPECT_EQ(BoardIndex(board_, 40, 1), -1);
  }
}

TEST_F(SystemGraphicTest, NumbersAreDigitsEightPixelsApart) {
  struct Case {
    int32_t number;
    std::vector<int> cells;
  };
  // The minus sign occupies a place but draws nothing, so -12 puts its digits in places 1 and 2.
  // Zero still yields one digit.
  const Case cases[] = {
      {-12, {-1, 181, 182, -1}}, {305, {183, 180, 185, -1}}, {0, {180, -1, -1, -1}}};
  for (const Case& c : cases) {
    test::FillUntouched(board_, 64, 32);
    graphic_->DrawNumber(board_, 0, 0, c.number);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(BoardIndex(board_, 8 * k + 1, 1), c.cells[k]) << c.number << " place " << k;
  }
  // Digits near the board's edge are clipped to it.
  graphic_->DrawNumber(board_, 60, 28, 99);
  graphic_->DrawNumber(board_, -4, -8, -99);
  EXPECT_EQ(BoardIndex(board_, 63, 31), 189);
}

TEST_F(SystemGraphicTest, GaugesShowCapsBodyAndFill) {
  struct Case {
    int32_t length, kind;
    std::vector<std::pair<int, int>> spots;  // (x, index); the gauge's body starts at x 20
  };
  // Kind k uses cells from 160 + 5 k: left cap, empty body, right cap, partial fill, full fill.
  // The body is 25 pixels, x 20 to 44, with caps from x 4 and x 45. A length of 10 fills x 20 to
  // 29 with cell 3; a length of 25 switches to cell 4, while 24 still uses cell 3 and leaves x 44
  // empty.
  const Case cases[] = {
      {0, 0, {{3, -1}, {4, 160}, {19, 160}, {20, 161}, {44, 161}, {45, 162}, {60, 162}, {61, -1}}},
      {10, 1, {{4, 165}, {20, 168}, {29, 168}, {30, 166}, {45, 167}}},
      {25, 2, {{4, 170}, {20, 174}, {44, 174}, {45, 172}}},
      {24, 2, {{20, 173}, {43, 173}, {44, 171}}},
  };
  for (const Case& c : cases) {
    test::FillUntouched(board_, 64, 32);
    graphic_->DrawGauge(board_, 20, 0, c.length, c.kind);
    for (auto [x, index] : c.spots)
      EXPECT_EQ(BoardIndex(board_, x, 1), index) << c.length << " kind " << c.kind << " x " << x;
  }
  // The time gauge is kind 2 at the strip's opacity of 96.
  TVellumBoard expected;
  test::FillUntouched(expected, 64, 32);
  // The reference picture is made by lowering the System2 sheet's own opacity. It is put back to
  // 255 before DrawTimeGauge runs, so the faded result there must come from the gauge strip, a
  // separate sheet whose opacity is checked last.
  graphic_->System2Sheet().Opacity = 96;
  graphic_->DrawGauge(expected, 20, 0, 12, 2);
  graphic_->System2Sheet().Opacity = 255;
  test::FillUntouched(board_, 64, 32);
  graphic_->DrawTimeGauge(board_, 20, 0, 12, 0);
  EXPECT_TRUE(test::SameBoards(board_, expected));
  EXPECT_EQ(graphic_->GaugeStrip().Opacity, 96);
}

TEST_F(SystemGraphicTest, BattleArrowsCycleThroughTheirCells) {
  // A step lasts 20 frames, and the cells go 0, 1, 2, 1 before repeating at 80. The time -20 must
  // give 151, the same as the last step of a cycle, rather than read outside the cells.
  const std::pair<int32_t, int> a[] = {{0, 150},  {19, 150}, {20, 151}, {40, 152},
                                       {60, 151}, {80, 150}, {-20, 151}};
  for (auto [t, index] : a) {
    test::FillUntouched(board_, 64, 32);
    graphic_->DrawBattleArrowA(board_, 0, 0, t);
    EXPECT_EQ(BoardIndex(board_, 1, 1), index) << t;
  }
  test::FillUntouched(board_, 64, 32);
  graphic_->DrawBattleArrowB(board_, 0, 0, 40);
  EXPECT_EQ(BoardIndex(board_, 1, 1), 157);
}

TEST_F(SystemGraphicTest, ArrowsIconsAndFrameComeFromTheirCells) {
  // The first number is the row and the second the column: 62 + 2 + 4 * 1 = 68. Swapped, they
  // would give 71.
  graphic_->DrawSmallIcon(board_, 0, 0, 1, 2);
  EXPECT_EQ(BoardIndex(board_, 1, 1), 62 + 2 + 4);
  EXPECT_EQ(BoardIndex(board_, 8, 1), -1);
  test::FillUntouched(board_, 64, 32);
  // Each arrow is two border pieces side by side, 16 x 8 pixels: the up arrow uses columns 1 and 2
  // of row 1, so 10 + 1 + 4 = 15 and 16, and the down arrow uses row 2, starting at 19.
  graphic_->DrawUpArrow(board_, 0, 0);
  graphic_->DrawDownArrow(board_, 0, 8);
  EXPECT_EQ(BoardIndex(board_, 1, 1), 15);
  EXPECT_EQ(BoardIndex(board_, 9, 1), 16);
  EXPECT_EQ(BoardIndex(board_, 7, 7), -1);  // index 0 is not drawn
  EXPECT_EQ(BoardIndex(board_, 1, 9), 19);
  EXPECT_EQ(BoardIndex(board_, 1, 16), -1);

  TVellumBoard screen;
  test::FillUntouched(screen, 320, 240);
  graphic_->DrawFrame(screen);
  EXPECT_EQ(BoardIndex(screen, 0, 0), 190);
  EXPECT_EQ(BoardIndex(screen, 319, 239), 190);
  EXPECT_EQ(BoardIndex(screen, 100, 100), -1);
}

TEST_F(SystemGraphicTest, VehicleShadowIsDrawnAtAQuarterOfItsLevel) {
  // The level is divided by four and rounded down, so 255 gives 63, and a negative level gives 0.
  const std::pair<int32_t, int32_t> cases[] = {{255, 63}, {100, 25}, {-8, 0}};
  for (auto [level, opacity] : cases) {
    TVellumBoard expected;
    test::FillUntouched(expected, 64, 32);
    TVellumSheet& system = graphic_->SystemSheet();
    // This is the graphic's live sheet, so its opacity has to be reset before the call under test.
    // The shadow consists of two cells drawn at the same place, and at partial opacity their order
    // affects the blend.
    system.Transparent = true;
    system.Opacity = opacity;
    expected.Draw(4, 4, RectOfSize(128, 32, 16, 16), system);
    expected.Draw(4, 4, RectOfSize(144, 32, 16, 16), system);
    system.Opacity = 255;
    test::FillUntouched(board_, 64, 32);
    graphic_->DrawShadow(board_, 4, 4, level);
    EXPECT_TRUE(test::SameBoards(board_, expected)) << level;
    // DrawShadow has to leave the shared sheet opaque, or everything drawn from it afterwards
    // would be faint.
    EXPECT_EQ(system.Opacity, 255);
  }
}

TEST_F(SystemGraphicTest, LoadingKeepsTheFrameWithoutAFrameNameAndRaisesForMissingPictures) {
  // Pixel (0, 32) of the skin holds index 78, whose palette entry the fixture set to this colour.
  EXPECT_EQ(graphic_->GetBackColor(), kBackColor);
  graphic_->LoadGraphics("skin", "skin2", "");
  // The frame loaded in SetUp survives a load with an empty name, whereas a name that cannot be
  // found raises, as the last line checks.
  EXPECT_EQ(graphic_->FrameSheet().ScanLine(0)[0], 190);
  // The strip starts at System2's row 64, the row of gauge kind 2, and x 16 is its second cell:
  // 160 + 10 + 1 = 171.
  EXPECT_EQ(graphic_->GaugeStrip().ScanLine(0)[16], 171);  // System2's row 64
  EXPECT_THROW(graphic_->LoadGraphics("nothing", "skin2", ""), EFOpenError);
  EXPECT_THROW(graphic_->LoadGraphics("skin", "skin2", "nothing"), EFOpenError);
}

// ---------------------------------------------------------------------------------------
// A rendered sample for a person to look at: a window with text in several colours,
// Japanese text, glyphs, gauges and a timer, over a tile map with characters. Every
// picture is drawn here by code.

namespace sample {

// One palette for every sample picture.
TBitmap Picture(int32_t w, int32_t h) {
  // Built on the first call and reused, so each sample picture has identical indices. That lets
  // the drawing helpers below pass bare numbers for colours. Entries 1 to 16 are the blue steps of
  // the window background.
  static const std::vector<std::pair<int, TPaletteEntry>> colors = [] {
    std::vector<std::pair<int, TPaletteEntry>> c;
    for (int i = 0; i < 16; ++i) {
      c.push_back({1 + i, {uint8_t(20 + 2 * i), uint8_t(30 + 4 * i), uint8_t(90 + 7 * i)}});
    }
    const std::pair<int, TPaletteEntry> fixed[] = {
        {17, {20, 20, 40}},     {18, {235, 235, 245}},  {19, {150, 150, 175}},
        {20, {250, 230, 120}},  {21, {190, 170, 80}},   {22, {255, 110, 110}},
        {23, {0, 0, 0}},        {24, {12, 12, 24}},     {25, {255, 255, 255}},
        {26, {0, 0, 0}},        {80, {20, 60, 140}},    {81, {40, 100, 190}},
        {82, {90, 150, 230}},   {83, {220, 240, 255}},  {84, {225, 205, 145}},
        {85, {10, 40, 100}},    {96, {70, 150, 60}},    {97, {100, 185, 80}},
        {98, {50, 115, 45}},    {99, {30, 110, 40}},    {100, {70, 160, 65}},
        {101, {230, 90, 160}},  {102, {250, 240, 120}}, {104, {165, 125, 75}},
        {105, {115, 85, 50}},   {106, {100, 70, 40}},   {107, {130, 130, 140}},
        {112, {250, 210, 170}}, {113, {60, 40, 30}},    {114, {20, 20, 20}},
        {123, {50, 50, 80}},    {128, {210, 210, 210}}, {129, {40, 40, 40}},
        {130, {220, 60, 60}},   {131, {255, 130, 130}}, {132, {60, 90, 230}},
        {133, {130, 160, 255}}, {134, {60, 200, 90}},   {135, {160, 255, 160}},
        {136, {255, 255, 0}},   {137, {255, 255, 255}}, {138, {200, 150, 0}},
    };
    for (const auto& f : fixed) c.push_back(f);
    const TPaletteEntry clothes[8] = {{200, 40, 40},  {40, 90, 200},  {40, 160, 60},
                                      {200, 160, 40}, {150, 60, 180}, {40, 170, 170},
                                      {230, 120, 40}, {120, 120, 120}};
    for (int i = 0; i < 8; ++i) c.push_back({115 + i, clothes[i]});
    const TPaletteEntry text[20] = {
        {255, 255, 255}, {130, 170, 255}, {255, 120, 120}, {130, 235, 130}, {255, 225, 90},
        {170, 170, 170}, {255, 170, 80},  {110, 230, 230}, {240, 130, 240}, {200, 255, 110},
        {255, 200, 200}, {200, 200, 255}, {255, 255, 170}, {160, 120, 255}, {120, 200, 160},
        {255, 150, 190}, {190, 160, 120}, {140, 140, 200}, {230, 230, 120}, {120, 160, 200}};
    // Text colour i takes two entries: 30 + 2 i at full strength and 31 + 2 i at three quarters,
    // rounded down. Colour 1, (130, 170, 255), gets the companion (97, 127, 191). The pairs fill
    // entries 30 to 69, so other colours must stay out of that range.
    for (int i = 0; i < 20; ++i) {
      c.push_back({30 + 2 * i, text[i]});
      c.push_back({31 + 2 * i,
                   {uint8_t(text[i].Red * 3 / 4), uint8_t(text[i].Green * 3 / 4),
                    uint8_t(text[i].Blue * 3 / 4)}});
    }
    return c;
  }();
  TBitmap picture;
  picture.SetSize(w, h, TPixelFormat::Bits8);
  for (const auto& [index, color] : colors) picture.Palette[index] = color;
  picture.PaletteCount = 256;
  return picture;
}

void Put(TBitmap& p, int x, int y, uint8_t index) {
  // Points outside the picture are dropped, so shapes may run over an edge without their callers
  // clipping them.
  if (x >= 0 && y >= 0 && x < p.Width() && y < p.Height()) p.ScanLine(y)[x] = index;
}

void Fill(TBitmap& p, int x, int y, int w, int h, uint8_t index) {
  // A width or height of zero or less draws nothing. The triangle loops below rely on this, since
  // their first row has width 2 * 0.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) Put(p, x + i, y + j, index);
}

// A seven-segment digit (10: a colon) in an 8 x 16 box.
void Digit(TBitmap& p, int x, int y, int d, uint8_t index) {
  // The digit must be from 0 to 10; 10 is handled here, before it could index past the ten entries
  // of the table.
  if (d == 10) {
    Fill(p, x + 3, y + 4, 2, 2, index);
    Fill(p, x + 3, y + 10, 2, 2, index);
    return;
  }
  static const char* segments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                     "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  // Letters follow the usual seven-segment naming: a, g and d are the bars from top to bottom, f
  // and b the upper sides, e and c the lower ones. A 7 is "abc", the top bar with both right
  // sides.
  for (const char* s = segments[d]; *s; ++s) {
    switch (*s) {
      case 'a':
        Fill(p, x + 2, y + 1, 4, 1, index);
        break;
      case 'g':
        Fill(p, x + 2, y + 7, 4, 1, index);
        break;
      case 'd':
        Fill(p, x + 2, y + 13, 4, 1, index);
        break;
      case 'f':
        Fill(p, x + 1, y + 2, 1, 5, index);
        break;
      case 'b':
        Fill(p, x + 6, y + 2, 1, 5, index);
        break;
      case 'e':
        Fill(p, x + 1, y + 8, 1, 5, index);
        break;
      case 'c':
        Fill(p, x + 6, y + 8, 1, 5, index);
        break;
    }
  }
}

TBitmap SystemPicture() {
  TBitmap p = Picture(160, 80);
  // Two rows share each index, so the background runs from 1 at the top to 16 at the bottom.
  for (int y = 0; y < 32; ++y) Fill(p, 0, y, 32, 1, uint8_t(1 + y / 2));
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The distance to the nearest side picks the ring of the border: one pixel of 17, two of 18,
      // one of 19, then index 0. The corner test clears three pixels at each corner, such as (0,
      // 0), (1, 0) and (0, 1), which rounds the window.
      const int d = std::min({x, y, 31 - x, 31 - y});
      const bool corner = std::min(x, 31 - x) + std::min(y, 31 - y) < 2;
      Put(p, 32 + x, y, corner ? 0 : d == 0 ? 17 : d <= 2 ? 18 : d == 3 ? 19 : 0);
      // The two cursor frames have the same rings with 20 and 21 exchanged, so alternating them
      // makes the cursor flicker.
      Put(p, 64 + x, y, d == 0 ? 20 : d == 1 ? 21 : 0);
      Put(p, 96 + x, y, d == 0 ? 21 : d == 1 ? 20 : 0);
    }
  }
  // The arrows occupy the four middle pieces of the border picture, which drawing a border does
  // not touch. The up arrow widens from row 10 to row 14; the down arrow mirrors it from row 21 to
  // row 17.
  for (int i = 0; i < 6; ++i) {
    Fill(p, 48 - i, 9 + i, 2 * i, 1, 18);   // up arrow
    Fill(p, 48 - i, 22 - i, 2 * i, 1, 18);  // down arrow
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 4; ++i) Fill(p, 128 + 8 * c + 4 - i, 8 * r + 1 + i, 2 * i, 1, 22);
  Put(p, 0, 32, 23);
  Put(p, 16, 32, 24);
  for (int d = 0; d < 10; ++d) Digit(p, 32 + 8 * d, 32, d, 25);
  Digit(p, 112, 32, 10, 25);
  // A flat ellipse about 14 pixels wide and 7 high goes into both shadow cells, because DrawShadow
  // draws one over the other.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 8) * (x - 8) * 4 + (y - 12) * (y - 12) * 16 < 200) {
        Put(p, 128 + x, 32 + y, 26);
        Put(p, 144 + x, 32 + y, 26);
      }
  // The upper ten rows of a colour cell are bright and the lower six dim. Text starts reading at
  // row 4 of a cell, so glyph rows 0 to 5 come out bright and rows 6 to 11 dim.
  for (int c = 0; c < 20; ++c) {
    const int x0 = (c % 10) * 16, y0 = 48 + (c / 10) * 16;
    Fill(p, x0, y0, 16, 10, uint8_t(30 + 2 * c));
    Fill(p, x0, y0 + 10, 16, 6, uint8_t(31 + 2 * c));
  }
  return p;
}

TBitmap System2Picture() {
  TBitmap p = Picture(80, 96);
  // The three cells of each arrow grow by one row, from five rows to seven, so the 0, 1, 2, 1
  // cycle makes the arrow pulse.
  for (int e = 0; e < 3; ++e) {
    for (int i = 0; i < 5 + e; ++i) {
      Fill(p, 16 * e + 8 - (5 + e - i), 4 + i, 2 * (5 + e - i), 1, 136);
      Fill(p, 16 * e + 8 - (5 + e - i), 16 + 4 + i, 2 * (5 + e - i), 1, 138);
    }
  }
  // The left cap is drawn only in the last four pixels of its cell and the right cap in the first
  // four, so both touch the body. The fill cells cover rows 5 to 10, the hollow of the body,
  // leaving its outline at rows 4 and 11 visible.
  for (int k = 0; k < 3; ++k) {
    const int y = (k + 2) * 16;
    Fill(p, 12, y + 4, 4, 8, 128);
    Fill(p, 16, y + 4, 16, 1, 128);
    Fill(p, 16, y + 11, 16, 1, 128);
    Fill(p, 16, y + 5, 16, 6, 129);
    Fill(p, 32, y + 4, 4, 8, 128);
    Fill(p, 48, y + 5, 16, 6, uint8_t(130 + 2 * k));
    Fill(p, 64, y + 5, 16, 6, uint8_t(131 + 2 * k));
  }
  for (int d = 0; d < 10; ++d) Digit(p, 8 * d, 80, d, 137);
  return p;
}

// Draws the edge colour along the given outer sides of an 8 x 8 autotile piece and, for a
// corner piece, into its outer corner (quarter column q, row r).
void Edges(TBitmap& p, int x, int y, bool west, bool east, bool north, bool south, bool corner,
           int q, int r, uint8_t edge) {
  // Every band is three pixels wide, and bands of adjoining sides overlap in the corner they
  // share.
  if (west) Fill(p, x, y, 3, 8, edge);
  if (east) Fill(p, x + 5, y, 3, 8, edge);
  if (north) Fill(p, x, y, 8, 3, edge);
  if (south) Fill(p, x, y + 5, 8, 3, edge);
  if (corner) Fill(p, q == 0 ? x : x + 5, r == 0 ? y : y + 5, 3, 3, edge);
}

TBitmap TilePicture() {
  TBitmap p = Picture(480, 256);
  // Water: rows 0-1 outer corners, 2-3 sides, 4-5 top and bottom, 6-7 inner corners, 8-9
  // inside, 10-11 shore corners, 12-15 deep water; each kind shows three wave pictures.
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 12; ++col) {
      // The right half below row 8 is left to the animated chips drawn further down.
      if (row >= 8 && col >= 6) continue;  // the animated columns
      const int x = col * 8, y = row * 8, q = col % 2, r = row % 2;
      const int picture = (col % 6) / 2;
      const bool deep = row >= 12;
      const uint8_t water = deep ? 85 : col >= 6 ? 80 : 81;
      Fill(p, x, y, 8, 8, water);
      // Puts one light pixel in each row of the piece: multiplying by 3 modulo 8 visits every row
      // once. Each wave picture shifts the pattern two pixels, which reads as movement.
      for (int i = 0; i < 8; ++i) Put(p, x + (i + 2 * picture + row) % 8, y + (i * 3) % 8, 82);
      // Two 8-pixel rows make one role, matching the list above. In row 0, column 1, q is 1 and r
      // is 0, so the piece gets its east and north bands. Roles 4 and 7 get no edge at all.
      const int role = row / 2;
      Edges(p, x, y, (role == 0 || role == 1) && q == 0, (role == 0 || role == 1) && q == 1,
            (role == 0 || role == 2) && r == 0, (role == 0 || role == 2) && r == 1,
            role == 3 || role == 5 || role == 6, q, r, 84);
    }
  }
  // Three animated chips stand side by side with their four frames below each other; the white
  // triangle gains a row per frame, from three to six.
  for (int chip = 0; chip < 3; ++chip) {
    for (int f = 0; f < 4; ++f) {
      const int x = 48 + 16 * chip, y = 64 + 16 * f;
      Fill(p, x, y, 16, 16, 81);
      for (int i = 0; i < 3 + f; ++i) Fill(p, x + 8 - i, y + 4 + i, 2 * i + 1, 1, 83);
    }
  }
  // Each entry is the top left of a terrain block in 8-pixel units, and a block is 6 x 8 pieces.
  // The first two blocks are earth and stone, the others shades of grass.
  const int blocks[12][2] = {{0, 16}, {6, 16}, {0, 24},  {6, 24},  {12, 0},  {18, 0},
                             {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}};
  for (int b = 0; b < 12; ++b) {
    const uint8_t ground = b == 0 ? 104 : b == 1 ? 107 : uint8_t(96 + b % 3);
    for (int pr = 0; pr < 8; ++pr) {
      for (int pc = 0; pc < 6; ++pc) {
        const int x = (blocks[b][0] + pc) * 8, y = (blocks[b][1] + pr) * 8;
        Fill(p, x, y, 8, 8, ground);
        Put(p, x + (pc * 3 + pr) % 8, y + (pr * 5) % 8, 105);
        const int q = pc % 2, r = pr % 2;
        // The first two piece rows hold a tile edged on all sides, a plain one, and the inner
        // corners in the last two columns. The six rows below form one large patch with grass only
        // along its rim.
        if (pr < 2 && pc < 2) {
          Edges(p, x, y, q == 0, q == 1, r == 0, r == 1, false, q, r, 96);
        } else if (pr < 2 && pc >= 4) {
          Edges(p, x, y, false, false, false, false, true, q, r, 96);
        } else if (pr >= 2) {
          Edges(p, x, y, pc == 0, pc == 5, pr == 2, pr == 7, false, q, r, 96);
        }
      }
    }
  }
  // Chips run six to a row and 96 to a column of the sheet. Chip 18 lands at (192, 0) and chip
  // 114, with k = 96, starts the next column at (288, 0).
  for (int chip = 18; chip < 162; ++chip) {
    const int k = chip - 18;
    const int x = ((k / 96) * 12 + (chip % 6) * 2 + 24) * 8, y = ((k % 96) / 6) * 16;
    Fill(p, x, y, 16, 16, 96);
    for (int i = 0; i < 6; ++i) Put(p, x + (i * 5 + chip) % 16, y + (i * 7 + chip) % 16, 97);
    // The second chip of this range gets two flowers; the map below places it as tile 5001.
    if (chip == 19) {
      Fill(p, x + 3, y + 4, 2, 2, 101);
      Fill(p, x + 10, y + 9, 2, 2, 102);
    }
  }
  // Upper chips 0 to 47 lie below the lower chips 114 to 161, 48 to 143 at x 384.
  auto upper = [&](int u) {
    // Upper chip 1 gives x = (2 + 36) * 8 = 304 and y = 48 / 6 * 16 = 128. Chip 48 moves on to x
    // 384, y 0.
    return std::pair<int, int>{(((u + 48) / 96) * 12 + (u % 6) * 2 + 36) * 8,
                               (((u + 48) % 96) / 6) * 16};
  };
  for (int u = 0; u < 144; ++u) {
    const auto [x, y] = upper(u);
    Fill(p, x, y, 16, 16, 0);
  }
  {
    const auto [x, y] = upper(1);  // a tree
    Fill(p, x + 6, y + 10, 4, 6, 106);
    // The crown is drawn after the trunk and covers its top two rows.
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 16; ++i)
        if ((i - 8) * (i - 8) + (j - 6) * (j - 6) < 40)
          Put(p, x + i, y + j, (i + j) % 5 ? 99 : 100);
  }
  {
    const auto [x, y] = upper(2);  // a bush
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i)
        if ((i - 8) * (i - 8) + (j - 11) * (j - 11) * 2 < 36) Put(p, x + i, y + j, 98);
  }
  return p;
}

TBitmap CharPicture() {
  TBitmap p = Picture(288, 256);
  for (int c = 0; c < 8; ++c) {
    for (int d = 0; d < 4; ++d) {
      for (int pat = 0; pat < 3; ++pat) {
        // Four characters per row, each 72 x 128 pixels: three step patterns across and four
        // directions down, in cells of 24 x 32.
        const int x = (c % 4) * 72 + pat * 24, y = (c / 4) * 128 + d * 32;
        for (int j = 0; j < 12; ++j)
          for (int i = 0; i < 12; ++i)
            if ((i - 6) * (i - 6) + (j - 6) * (j - 6) < 30) Put(p, x + 6 + i, y + 4 + j, 112);
        Fill(p, x + 6, y + 3, 12, 3, 113);
        // Direction 0 is seen from behind, so hair covers the face. Directions 1 and 3 show one
        // eye on the right or left, direction 2 both.
        if (d == 0) Fill(p, x + 6, y + 3, 12, 8, 113);
        if (d == 1) Put(p, x + 15, y + 10, 114);
        if (d == 2) {
          Put(p, x + 9, y + 10, 114);
          Put(p, x + 14, y + 10, 114);
        }
        if (d == 3) Put(p, x + 8, y + 10, 114);
        Fill(p, x + 7, y + 16, 10, 9, uint8_t(115 + c));
        // The outer patterns shorten one leg at the bottom and the other at the top, in opposite
        // ways, and the middle one has both legs at full length, so the three read as walking.
        const int step = pat == 0 ? -1 : pat == 2 ? 1 : 0;
        Fill(p, x + 8, y + 25 + std::max(0, step), 3, 6 - std::abs(step), 123);
        Fill(p, x + 13, y + 25 + std::max(0, -step), 3, 6 - std::abs(step), 123);
      }
    }
  }
  return p;
}

// Each byte is xored in and then multiplied, with deliberate unsigned wraparound. The low byte of
// a pixel goes first whatever the machine's byte order, and rows are read through ScanLine. The
// expected value in the sample test holds only for these constants and this order.
uint64_t Fnv1a(const TVellumBoard& board) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < board.GetHeight(); ++y) {
    for (int32_t x = 0; x < board.GetWidth(); ++x) {
      const uint16_t v = board.ScanLine(y)[x];
      h = (h ^ (v & 0xFF)) * 1099511628211ull;
      h = (h ^ (v >> 8)) * 1099511628211ull;
    }
  }
  return h;
}

}  // namespace sample

TEST(SystemGraphicSample, RendersAWindowOverATileMapWithCharacters) {
  test::TestGame game;
  game.Put("System", "sample", sample::SystemPicture());
  game.Put("System2", "sample", sample::System2Picture());
  game.Put("ChipSet", "sample", sample::TilePicture());
  game.Put("CharSet", "people", sample::CharPicture());

  TVellumBoard board;
  board.SetSize(320, 240);

  // The map: grass with flowers, a pond of water autotiles, a dirt path of terrain
  // autotiles, trees and a bush on the upper layer.
  TKivChipSetItem tileset(1);
  tileset.SheetName = "sample";
  TKivChipSetGraphic tiles;
  tiles.SetChipSet(&tileset);
  // The pond is an ellipse around (5, 11) covering columns 2 to 8 and rows 9 to 13, so it stops
  // just short of the path in row 8.
  auto water = [](int x, int y) { return (x - 5) * (x - 5) * 4 + (y - 11) * (y - 11) * 9 < 60; };
  auto path = [](int x, int y) { return y == 8 || (x == 13 && y < 8); };
  auto variant = [](auto same, int x, int y) {
    auto foreign = [&](int dx, int dy) {
      const int nx = x + dx, ny = y + dy;
      // Neighbours beyond the 20 x 15 map count as the same terrain, so no edge is drawn along the
      // map's border.
      if (nx < 0 || ny < 0 || nx >= 20 || ny >= 15) return false;
      return !same(nx, ny);
    };
    // Sides use the four high bits and diagonals the four low ones; MaskVariant turns the mask
    // into an autotile variant. For the path tile (0, 8), grass lies below, above and on both
    // right diagonals: 128 + 32 + 4 + 2 = 166. The left side is off the map and adds nothing.
    int mask = 0;
    mask |= foreign(0, 1) ? 128 : 0;
    mask |= foreign(1, 0) ? 64 : 0;
    mask |= foreign(0, -1) ? 32 : 0;
    mask |= foreign(-1, 0) ? 16 : 0;
    mask |= foreign(-1, 1) ? 8 : 0;
    mask |= foreign(1, 1) ? 4 : 0;
    mask |= foreign(1, -1) ? 2 : 0;
    mask |= foreign(-1, -1) ? 1 : 0;
    return int32_t{MaskVariant(mask)};
  };
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 20; ++x) {
      int32_t id = (x * 7 + y * 3) % 11 == 0 ? 5001 : 5000;
      if (water(x, y)) id = variant(water, x, y);
      if (path(x, y)) id = 4000 + variant(path, x, y);
      tiles.DrawTile(board, x * 16, y * 16, 16, id, 30);
    }
  }

  TKivCharSetGraphic people;
  const int32_t sheet = people.Require("people");
  // These settings stay on the object until changed, so the translucent and the grey figure each
  // have theirs reset straight afterwards.
  people.Transparent = 1;
  people.DrawCharacter(board, 152, 176, sheet, 0, 2, 1, 0);
  people.DrawCharacter(board, 232, 176, sheet, 5, 3, 0, 0);
  people.DrawCharacter(board, 296, 128, sheet, 1, 1, 2, 1);  // in a bush
  people.Translucency = 3;
  people.DrawCharacter(board, 24, 128, sheet, 6, 0, 1, 0);
  people.Translucency = 0;
  people.Gray = 1;
  people.DrawCharacter(board, 152, 224, sheet, 2, 2, 1, 0);
  people.Gray = 0;

  // Switched on after the ground is complete: index 0 of the upper chips must let the ground show.
  // Trees come after the people so that a crown can cover them.
  tiles.SetTransparent(true);
  const std::pair<int, int> trees[] = {{18, 2}, {19, 5}, {0, 3}, {10, 12}, {17, 13}, {15, 10}};
  for (auto [x, y] : trees) tiles.DrawTile(board, x * 16, y * 16, 16, 10001, 30);
  tiles.DrawTile(board, 288, 112, 16, 10002, 30);

  // The window: composed once into its own sheet, then drawn.
  TKivSystemGraphic graphic;
  graphic.LoadGraphics("sample", "sample", "");
  graphic.SetFont(true);
  TVellumSheet window;
  window.SetSize(232, 104);
  // The window sheet stores only indices, so it needs the skin's palette to show the same colours
  // once it is drawn on the board. RebuildColors follows when all 256 entries are set.
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& c = graphic.SystemSheet().Palette[i];
    window.SetPaletteEntry(i, c.Red, c.Green, c.Blue);
  }
  window.RebuildColors();
  // Background and border first, then the cursor, then the text, since each later call covers what
  // lies beneath it.
  graphic.DrawWindow(window, 0, 0, 232, 104);
  graphic.DrawCursor(window, RectOfSize(4, 68, 112, 16), 0);
  graphic.DrawText(window, 8, 4, "Tessel graphics $A$B$C$D$a$n", 0);
  const std::pair<const char*, int32_t> words[] = {{"Blue", 1}, {"Red", 2},  {"Green", 3},
                                                   {"Gold", 4}, {"Grey", 5}, {"Cyan", 7}};
  int32_t x = 8;
  for (auto [word, color] : words) {
    graphic.DrawText(window, x, 20, word, color);
    // Six pixels per letter plus a six-pixel gap: "Blue" starts at 8, so the next word starts at 8
    // + 24 + 6 = 38.
    x += 6 * static_cast<int32_t>(std::string(word).size()) + 6;
  }
  graphic.DrawText(window, 8, 36,
                   "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x90\xa2\x8a\x45\x81\x42", 0);
  // Byte 01 is a half space, and the literal is split after it so that "12" is not taken into the
  // hex escape.
  graphic.DrawText(window, 8, 52,
                   "\x97\x45\x8e\xd2 Lv\x01"
                   "12  \x82\x67\x82\x6f 345",
                   4);
  graphic.DrawText(window, 8, 70, "$G Items", 0);
  // The sheet is 232 wide, so single characters are drawn while x is below 220: 36 of them fit,
  // the last at 218.
  graphic.DrawText(window, 8, 86, "This line runs past the window's right edge and stops", 6);
  window.Transparent = true;
  board.Draw(36, 4, window.GetBounds(), window);

  // The window covers x 36 to 267 and y 4 to 107. A 16-pixel arrow at x 144 is centred on it, and
  // the two arrows lie over its first and last eight rows.
  graphic.DrawUpArrow(board, 144, 4);
  graphic.DrawDownArrow(board, 144, 100);
  graphic.DrawTimer(board, 276, 4, 3690);
  graphic.DrawGauge(board, 196, 196, 18, 0);
  graphic.DrawGauge(board, 196, 212, 25, 1);
  graphic.DrawTimeGauge(board, 268, 196, 12, 0);
  graphic.DrawNumber(board, 256, 216, 1234);
  graphic.DrawBattleArrowA(board, 144, 136, 20);
  graphic.DrawShadow(board, 200, 128, 255);
  graphic.DrawSmallIcon(board, 300, 160, 0, 1);

  // The picture is stored beside the test program and before the hash is compared, so a mismatch
  // leaves something to look at. Finding the program through /proc makes this test depend on
  // Linux.
  const auto out =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "graphics_sample.png";
  TFileStream file(out.string(), TFileMode::Create);
  WritePngImage(board.ToBitmap(), file);
  file.Commit();
  std::printf("graphics sample written to %s\n", out.string().c_str());

  const uint64_t hash = sample::Fnv1a(board);
  std::printf("graphics sample hash %016llx\n", static_cast<unsigned long long>(hash));
  const std::string fonts = TFontRasterizer::DefaultSystemFontFolder;
  // The hash covers the text pixels, so it holds only when both fonts are present. The skip comes
  // last, so the drawing code has still run and the PNG exists on any machine.
  if (!std::filesystem::exists(fonts + "shnm6x12r.pcf.gz") ||
      !std::filesystem::exists(fonts + "shnmk12.pcf.gz")) {
    GTEST_SKIP() << "Shinonome fonts not installed: the text differs, the hash is not checked";
  }
  EXPECT_EQ(hash, 0x5f58420441b6d35full) << "look at " << out.string();
}

}  // namespace
}  // namespace tessel

namespace tessel {
namespace {

// Positions, sizes and counts from game data may be anything: near the 32-bit limits every
// drawing call must stay defined (the sanitizers run) and finish, whether or not it draws.
TEST_F(SystemGraphicTest, ArgumentsNearTheIntegerLimitsAreSafe) {
  // All 81 pairs are tried. Adding 8 to INT32_MAX - 7 overflows, INT32_MIN cannot be negated, and
  // -9 lies just beyond an 8-pixel piece at the left edge.
  const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -100000,       -9,       0,
                            7,         100000,        INT32_MAX - 7, INT32_MAX};
  auto sheet = TextSheet(40, 30);
  for (const int32_t a : values) {
    for (const int32_t b : values) {
      SCOPED_TRACE(testing::Message() << a << ", " << b);
      graphic_->DrawWindow(*sheet, a, b, 64, 32);
      // With a size near INT32_MAX on a 40 x 30 sheet, only clipping before the loops lets this
      // call finish in reasonable time.
      graphic_->DrawWindow(*sheet, 4, 4, a, b);
      graphic_->DrawWindow(*sheet, a, 4, b, 16);
      // Halving keeps the test's own sums from overflowing. It also yields rectangles whose right
      // side lies left of their left side: 100000 gives a right edge of 50016.
      graphic_->DrawCursor(*sheet, TRect{a, b, a / 2 + 16, b / 2 + 16}, 1);
      graphic_->DrawCursor(*sheet, TRect{a, 0, b, 16}, 0);
      // The colour number takes the extreme value as well, which tests the wrap to 20 colours at
      // both limits.
      graphic_->DrawText(*sheet, a, b, "AB$A\x82\xa0", a);
      graphic_->DrawSmallIcon(board_, a, b, a, b);
      graphic_->DrawShadow(board_, a, b, a);
      graphic_->DrawTimer(board_, a, b, b);
      graphic_->DrawGauge(board_, a, b, b, a);
      graphic_->DrawTimeGauge(board_, a, b, b, 0);
      graphic_->DrawBattleArrowA(board_, a, b, b);
      graphic_->DrawNumber(board_, a, b, b);
      graphic_->DrawUpArrow(board_, a, b);
    }
  }
}

}  // namespace
}  // namespace tessel
