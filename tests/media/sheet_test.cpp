/*
 * Exercises TVellumSheet, a sheet of 8-bit pixels with a Palette of full colours and a table,
 * Colors, holding the same entries as 16-bit 5-6-5 words. Control, ScreenControl and Brightness
 * change the colours only when Colors is rebuilt; Palette keeps its values. Loading copies the
 * pixels and palette of a picture into the sheet and rebuilds the table, and the editing tests
 * then work on pixel indexes alone. Two tests at the end cover the free function ClipRectCopy and
 * the sine and cosine tables.
 */
#include "media/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "media/image/png.h"
#include "media/image/xyz.h"
#include "media/trig_tables.h"
#include "platform/stream.h"
#include "resources/builtin.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// Red and blue run from 0 to 31, green from 0 to 63. The comparison and the stream operator let a
// failed check print three channels instead of one packed word.
struct Rgb {
  int r, g, b;  // 5-6-5 channels
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Red is the top five bits, green the middle six, blue the low five: 0xFFFF becomes (31, 63, 31).
Rgb Split(uint16_t c) {
  return Rgb{c >> 11, (c >> 5) & 63, c & 31};
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// 100 is neutral in all four fields, so a case written as {150} changes red alone.
struct Tone {
  int red = 100, green = 100, blue = 100, gray = 100;
};
// Colours run from 0 to 31 in all three channels, green included, and strength from 0 to 32. At
// strength 0 a flash has no effect, which makes the default neutral.
struct Flash {
  int red = 0, green = 0, blue = 0, strength = 0;
};

struct ColorCase {
  const char* name;
  TPaletteEntry entry;
  Tone own, screen;
  Flash ownFlash, screenFlash;
  int brightness;
  Rgb expected;
};

class SheetColorsTest : public ::testing::TestWithParam<ColorCase> {};

// The setters get false for the rebuild flag, so the values are just stored and the single
// RebuildColors call applies them together. The sheet's own tone and the screen's are joined as
// their sum less 100, kept within 0 to 200: 150 and 150 give 200, 20 and 50 give 0.
TEST_P(SheetColorsTest, RebuildGivesTheColour) {
  const ColorCase& c = GetParam();
  TVellumSheet sheet;
  sheet.Palette[7] = c.entry;
  sheet.Control.SetAll(c.own.red, c.own.green, c.own.blue, c.own.gray, c.ownFlash.red,
                       c.ownFlash.green, c.ownFlash.blue, c.ownFlash.strength, false);
  sheet.ScreenControl.SetAll(c.screen.red, c.screen.green, c.screen.blue, c.screen.gray,
                             c.screenFlash.red, c.screenFlash.green, c.screenFlash.blue,
                             c.screenFlash.strength, false);
  // Values below 100 scale towards black, values above move towards white. At 150 the channels of
  // (25, 25, 6) go half of the way to (31, 63, 31), which gives (28, 44, 18).
  sheet.Brightness = c.brightness;
  sheet.RebuildColors();
  EXPECT_EQ(Split(sheet.Colors[7]), c.expected);
}

// (200, 100, 50) reduces to (25, 25, 6), luma (75 + 75 + 6) div 10 = 15.
constexpr TPaletteEntry kOrange{200, 100, 50};
// Reduces to (31, 0, 0) with luma 93 div 10 = 9. Its grey is (9, 18, 9), green being doubled
// because it has six bits.
constexpr TPaletteEntry kRed{255, 0, 0};

// The cases fix the order: grey, tone, own flash, screen flash, brightness. GreyThenTone turns red
// into (9, 18, 9) and only then lifts the red channel to 31. BlueToneUp moves 6 by 30 percent of
// the way to 31 and drops the fraction, giving 13. A half flash of (31, 31, 0) doubles its green
// to 62, so 25 becomes 43. A second half flash, blue, takes (28, 12, 3) to (14, 6, 17). In
// Saturated, green ends three times as far from its grey of 30 as before: 15 instead of 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetColorsTest,
    ::testing::Values(
        ColorCase{"Neutral", kOrange, {}, {}, {}, {}, 100, {25, 25, 6}},
        ColorCase{"NeutralLowBitsDropped", {7, 3, 7}, {}, {}, {}, {}, 100, {0, 0, 0}},
        ColorCase{"TonesAddUpTo200", kOrange, {150}, {150}, {}, {}, 100, {31, 25, 6}},
        ColorCase{"TonesClampAt0", kOrange, {20}, {50}, {}, {}, 100, {0, 25, 6}},
        ColorCase{"GreenToneDown", kOrange, {100, 50}, {}, {}, {}, 100, {25, 12, 6}},
        ColorCase{"BlueToneUp", kOrange, {100, 100, 130}, {}, {}, {}, 100, {25, 25, 13}},
        ColorCase{"Grey", kRed, {100, 100, 100, 0}, {}, {}, {}, 100, {9, 18, 9}},
        ColorCase{"HalfGrey", kOrange, {100, 100, 100, 50}, {}, {}, {}, 100, {20, 27, 10}},
        ColorCase{"Saturated",
                  kOrange,
                  {100, 100, 100, 150},
                  {100, 100, 100, 150},
                  {},
                  {},
                  100,
                  {31, 15, 0}},
        ColorCase{"GreyThenTone", kRed, {200, 100, 100, 0}, {}, {}, {}, 100, {31, 18, 9}},
        ColorCase{"FullFlash", kOrange, {}, {}, {31, 10, 31, 32}, {}, 100, {31, 20, 31}},
        ColorCase{"HalfFlashRoundsDown", kOrange, {}, {}, {31, 31, 0, 16}, {}, 100, {28, 43, 3}},
        ColorCase{"OwnFlashBeforeScreenFlash",
                  kOrange,
                  {},
                  {},
                  {31, 0, 0, 16},
                  {0, 0, 31, 16},
                  100,
                  {14, 6, 17}},
        ColorCase{
            "NegativeStrengthSkipped", kOrange, {}, {}, {31, 31, 31, -5}, {}, 100, {25, 25, 6}},
        ColorCase{
            "OversizedFlashClamped", kOrange, {}, {}, {99, 99, 99, 99}, {}, 100, {31, 62, 31}},
        ColorCase{"Black", kOrange, {}, {}, {}, {}, 0, {0, 0, 0}},
        ColorCase{"White", kOrange, {}, {}, {}, {}, 200, {31, 63, 31}},
        ColorCase{"Dimmed", kOrange, {}, {}, {}, {}, 50, {12, 12, 3}},
        ColorCase{"Brightened", kOrange, {}, {}, {}, {}, 150, {28, 44, 18}},
        ColorCase{"BrightnessAfterFlash", kOrange, {}, {}, {31, 31, 31, 32}, {}, 50, {15, 31, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetColors, NeutralColoursForEveryEntry) {
  TVellumSheet sheet;
  for (int i = 0; i < 256; ++i)
    sheet.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                          static_cast<uint8_t>(i * 3));
  sheet.RebuildColors();
  for (int i = 0; i < 256; ++i) {
    // Packs the channels with multiplications instead of shifts. For i = 100 red is 12, green 155
    // >> 2 = 38 and blue 300 - 256 = 44, reduced to 5, so the word is 12 x 2048 + 38 x 32 + 5 =
    // 25797.
    const int expected =
        (i >> 3) * 2048 + ((255 - i) >> 2) * 32 + (static_cast<uint8_t>(i * 3) >> 3);
    ASSERT_EQ(sheet.Colors[i], expected) << i;
  }
}

// Colors[1] stays 0 for as long as nothing has rebuilt the table, even though the palette entry is
// already white. That makes the first rebuild visible.
TEST(SheetColors, SettersRebuildOnlyOnChangeWithTheFlag) {
  TVellumSheet sheet;
  sheet.SetPaletteEntry(1, 255, 255, 255);
  sheet.Control.SetTone(100, 100, 100, 100, true);  // unchanged: no rebuild
  EXPECT_EQ(sheet.Colors[1], 0);
  sheet.Control.SetTone(0, 100, 100, 100, false);  // stored only
  EXPECT_EQ(sheet.Control.Red, 0);
  EXPECT_EQ(sheet.Colors[1], 0);
  // The flag is on, but the tone already holds these values, so nothing is rebuilt. A change
  // stored with false does not reach the table until something else triggers a rebuild.
  sheet.Control.SetTone(0, 100, 100, 100, true);  // same values again: still nothing
  EXPECT_EQ(sheet.Colors[1], 0);
  sheet.ScreenControl.SetFlash(0, 0, 0, 0, true);  // unchanged
  EXPECT_EQ(sheet.Colors[1], 0);
  sheet.ScreenControl.SetFlash(0, 0, 0, 1, true);
  // The rebuild also picks up the red tone of 0 stored earlier. The black flash of strength 1
  // takes a 32nd off the others, rounded down: 63 becomes 61 and 31 becomes 30.
  EXPECT_EQ(Split(sheet.Colors[1]), (Rgb{0, 61, 30}));
  sheet.Control.Reset(true);
  sheet.ScreenControl.Reset(true);
  EXPECT_EQ(sheet.Colors[1], 0xFFFF);
}

struct HueCase {
  const char* name;
  TPaletteEntry entry;
  int32_t degrees;
  TPaletteEntry expected;
};

class SheetHueTest : public ::testing::TestWithParam<HueCase> {};

// Entries 0 and 5 start out equal, so the test shows both that the shift works and that entry 0 is
// left out. ShiftHue also rebuilds Colors, without a separate call.
TEST_P(SheetHueTest, ShiftsEntry) {
  const HueCase& c = GetParam();
  TVellumSheet sheet;
  sheet.Palette[0] = c.entry;
  sheet.Palette[5] = c.entry;
  sheet.ShiftHue(c.degrees);
  EXPECT_EQ(sheet.Palette[0], c.entry) << "entry 0 is never shifted";
  const TPaletteEntry& e = sheet.Palette[5];
  EXPECT_EQ((std::vector<int>{e.Red, e.Green, e.Blue}),
            (std::vector<int>{c.expected.Red, c.expected.Green, c.expected.Blue}));
  EXPECT_EQ(Split(sheet.Colors[5]), (Rgb{e.Red >> 3, e.Green >> 2, e.Blue >> 3}));
}

// Shifts are taken modulo a full turn. INT32_MIN leaves -128 degrees, the same as 232, which lies
// 8 degrees short of pure blue: green is 8 / 60 of 255 = 34. PaleColour keeps its largest and
// smallest channel, 200 and 100, and only their places change.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetHueTest,
    ::testing::Values(HueCase{"RedToGreen", {255, 0, 0}, 120, {0, 255, 0}},
                      HueCase{"NegativeShift", {255, 0, 0}, -120, {0, 0, 255}},
                      HueCase{"MoreThanATurn", {255, 0, 0}, 480, {0, 255, 0}},
                      HueCase{"MoreThanATurnBack", {255, 0, 0}, -480, {0, 0, 255}},
                      HueCase{"LowestShift", {255, 0, 0}, INT32_MIN, {0, 34, 255}},
                      HueCase{"GreyKeepsItsValue", {128, 128, 128}, 77, {128, 128, 128}},
                      // A whole turn still rounds the hue to whole degrees: 29.88 becomes 30,
                      // and the fraction 0.5 x 255 rounds to the even 128.
                      HueCase{"WholeTurnRoundsHue", {255, 127, 0}, 360, {255, 128, 0}},
                      HueCase{"PaleColour", {200, 100, 100}, 60, {200, 200, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

// A shift of 0 skips the trip through hue, so 127 survives exactly, while a shift of 360 turns it
// into 128. The table is rebuilt all the same.
TEST(SheetHue, ZeroOnlyRebuilds) {
  TVellumSheet sheet;
  sheet.Palette[3] = TPaletteEntry{255, 127, 0};
  sheet.ShiftHue(0);
  EXPECT_EQ(sheet.Palette[3], (TPaletteEntry{255, 127, 0}));
  EXPECT_EQ(Split(sheet.Colors[3]), (Rgb{31, 31, 0}));
}

// Pixel (x, y) is x + 10y, so a value tells where it came from. The palette is a red ramp, and a
// paletteCount below 256 makes a picture with a short palette.
TBitmap Picture(int32_t w, int32_t h, int paletteCount = 256) {
  TBitmap picture;
  picture.SetSize(w, h, TPixelFormat::Bits8);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) picture.ScanLine(y)[x] = static_cast<uint8_t>(x + 10 * y);
  for (int i = 0; i < paletteCount; ++i)
    picture.Palette[i] = TPaletteEntry{static_cast<uint8_t>(i), 0, 0};
  picture.PaletteCount = paletteCount;
  return picture;
}

// The origin is the place in the picture that lands at the sheet's corner, and the sheet's size
// limits what is taken. Row 1 therefore starts with 10 + 16 = 26. Colors is already rebuilt after
// loading: 200 >> 3 = 25.
TEST(SheetLoad, FromBitmapWithOrigin) {
  TVellumSheet sheet;
  sheet.SetSize(16, 2);
  sheet.LoadFromBitmap(Picture(48, 2), TPoint{16, 0});
  EXPECT_EQ(sheet.ScanLine(0)[0], 16);
  EXPECT_EQ(sheet.ScanLine(0)[15], 31);
  EXPECT_EQ(sheet.ScanLine(1)[0], 26);
  EXPECT_EQ(Split(sheet.Colors[200]), (Rgb{25, 0, 0}));
}

// The picture covers a 2 x 2 corner of the 4 x 3 sheet, and pixels outside it keep their 99. Only
// the 16 entries the picture has are copied, so entry 200 stays blue.
TEST(SheetLoad, SmallerPictureLeavesTheRestAndShortPaletteKeepsEntries) {
  TVellumSheet sheet;
  sheet.SetSize(4, 3);
  sheet.FillRect(sheet.GetBounds(), 99);
  sheet.Palette[200] = TPaletteEntry{0, 0, 255};
  sheet.LoadFromBitmap(Picture(2, 2, 16), TPoint{});
  EXPECT_EQ(sheet.ScanLine(0)[1], 1);
  EXPECT_EQ(sheet.ScanLine(0)[2], 99);
  EXPECT_EQ(sheet.ScanLine(2)[0], 99);
  EXPECT_EQ(sheet.Palette[15].Red, 15);
  EXPECT_EQ(sheet.Palette[200], (TPaletteEntry{0, 0, 255}));
}

// The sheet starts without a size and takes that of the picture. The last pixel, 4 + 10 x 2 = 24,
// shows that nothing was cut off.
TEST(SheetLoad, AutoSizeTakesThePictureSize) {
  TVellumSheet sheet;
  sheet.AutoSize = true;
  sheet.LoadFromBitmap(Picture(5, 3), TPoint{});
  EXPECT_EQ(sheet.Width(), 5);
  EXPECT_EQ(sheet.Height(), 3);
  EXPECT_EQ(sheet.ScanLine(2)[4], 24);
}

TEST(SheetLoad, RefusesPicturesWithoutEightBitPixels) {
  for (TPixelFormat format : {TPixelFormat::Bits1, TPixelFormat::Bits4, TPixelFormat::Bits16,
                              TPixelFormat::Bits24, TPixelFormat::Bits32}) {
    TBitmap picture;
    picture.SetSize(1, 1, format);
    TVellumSheet sheet;
    try {
      sheet.LoadFromBitmap(picture, TPoint{});
      // ADD_FAILURE records the failure and carries on, so the remaining formats are still tried.
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message, "Inavlid image format");
    }
  }
}

// A 4-bit run-length bitmap file is read, and refused for its depth like any other.
TEST(SheetLoad, RefusesFourBitRunLengthFilesForTheirDepth) {
  test::TempFolder folder;
  // 2 x 1, 4 bits, run-length compressed, 16 palette entries, one run of two pixels.
  Bytes bmp = test::Hex(
      "42 4D 00 00 00 00 00 00 00 00 76 00 00 00 28 00 00 00 02 00 00 00 01 00 00 00 01 00 04 00"
      "02 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00");
  // 0x76 is the pixel offset given in the header: 14 + 40 bytes of headers and 16 palette entries
  // of four bytes, filled with zeros here.
  bmp.resize(0x76, 0);
  // The first pair is a run of two pixels with the values 1 and 2, one in each half of the byte
  // 0x12. The pair 0, 1 ends the bitmap.
  for (const uint8_t b : {0x02, 0x12, 0x00, 0x01}) bmp.push_back(b);
  TVellumSheet sheet;
  try {
    sheet.LoadFromFile(folder.Write("rle4.bmp", bmp).string(), true);
    ADD_FAILURE() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "Inavlid image format");
  }
}

Bytes PngOf(const TBitmap& picture) {
  TMemoryStream s;
  WritePngImage(picture, s);
  return s.Bytes();
}

Bytes XyzOf(const TBitmap& picture) {
  TMemoryStream s;
  WriteXyzImage(picture, s);
  return s.Bytes();
}

// File names and contents are crossed on purpose: the format has to be recognised from the
// content, and the extension must not matter.
TEST(SheetLoad, FilesAreReadByTheirFirstBytes) {
  test::TempFolder folder;
  // A bitmap file: 1 x 1, 8 bits, pixel 42.
  const Bytes bmp = test::Hex(
      "42 4D 3A 00 00 00 00 00 00 00 36 00 00 00 28 00 00 00 01 00 00 00 01 00 00 00 01 00 08 00"
      "00 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 2A 00 00 00");
  struct Case {
    const char* file;
    Bytes bytes;
    int32_t width;
    uint8_t first;
  };
  const Case cases[] = {
      {"xyz.png", XyzOf(Picture(3, 2)), 3, 0},
      {"png.xyz", PngOf(Picture(4, 2)), 4, 0},
      {"png.bmp", PngOf(Picture(5, 1)), 5, 0},
      {"bmp.png", bmp, 1, 42},
  };
  for (const Case& c : cases) {
    TVellumSheet sheet;
    sheet.AutoSize = true;
    sheet.LoadFromFile(folder.Write(c.file, c.bytes).string(), true);
    EXPECT_EQ(sheet.Width(), c.width) << c.file;
    EXPECT_EQ(sheet.ScanLine(0)[0], c.first) << c.file;
  }
}

// Failing to load means one of two things, depending on the second argument. With false the error
// is swallowed and the sheet keeps its size but loses its pixels and colours; with true the
// exception reaches the caller.
TEST(SheetLoad, FailureRules) {
  test::TempFolder folder;
  // Starts like a PNG file, which is enough to send it to the PNG reader; that reader then refuses
  // the rest of the signature.
  const std::string broken =
      folder.Write("broken.png", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3, 4}).string();
  const std::string rgb =
      folder.Write("rgb.png", PngOf(Picture(2, 2).ConvertedTo(TPixelFormat::Bits24))).string();
  const std::string empty = folder.Write("empty.xyz", XyzOf(Picture(0, 0))).string();
  const std::string missing = folder.Folder() + "missing.png";

  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {broken, "Invalid PNG Image"},
      {rgb, "Inavlid image format"},
      {empty, "Invalid Bitmap Image."},
      {missing, "Cannot open file"},
  };
  for (const Case& c : cases) {
    TVellumSheet sheet;
    sheet.SetSize(3, 3);
    sheet.FillRect(sheet.GetBounds(), 5);
    sheet.Palette[5] = TPaletteEntry{255, 255, 255};
    // Gives Colors[5] a value other than 0, so that the check after the failed load really shows
    // the table being cleared.
    sheet.RebuildColors();
    // Dropped: a cleared sheet of the old size.
    sheet.LoadFromFile(c.file, false);
    EXPECT_EQ(sheet.Width(), 3);
    EXPECT_TRUE(sheet.IsRectClear(sheet.GetBounds())) << c.file;
    EXPECT_EQ(sheet.Colors[5], 0) << c.file;
    // Raised.
    try {
      sheet.LoadFromFile(c.file, true);
      ADD_FAILURE() << "loaded " << c.file;
    } catch (const Exception& e) {
      // Compares just the beginning, so a message may go on with details such as the file name.
      EXPECT_EQ(e.Message.substr(0, c.message.size()), c.message) << c.file;
    }
  }
}

// An empty name raises nothing even with errors switched on, but the sheet is still cleared: the
// 9s are gone.
TEST(SheetLoad, EmptyNameLoadsNothing) {
  TVellumSheet sheet;
  sheet.SetSize(2, 2);
  sheet.FillRect(sheet.GetBounds(), 9);
  sheet.LoadFromFile("", true);
  EXPECT_TRUE(sheet.IsRectClear(sheet.GetBounds()));
}

TEST(SheetLoad, BuiltInPictures) {
  TVellumSheet font;
  font.AutoSize = true;
  font.LoadFromResourceName("EXFONT", true);
  ASSERT_EQ(font.Width(), 156);
  ASSERT_EQ(font.Height(), 48);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 156; ++x)
      ASSERT_TRUE(font.ScanLine(y)[x] == 0 || font.ScanLine(y)[x] == 255);
  for (int g = 0; g < 52; ++g) {
    // The font picture is a grid of 13 columns and 4 rows of 12 x 12 cells, which gives its size
    // of 156 x 48. Glyph 14 is in column 1, row 1, so its cell starts at (12, 12).
    const TRect cell = RectOfSize(g % 13 * 12, g / 13 * 12, 12, 12);
    EXPECT_FALSE(font.IsRectClear(cell)) << "glyph " << g;
  }
  EXPECT_EQ(font.Colors[255], 0xFFFF);

