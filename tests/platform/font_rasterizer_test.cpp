#include "platform/text/font_rasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/support.h"

namespace tessel {
namespace {

const std::string kShinonome = TFontRasterizer::DefaultSystemFontFolder;

bool ShinonomeInstalled() {
  return std::filesystem::exists(kShinonome + "shnm6x12r.pcf.gz") &&
         std::filesystem::exists(kShinonome + "shnmk12.pcf.gz");
}

std::string ToHexString(const std::string& s) {
  return test::ToHex({s.begin(), s.end()});
}

bool RenderText(TFontRasterizer& r, const std::string& unit, TGlyphCell& cell) {
  return r.Render(reinterpret_cast<const uint8_t*>(unit.data()), unit.size(), cell);
}

// Rightmost lit column, -1 for an empty cell.
int RightmostColumn(const TGlyphCell& cell) {
  int right = -1;
  for (int y = 0; y < TGlyphCell::Size; ++y)
    for (int x = 0; x < TGlyphCell::Size; ++x)
      if (cell.Lit(x, y)) right = std::max(right, x);
  return right;
}

// A one-glyph BDF font: a 3 x 2 mark whose lower-left corner sits 1 pixel right of the
// pen and 5 pixels above the baseline, with the baseline 10 pixels below the cell top.
std::string OneGlyphBdf(const std::string& registry, const std::string& encoding, int code) {
  return "STARTFONT 2.1\n"
         "FONT -test-probe-medium-r-normal--12-120-75-75-c-120-" +
         registry + "-" + encoding +
         "\n"
         "SIZE 12 75 75\n"
         "FONTBOUNDINGBOX 12 12 0 -2\n"
         "STARTPROPERTIES 4\n"
         "FONT_ASCENT 10\n"
         "FONT_DESCENT 2\n"
         "CHARSET_REGISTRY \"" +
         registry + "\"\nCHARSET_ENCODING \"" + encoding +
         "\"\n"
         "ENDPROPERTIES\n"
         "CHARS 1\n"
         "STARTCHAR probe\n"
         "ENCODING " +
         std::to_string(code) +
         "\n"
         "SWIDTH 1000 0\n"
         "DWIDTH 12 0\n"
         "BBX 3 2 1 5\n"
         "BITMAP\n"
         "E0\n"
         "A0\n"
         "ENDCHAR\n"
         "ENDFONT\n";
}

// The mark of OneGlyphBdf as it must land in the cell: rows 3 and 4, columns 1 to 3.
void ExpectProbeMark(const TGlyphCell& cell) {
  TGlyphCell expected;
  expected.Rows[3] = 0b1110;
  expected.Rows[4] = 0b1010;
  EXPECT_EQ(cell.Rows, expected.Rows);
}

TEST(ShiftJisToJis0208, MapsLeadAndTrailToRowAndCell) {
  struct Case {
    uint8_t lead, trail;
    uint16_t jis;
  };
  const Case cases[] = {
      {0x81, 0x40, 0x2121},                   // ideographic space
      {0x81, 0x7E, 0x215F},                   // last cell before the skipped trail 0x7F
      {0x81, 0x80, 0x2160},                   // first cell after it
      {0x81, 0x9E, 0x217E},                   // last cell of the odd row
      {0x82, 0xA0, 0x2422},                   // hiragana a, even row
      {0x88, 0x9F, 0x3021},                   // first kanji
      {0x9F, 0xFC, 0x5E7E},                   // last position of the lower lead range
      {0xE0, 0x40, 0x5F21},                   // first position of the upper lead range
      {0xEA, 0xA4, 0x7426},                   // last JIS X 0208 kanji
      {0xEF, 0xFC, 0x7E7E}, {0x81, 0x7F, 0},  // not a trail byte
      {0x81, 0x3F, 0},      {0x81, 0xFD, 0}, {0xF0, 0x40, 0},  // user area
      {0x41, 0x40, 0},                                         // not a lead byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShiftJisToJis0208(c.lead, c.trail), c.jis)
        << std::hex << int(c.lead) << " " << int(c.trail);
  }
}

TEST(FontRasterizer, SystemFontsDrawHalfAndFullWidthCharacters) {
  if (!ShinonomeInstalled()) GTEST_SKIP() << "Shinonome fonts not installed";
  TFontRasterizer r;
  struct Case {
    std::string unit;
    bool glyph;      // the font has the character
    int rightmost;   // rightmost lit column, -1 for none; checked against a bound below
    bool fullWidth;  // may use columns 6 to 11
  };
  const Case cases[] = {
      {"A", true, 0, false},         {"$", true, 0, false},
      {" ", true, -1, false},        {"\xB1", true, 0, false},  // half-width kana
      {"\x82\xA0", true, 0, true},                              // hiragana a
      {"\x88\x9F", true, 0, true},                              // a kanji
      {"\x81\x40", true, -1, true},                             // ideographic space
      {"\xF0\x40", false, -1, true},                            // user area: no glyph
  };
  for (const Case& c : cases) {
    TGlyphCell cell;
    EXPECT_EQ(RenderText(r, c.unit, cell), c.glyph) << ToHexString(c.unit);
    const int right = RightmostColumn(cell);
    if (c.rightmost < 0) {
      EXPECT_EQ(right, -1) << ToHexString(c.unit);
    } else if (c.fullWidth) {
      EXPECT_GE(right, 6) << ToHexString(c.unit);
    } else {
      EXPECT_GE(right, 0) << ToHexString(c.unit);
      EXPECT_LT(right, 6) << ToHexString(c.unit);
    }
  }
}

TEST(FontRasterizer, SystemFontPutsTheCapitalAOnTheCellGrid) {
  if (!ShinonomeInstalled()) GTEST_SKIP() << "Shinonome fonts not installed";
  TFontRasterizer r;
  TGlyphCell cell;
  ASSERT_TRUE(RenderText(r, "A", cell));
  // The apex of the A sits in column 2 just below the top row; its legs end on the
  // baseline row 9, leaving the two descender rows empty.
  EXPECT_TRUE(cell.Lit(2, 1));
  EXPECT_EQ(cell.Rows[0], 0);
  EXPECT_NE(cell.Rows[9], 0);
  EXPECT_EQ(cell.Rows[10], 0);
  EXPECT_EQ(cell.Rows[11], 0);
}

TEST(FontRasterizer, GameFontBesideTheProgramIsUsedForItsFace) {
  test::TempFolder dir;
  dir.Write("TSFONT.bdf", OneGlyphBdf("JISX0208.1990", "0", 0x2422));
  dir.Write("TsGlyph.BDF", OneGlyphBdf("ISO10646", "1", 'A'));
  TFontRasterizer r({dir.Folder()}, (dir.Path() / "no-system-fonts").string());
  testing::internal::CaptureStderr();
  TGlyphCell cell;

  r.SetFace(TFontFace::TsFont);
  EXPECT_TRUE(RenderText(r, "\x82\xA0", cell));
  ExpectProbeMark(cell);

  r.SetFace(TFontFace::TsGlyph);
  EXPECT_TRUE(RenderText(r, "A", cell));
  ExpectProbeMark(cell);

  // The system face never reads game fonts.
  r.SetFace(TFontFace::System);
  EXPECT_FALSE(RenderText(r, "A", cell));
  EXPECT_TRUE(cell.Empty());
  testing::internal::GetCapturedStderr();
}

TEST(FontRasterizer, GameFaceFallsBackToTheSystemFontForMissingCharacters) {
  if (!ShinonomeInstalled()) GTEST_SKIP() << "Shinonome fonts not installed";
  test::TempFolder dir;
  dir.Write("TsFont.bdf", OneGlyphBdf("ISO10646", "1", 'A'));
  TFontRasterizer game({dir.Folder()});
  TFontRasterizer system;
  game.SetFace(TFontFace::TsFont);
  TGlyphCell fromGame, fromSystem;
  ASSERT_TRUE(RenderText(game, "\x82\xA0", fromGame));
  ASSERT_TRUE(RenderText(system, "\x82\xA0", fromSystem));
  EXPECT_EQ(fromGame.Rows, fromSystem.Rows);
}

TEST(FontRasterizer, MissingFontsDrawNothingAndWarnOncePerFont) {
  test::TempFolder dir;
  dir.Write("TsFont.ttf", std::string("not a font"));
  TFontRasterizer r({dir.Folder()}, (dir.Path() / "missing").string());
  r.SetFace(TFontFace::TsFont);
  testing::internal::CaptureStderr();
  TGlyphCell cell;
  cell.Rows[0] = 1;
  EXPECT_FALSE(RenderText(r, "A", cell));
  EXPECT_TRUE(cell.Empty());
  EXPECT_FALSE(RenderText(r, "B", cell));
  EXPECT_FALSE(RenderText(r, "\x82\xA0", cell));
  EXPECT_FALSE(RenderText(r, "\x82\xA2", cell));
  const std::string log = testing::internal::GetCapturedStderr();
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("TsFont.ttf"), 1u) << log;
  EXPECT_EQ(count("shnm6x12r.pcf.gz"), 1u) << log;
  EXPECT_EQ(count("shnmk12.pcf.gz"), 1u) << log;
}

}  // namespace
}  // namespace tessel
