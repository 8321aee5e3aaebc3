/*
 * Checks decoding of BMP files and conversion between pixel depths. A BmpSpec describes one file,
 * MakeBmp turns it into bytes, Read decodes them, and Rows flattens the bitmap from the top row
 * down, so expected pixels can be written as plain byte lists. Failure cases go through ReadError
 * and compare the message. The BitmapConvert tests at the end fill bitmaps directly and use no
 * file.
 */
#include "platform/image/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
}
void Put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A bitmap file put together field by field.
struct BmpSpec {
  uint32_t headerSize = 40;  // 12 core, 40 info, 108 and 124 later versions
  int32_t width = 2;
  int32_t height = 2;  // negative: rows top-down
  uint16_t bits = 8;
  uint32_t compression = 0;
  // Written to the header as it stands, separately from paletteEntries, so a test can make the two
  // disagree or leave the count at 0.
  uint32_t colorsUsed = 0;
  int paletteEntries = 256;   // entries actually written
  // With a 40-byte header these follow it; with a longer one they become part of the header
  // itself.
  Bytes masks;                // written after an info header with bitfields
  Bytes pixels;               // in file order, padding included
  bool pointAtPixels = true;  // false: pixel offset 0
};

Bytes MakeBmp(const BmpSpec& s) {
  Bytes header;
  Put32(header, s.headerSize);
  // The core header has 16-bit sizes and ends after the depth, so compression and colorsUsed have
  // no effect with it.
  if (s.headerSize == 12) {
    Put16(header, static_cast<uint32_t>(s.width));
    Put16(header, static_cast<uint32_t>(s.height));
    Put16(header, 1);
    Put16(header, s.bits);
  } else {
    Put32(header, static_cast<uint32_t>(s.width));
    Put32(header, static_cast<uint32_t>(s.height));
    Put16(header, 1);
    Put16(header, s.bits);
    Put32(header, s.compression);
    Put32(header, static_cast<uint32_t>(s.pixels.size()));
    Put32(header, 2835);
    Put32(header, 2835);
    Put32(header, s.colorsUsed);
    Put32(header, 0);
    if (s.headerSize > 40) {
      Bytes masks = s.masks;
      // Longer headers have room for four 32-bit masks from byte 40 on. Masks that are not given
      // stay zero, and the later header fields are filled with zeros.
      masks.resize(16, 0);
      header.insert(header.end(), masks.begin(), masks.end());
      header.resize(s.headerSize, 0);
    } else {
      header.insert(header.end(), s.masks.begin(), s.masks.end());
    }
  }
  Bytes palette;
  for (int i = 0; i < s.paletteEntries; ++i) {
    // Entry i has red i, green 2i and blue 3i, each cut to 8 bits, so a wrong index or a swapped
    // channel shows up. Entry 10 is red 10, green 20, blue 30.
    palette.insert(palette.end(),
                   {uint8_t(3 * i), uint8_t(2 * i), uint8_t(i)});  // blue, green, red
    // Palettes after a core header use three bytes per entry, the others four.
    if (s.headerSize != 12) palette.push_back(0);
  }
  Bytes file = {'B', 'M'};
  // 14 is the length of the file header: two signature bytes and three 32-bit fields. The default
  // spec gives 14 + 40 + 256 * 4 = 1078.
  const uint32_t offset = static_cast<uint32_t>(14 + header.size() + palette.size());
  Put32(file, static_cast<uint32_t>(offset + s.pixels.size()));
  Put32(file, 0);
  Put32(file, s.pointAtPixels ? offset : 0);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), s.pixels.begin(), s.pixels.end());
  return file;
}

TBitmap Read(const Bytes& file) {
  TMemoryStream stream(file);
  TBitmap picture;
  ReadBmpImage(picture, stream);
  return picture;
}