  TVellumSheet logo;
  logo.AutoSize = true;
  logo.LoadFromXyzResource("logo1", true);
  EXPECT_EQ(logo.Width(), 320);
  EXPECT_EQ(logo.Height(), 240);
  EXPECT_FALSE(logo.IsRectClear(logo.GetBounds()));

  EXPECT_TRUE(FindBuiltinResource("NOSUCH").empty());
  TVellumSheet none;
  EXPECT_THROW(none.LoadFromResourceName("NOSUCH", true), Exception);
  // The resource exists but is in another format. With false the error is dropped, and the sheet,
  // which never had a size, stays at width 0.
  none.LoadFromXyzResource("EXFONT", false);  // not an XYZ picture: dropped
  EXPECT_EQ(none.Width(), 0);
}

// A 6 x 3 sheet whose pixel (x, y) is 1 + x + 6y.
void Numbered(TVellumSheet& sheet) {
  // The values run from 1 to 18 and avoid 0, so a 0 in an expected result means that nothing was
  // copied there.
  sheet.SetSize(6, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 6; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(1 + x + 6 * y);
}

// Relies on the rows lying one after another without padding, top row first.
Bytes Pixels(const TVellumSheet& sheet) {
  return Bytes(sheet.Pixels(), sheet.Pixels() + sheet.Width() * sheet.Height());
}

// Clipping on the left or top also moves the starting point on the other side. At x = -3 the first
// three source columns fall away, and 4, 5, 6 land in columns 0 to 2. A source rectangle starting
// at -2 puts pixel 1 into column 2, not 0.
TEST(SheetEdit, CopyFromClipsOnEverySide) {
  struct Case {
    const char* name;
    int32_t x, y;
    TRect source;
    Bytes expected;  // a 4 x 2 destination, 0 where nothing was copied
  };
  const Case cases[] = {
      {"inside", 1, 0, {0, 0, 2, 2}, {0, 1, 2, 0, 0, 7, 8, 0}},
      {"left of the destination", -3, 0, {0, 0, 6, 1}, {4, 5, 6, 0, 0, 0, 0, 0}},
      {"right of the destination", 3, 1, {0, 0, 6, 3}, {0, 0, 0, 0, 0, 0, 0, 1}},
      {"above the destination", 0, -2, {0, 0, 2, 3}, {13, 14, 0, 0, 0, 0, 0, 0}},
      {"source left of the sheet", 0, 0, {-2, 0, 2, 1}, {0, 0, 1, 2, 0, 0, 0, 0}},
      {"source below the sheet", 0, 0, {0, 2, 1, 5}, {13, 0, 0, 0, 0, 0, 0, 0}},
      {"nothing left", 4, 0, {0, 0, 6, 3}, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty source", 0, 0, {3, 0, 3, 3}, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  TVellumSheet source;
  Numbered(source);
  for (const Case& c : cases) {
    TVellumSheet dest;
    dest.SetSize(4, 2);
    dest.CopyFrom(c.x, c.y, c.source, source);
    EXPECT_EQ(Pixels(dest), c.expected) << c.name;
  }
}

// The Transparent flag of the source decides. Its pixels start at 0 and only the middle one is
// set, so the 9s on both sides show through.
TEST(SheetEdit, CopyFromTransparentSourceSkipsIndexZero) {
  TVellumSheet source;
  source.SetSize(3, 1);
  source.ScanLine(0)[1] = 4;
  source.Transparent = true;
  TVellumSheet dest;
  dest.SetSize(3, 1);
  dest.FillRect(dest.GetBounds(), 9);
  dest.CopyFrom(0, 0, source.GetBounds(), source);
  EXPECT_EQ(Pixels(dest), (Bytes{9, 4, 9}));
}

// Row 2 must receive the original row 1, 7 to 11. Copying row by row from the top would already
// have overwritten that row and would give 7, 1, 2, 3, 4 instead, so an overlapping copy needs a
// suitable order or a buffer.
TEST(SheetEdit, CopyWithinOneSheetOverlapping) {
  TVellumSheet sheet;
  Numbered(sheet);
  sheet.CopyFrom(1, 1, TRect{0, 0, 5, 2}, sheet);
  EXPECT_EQ(Pixels(sheet), (Bytes{1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 13, 7, 8, 9, 10, 11}));
}

// Right and bottom edges are exclusive. The first rectangle is cut to columns 0 and 1 of row 1,
// the second to the single pixel (2, 0), and the third lies beyond the sheet and changes nothing.
TEST(SheetEdit, FillRectClipsToTheSheet) {
  TVellumSheet sheet;
  sheet.SetSize(3, 2);
  sheet.FillRect(TRect{-5, 1, 2, 10}, 7);
  sheet.FillRect(TRect{2, -1, 99, 1}, 8);
  sheet.FillRect(TRect{5, 0, 9, 2}, 9);
  EXPECT_EQ(Pixels(sheet), (Bytes{0, 0, 8, 7, 7, 0}));
}

// Rows are reversed in place, one by one. With an odd width the middle pixel keeps its position.
TEST(SheetEdit, MirrorHorizontal) {
  TVellumSheet sheet;
  Numbered(sheet);
  sheet.MirrorHorizontal();
  EXPECT_EQ(Pixels(sheet), (Bytes{6, 5, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7, 18, 17, 16, 15, 14, 13}));
  TVellumSheet odd;
  odd.SetSize(3, 1);
  odd.ScanLine(0)[0] = 1;
  odd.ScanLine(0)[1] = 2;
  odd.ScanLine(0)[2] = 3;
  odd.MirrorHorizontal();
  EXPECT_EQ(Pixels(odd), (Bytes{3, 2, 1}));
}

// Two equal 2 x 2 blocks of 3 and a lone pixel in the last corner are the whole content. An empty
// rectangle counts as both clear and filled, since it has no pixel to say otherwise. Comparing
// with a rectangle that sticks out of the sheet gives false.
TEST(SheetEdit, RectangleTests) {
  TVellumSheet sheet;
  sheet.SetSize(8, 4);
  sheet.FillRect(TRect{0, 0, 2, 2}, 3);
  sheet.FillRect(TRect{4, 0, 6, 2}, 3);
  sheet.ScanLine(3)[7] = 1;
  struct Case {
    const char* name;
    bool value, expected;
  };
  const Case cases[] = {
      {"same content", sheet.SameRects(TRect{0, 0, 2, 2}, TRect{4, 0, 6, 2}), true},
      {"other content", sheet.SameRects(TRect{0, 0, 2, 2}, TRect{1, 0, 3, 2}), false},
      {"other size", sheet.SameRects(TRect{0, 0, 2, 2}, TRect{4, 0, 6, 1}), false},
      {"empty, same size", sheet.SameRects(TRect{0, 0, 2, 0}, TRect{4, 4, 6, 4}), true},
      {"outside the sheet", sheet.SameRects(TRect{0, 0, 2, 2}, TRect{7, 3, 9, 5}), false},
      {"clear", sheet.IsRectClear(TRect{2, 0, 4, 4}), true},
      {"not clear", sheet.IsRectClear(TRect{0, 0, 8, 4}), false},
      {"clear when empty", sheet.IsRectClear(TRect{0, 0, 0, 4}), true},
      {"filled", sheet.IsRectFilled(TRect{0, 0, 2, 2}), true},
      {"not filled", sheet.IsRectFilled(TRect{0, 0, 3, 2}), false},
      {"filled when empty", sheet.IsRectFilled(TRect{3, 3, 3, 3}), true},
      {"last pixel", sheet.IsRectClear(TRect{7, 3, 8, 4}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(SheetEdit, SizeAndClear) {
  TVellumSheet sheet;
  EXPECT_EQ(sheet.GetBounds(), (TRect{0, 0, 0, 0}));
  sheet.SetSize(3, 2);
  sheet.FillRect(sheet.GetBounds(), 4);
  // Setting the size it already has must not reallocate or clear.
  sheet.SetSize(3, 2);  // unchanged: pixels kept
  EXPECT_EQ(sheet.ScanLine(1)[2], 4);
  sheet.Palette[1] = TPaletteEntry{1, 1, 1};
  // Written directly, without a rebuild, to show that Clear resets the table as well as the
  // palette and the pixels. The size survives.
  sheet.Colors[1] = 5;
  sheet.Clear();
  EXPECT_EQ(sheet.ScanLine(1)[2], 0);
  EXPECT_EQ(sheet.Palette[1], TPaletteEntry{});
  EXPECT_EQ(sheet.Colors[1], 0);
  EXPECT_EQ(sheet.Width(), 3);
  // A negative size is treated as 0, while one above 8192 raises an exception.
  sheet.SetSize(-4, 2);
  EXPECT_EQ(sheet.Width(), 0);
  EXPECT_THROW(sheet.SetSize(8193, 1), EInvalidGraphic);
  sheet.FreePixels();
  EXPECT_EQ(sheet.Height(), 0);
}

// ClipRectCopy changes its first six arguments in place. A source starting at -3 with width 5
// becomes 0 with width 2, and the destination moves right by the same 3. A destination at (-2, -1)
// moves the source start to (2, 1) instead.
TEST(ClipRectCopy, Rule) {
  struct Case {
    int32_t sx, sy, w, h, dx, dy;
    bool drawn;
    int32_t esx, esy, ew, eh, edx, edy;
  };
  // Source 10 x 10, destination 20 x 20.
  const Case cases[] = {
      {0, 0, 4, 4, 2, 2, true, 0, 0, 4, 4, 2, 2},
      {-3, 0, 5, 5, 0, 0, true, 0, 0, 2, 5, 3, 0},
      {8, 8, 5, 5, 0, 0, true, 8, 8, 2, 2, 0, 0},
      {0, 0, 5, 5, -2, -1, true, 2, 1, 3, 4, 0, 0},
      {0, 0, 10, 10, 15, 18, true, 0, 0, 5, 2, 15, 18},
      {0, 0, 10, 10, 20, 0, false, 0, 0, 0, 10, 20, 0},
      {12, 0, 3, 3, 0, 0, false, 12, 0, -2, 3, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t sx = c.sx, sy = c.sy, w = c.w, h = c.h, dx = c.dx, dy = c.dy;
    EXPECT_EQ(ClipRectCopy(sx, sy, w, h, dx, dy, 10, 10, 20, 20), c.drawn);
    // When nothing is left to draw, only the false result counts; the adjusted values are not
    // compared.
    if (c.drawn) {
      EXPECT_EQ((std::vector<int32_t>{sx, sy, w, h, dx, dy}),
                (std::vector<int32_t>{c.esx, c.esy, c.ew, c.eh, c.edx, c.edy}));
    }
  }
}

TEST(TrigTables, AnglesAreBytes) {
  // Fills the tables, so it has to come before the lookups.
  BuildSinCosTables();
  EXPECT_EQ(TableSin(64), 1.0);
  // A full turn is 256 steps, so 64 is a right angle and 32 is 45 degrees. Only the low byte of
  // the angle counts: -64 equals 192, 256 + 128 is half a turn, and INT32_MIN has a low byte of 0.
  EXPECT_EQ(TableCos(0), 1.0);
  EXPECT_EQ(TableSin(-64), TableSin(192));
  EXPECT_EQ(TableCos(256 + 128), -1.0);
  EXPECT_DOUBLE_EQ(TableSin(32), std::sin(std::numbers::pi / 4));
  EXPECT_EQ(TableSin(INT32_MIN), TableSin(0));
}

}  // namespace
}  // namespace tessel