// Returns the message of the exception that reading throws, or a fixed text when reading succeeds,
// so a case that wrongly passes shows up as a readable mismatch.
std::string ReadError(const Bytes& file) {
  try {
    Read(file);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

// Joins the rows from top to bottom. RowBytes does not count the file's padding, so a row of three
// 8-bit pixels gives three bytes.
Bytes Rows(const TBitmap& p) {
  Bytes out;
  for (int32_t y = 0; y < p.Height(); ++y)
    out.insert(out.end(), p.ScanLine(y), p.ScanLine(y) + p.RowBytes());
  return out;
}

TEST(BmpReader, EightBitLayouts) {
  // 3 x 2 pixels: file rows are padded to 4 bytes.
  const Bytes fileRows = {1, 2, 3, 0, 4, 5, 6, 0};
  struct Case {
    const char* name;
    uint32_t headerSize;
    int32_t height;
    // Rows from the top down. A positive height stores the bottom row first, so file row 1 2 3
    // comes out last; a negative height keeps the file order.
    Bytes expected;
  };
  const Case cases[] = {
      {"bottom-up", 40, 2, {4, 5, 6, 1, 2, 3}},
      {"top-down", 40, -2, {1, 2, 3, 4, 5, 6}},
      {"core header", 12, 2, {4, 5, 6, 1, 2, 3}},
      {"version 4 header", 108, 2, {4, 5, 6, 1, 2, 3}},
      {"version 5 header", 124, -2, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.headerSize = c.headerSize;
    spec.width = 3;
    spec.height = c.height;
    spec.pixels = fileRows;
    const TBitmap picture = Read(MakeBmp(spec));
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::Bits8) << c.name;
    EXPECT_EQ(Rows(picture), c.expected) << c.name;
    EXPECT_EQ(picture.PaletteCount, 256) << c.name;
    EXPECT_EQ(picture.Palette[10], (TPaletteEntry{10, 20, 30})) << c.name;
  }
}

TEST(BmpReader, ShortPalettes) {
  struct Case {
    const char* name;
    uint32_t colorsUsed;
    int written;
    bool pointAtPixels;
    int expected;
  };
  // With no count in the header, the gap before the pixels decides: the offset is 14 + 40 + 20 * 4
  // = 134, and (134 - 54) / 4 = 20. With no offset, the pixels must be found right after the
  // counted entries. A count of 1000 is held at 256.
  const Case cases[] = {
      {"count in header", 16, 16, true, 16},
      {"count from the pixel offset", 0, 20, true, 20},
      {"count in header, no offset", 5, 5, false, 5},
      {"header count over 256", 1000, 256, true, 256},
  };
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.colorsUsed = c.colorsUsed;
    spec.paletteEntries = c.written;
    spec.pointAtPixels = c.pointAtPixels;
    spec.pixels = {9, 8, 0, 0, 7, 6, 0, 0};
    const TBitmap picture = Read(MakeBmp(spec));
    EXPECT_EQ(picture.PaletteCount, c.expected) << c.name;
    EXPECT_EQ(picture.Palette[c.expected - 1].Red, uint8_t(c.expected - 1)) << c.name;
    // A wrong palette length without a pixel offset would make the reader start at the wrong byte,
    // so the pixels are checked too.
    EXPECT_EQ(Rows(picture), (Bytes{7, 6, 9, 8})) << c.name;
  }
}

TEST(BmpReader, RunLengthEncoded) {
  BmpSpec spec;
  spec.width = 6;
  spec.height = 3;
  spec.compression = 1;
  spec.pixels = {
      3, 7,              // bottom row: three 7s
      0, 3, 1, 2, 3, 0,  // absolute run of three, padded to even
      0, 0,              // end of line
      0, 2, 2, 1,        // delta: two right, one up (to the top row)
      9, 5,              // nine 5s, cut at the right edge
      0, 1,              // end of bitmap
      4, 4,              // never read
  };
  // The end of line goes to column 0 of the middle row, and the delta from there to column 2 of
  // the top row. Only columns 2 to 5 are left, so four of the nine 5s are kept. Pixels that are
  // passed over stay zero.
  const TBitmap picture = Read(MakeBmp(spec));
  EXPECT_EQ(Rows(picture), (Bytes{0, 0, 5, 5, 5, 5,  // top
                                  0, 0, 0, 0, 0, 0,  // middle: skipped by the delta
                                  7, 7, 7, 1, 2, 3}));
}

TEST(BmpReader, FourBitRunLengthsAlternateTheirNibbles) {
  BmpSpec spec;
  spec.width = 5;
  spec.height = 2;
  spec.bits = 4;
  spec.compression = 2;
  spec.paletteEntries = 16;
  // A run repeats the two nibbles of its byte in turn, high one first, so the single pixel from
  // 0x9F is 9. The absolute run fills two bytes, which is already even, and needs no padding.
  spec.pixels = {
      5, 0x12,              // bottom row: 1 2 1 2 1
      0, 0,                 // end of line
      0, 3,    0x34, 0x50,  // absolute run of three pixels in two bytes: 3 4 5
      1, 0x9F,              // one 9
      0, 1,                 // end of bitmap
  };
  const TBitmap picture = Read(MakeBmp(spec));
  EXPECT_EQ(picture.PixelFormat(), TPixelFormat::Bits4);
  // Five 4-bit pixels take three bytes, and the low nibble of the last one is unused. The top row
  // is 3 4 5 9 and an untouched 0.
  EXPECT_EQ(Rows(picture), (Bytes{0x34, 0x59, 0x00, 0x12, 0x12, 0x10}));
}

TEST(BmpReader, RunLengthDataThatEndsEarlyLeavesZeros) {
  BmpSpec spec;
  spec.width = 4;
  spec.height = 1;
  spec.compression = 1;
  // Both 9s and the one byte present are kept and the fourth pixel stays zero. No exception is
  // expected, unlike uncompressed pixels that are cut short.
  spec.pixels = {2, 9, 0, 5, 1};  // an absolute run of five with one byte present
  EXPECT_EQ(Rows(Read(MakeBmp(spec))), (Bytes{9, 9, 1, 0}));
}

TEST(BmpReader, OtherDepthsKeepTheirDepth) {
  struct Case {
    const char* name;
    uint16_t bits;
    uint32_t compression;
    Bytes masks;
    Bytes pixels;
    TPixelFormat format;
    Bytes rgb;  // the first pixel as 24-bit blue, green, red
  };
  // The indexed rows pick entry 1 (0x80) and entry 2 (0x20) of the generated palette. 0x7C00 is
  // full 5-bit red, and 0x07E0 is full 6-bit green under the masks F800, 07E0 and 001F; a full
  // field must widen to 255, not 248 or 252.
  const Case cases[] = {
      {"1-bit", 1, 0, {}, {0x80, 0, 0, 0}, TPixelFormat::Bits1, {3, 2, 1}},
      {"4-bit", 4, 0, {}, {0x20, 0, 0, 0}, TPixelFormat::Bits4, {6, 4, 2}},
      {"16-bit 5-5-5", 16, 0, {}, {0x00, 0x7C, 0, 0}, TPixelFormat::Bits16, {0, 0, 255}},
      {"16-bit 5-6-5 fields",
       16,
       3,
       {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
       {0xE0, 0x07, 0, 0},
       TPixelFormat::Bits16,
       {0, 255, 0}},
      {"24-bit", 24, 0, {}, {10, 20, 30, 0}, TPixelFormat::Bits24, {10, 20, 30}},
      {"32-bit", 32, 0, {}, {10, 20, 30, 99}, TPixelFormat::Bits32, {10, 20, 30}},
      {"32-bit fields",
       32,
       3,
       {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0},
       {10, 20, 30, 0},
       TPixelFormat::Bits32,
       {10, 20, 30}},
  };
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bits = c.bits;
    spec.compression = c.compression;
    spec.masks = c.masks;
    // Indexed depths get a full palette, 2 entries for 1 bit and 16 for 4 bits; deeper pictures
    // have none.
    spec.paletteEntries = c.bits <= 8 ? (1 << c.bits) : 0;
    spec.pixels = c.pixels;
    const TBitmap picture = Read(MakeBmp(spec));
    EXPECT_EQ(picture.PixelFormat(), c.format) << c.name;
    // Converting to 24 bits gives the different layouts one form to compare, and drops the fourth
    // byte of a 32-bit pixel, such as the 99 above.
    const TBitmap rgb = picture.ConvertedTo(TPixelFormat::Bits24);
    EXPECT_EQ(Rows(rgb), c.rgb) << c.name;
  }
}

TEST(BmpReader, Failures) {
  BmpSpec good;
  good.pixels = {1, 2, 0, 0, 3, 4, 0, 0};
  Bytes badSignature = MakeBmp(good);
  badSignature[0] = 'X';
  BmpSpec tooWide = good;
  tooWide.width = 8193;
  BmpSpec tooHigh = good;
  tooHigh.height = -8193;
  BmpSpec lowest = good;
  // The row count of a top-down picture is the negated height, but INT32_MIN has no positive
  // counterpart in 32 bits, so this value must be refused without relying on a plain negation.
  lowest.height = INT32_MIN;
  BmpSpec shortPixels = good;
  // Two padded rows need 8 bytes; 5 leave the second row with a single byte.
  shortPixels.pixels.resize(5);
  BmpSpec oddDepth = good;
  oddDepth.bits = 7;
  BmpSpec rle8On24 = good;
  rle8On24.bits = 24;
  rle8On24.compression = 1;
  BmpSpec badHeader = good;
  // MakeBmp still writes 40 header bytes for this value, so only the size field is wrong.
  badHeader.headerSize = 30;
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  const Case cases[] = {
      {"signature", badSignature, "Invalid Bitmap Image."},
      {"too wide", MakeBmp(tooWide), "Invalid Bitmap Image."},
      {"too high", MakeBmp(tooHigh), "Invalid Bitmap Image."},
      {"lowest height", MakeBmp(lowest), "Invalid Bitmap Image."},
      {"pixels cut short", MakeBmp(shortPixels), "Stream read error"},
      {"depth 7", MakeBmp(oddDepth), "Invalid Bitmap Image."},
      {"run lengths on 24 bits", MakeBmp(rle8On24), "Invalid Bitmap Image."},
      {"header size 30", MakeBmp(badHeader), "Invalid Bitmap Image."},
      {"file header only", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "Stream read error"},
      {"empty", Bytes{}, "Stream read error"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.file), c.message) << c.name;
}

TEST(BitmapConvert, ColourPicturesGetAnExactPaletteWhenTheyFit) {
  TBitmap picture;
  picture.SetSize(3, 1, TPixelFormat::Bits24);
  const uint8_t bgr[9] = {1, 2, 3, 4, 5, 6, 1, 2, 3};
  std::memcpy(picture.ScanLine(0), bgr, 9);
  const TBitmap indexed = picture.ConvertedTo(TPixelFormat::Bits8);
  const uint8_t* row = indexed.ScanLine(0);
  // Bitmap rows hold blue, green, red while palette entries list red first, so bytes 1, 2, 3
  // become 3, 2, 1. The index itself is not fixed; the test only asks that equal colours share
  // one.
  EXPECT_EQ(indexed.Palette[row[0]], (TPaletteEntry{3, 2, 1}));
  EXPECT_EQ(indexed.Palette[row[1]], (TPaletteEntry{6, 5, 4}));
  EXPECT_EQ(row[2], row[0]);
}

TEST(BitmapConvert, ManyColoursFallBackToThreeThreeTwo) {
  TBitmap picture;
  picture.SetSize(300, 1, TPixelFormat::Bits24);
  // The 300 colours are all different: blue repeats after 256 pixels, but green has then moved on
  // by 128. That is more than 256 palette entries can hold exactly.
  for (int x = 0; x < 300; ++x) {
    uint8_t* p = picture.ScanLine(0) + 3 * x;
    p[0] = static_cast<uint8_t>(x);  // blue
    p[1] = static_cast<uint8_t>(x / 2);
    p[2] = static_cast<uint8_t>(255 - x % 256);
  }
  const TBitmap indexed = picture.ConvertedTo(TPixelFormat::Bits8);
  // Pixel 0 is (red 255, green 0, blue 0): 3-3-2 index 0xE0, whose entry is pure red.
  EXPECT_EQ(indexed.ScanLine(0)[0], 0xE0);
  EXPECT_EQ(indexed.Palette[0xE0], (TPaletteEntry{255, 0, 0}));
}

TEST(BitmapConvert, SizeLimits) {
  TBitmap picture;
  EXPECT_THROW(picture.SetSize(8193, 1, TPixelFormat::Bits8), EInvalidGraphic);
  EXPECT_THROW(picture.SetSize(1, -1, TPixelFormat::Bits8), EInvalidGraphic);
  picture.SetSize(8192, 1, TPixelFormat::Bits32);
  EXPECT_EQ(picture.RowBytes(), 8192u * 4);
  picture.SetSize(9, 1, TPixelFormat::Bits1);
  // Nine 1-bit pixels round up to two bytes, with no padding to four as in a file.
  EXPECT_EQ(picture.RowBytes(), 2u);
}

}  // namespace
}  // namespace tessel
