/*
 * Checks reading and writing of XYZ pictures through in-memory streams. A hand-built file has an
 * 8-byte header, the characters XYZ1 and two little-endian 16-bit sizes, followed by a zlib stream
 * of a 768-byte palette and one index byte per pixel. XyzFile packs such data, Read decodes a file
 * and lets exceptions out, and ReadError turns a thrown Exception into its message so that
 * failures can be compared as text.
 */
#include "media/image/xyz.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "media/sheet.h"
#include "platform/stream.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// An XYZ file of the given size whose zlib stream holds `plain` (cut to `keep` bytes of
// compressed data when keep is not 0).
Bytes XyzFile(uint16_t width, uint16_t height, const Bytes& plain, size_t keep = 0) {
  // compressBound gives the worst-case length and compress overwrites it with the real one, so the
  // buffer must be resized afterwards or unused bytes would end up in the file.
  uLongf size = compressBound(plain.size());
  Bytes packed(size);
  EXPECT_EQ(compress(packed.data(), &size, plain.data(), plain.size()), Z_OK);
  packed.resize(keep ? keep : size);
  Bytes file = {'X',
                'Y',
                'Z',
                '1',
                static_cast<uint8_t>(width),
                static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(height),
                static_cast<uint8_t>(height >> 8)};
  file.reserve(file.size() + packed.size());
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

TBitmap Read(const Bytes& file) {
  TMemoryStream stream(file);
  TBitmap picture;
  ReadXyzImage(picture, stream);
  return picture;
}

std::string ReadError(const Bytes& file) {
  try {
    Read(file);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

TEST(Xyz, RoundTripThroughOurWriter) {
  TBitmap picture;
  picture.SetSize(3, 2, TPixelFormat::Bits8);
  for (int i = 0; i < 256; ++i)
    picture.Palette[i] = TPaletteEntry{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i)};
  picture.PaletteCount = 256;
  const uint8_t pixels[2][3] = {{1, 2, 3}, {250, 0, 9}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.ScanLine(y)[x] = pixels[y][x];
  TMemoryStream stream;
  WriteXyzImage(picture, stream);
  // The sizes are written low byte first: width 3 becomes 03 00 and height 2 becomes 02 00.
  EXPECT_EQ(test::ToHex(Bytes(stream.Bytes().begin(), stream.Bytes().begin() + 8)),
            "58 59 5A 31 03 00 02 00");

  const TBitmap back = Read(stream.Bytes());
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  EXPECT_EQ(back.PaletteCount, 256);
  EXPECT_EQ(back.Palette, picture.Palette);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.ScanLine(y)[x], pixels[y][x]);
}

TEST(Xyz, WritingAColourPictureConvertsItToPalette) {
  TBitmap picture;
  picture.SetSize(2, 1, TPixelFormat::Bits24);
  const uint8_t bgr[6] = {0, 0, 255, 255, 0, 0};  // red, blue
  std::copy(bgr, bgr + 6, picture.ScanLine(0));
  TMemoryStream stream;
  WriteXyzImage(picture, stream);
  const TBitmap back = Read(stream.Bytes());
  // Colours are looked up through the palette because the test does not fix which index each
  // colour gets.
  EXPECT_EQ(back.Palette[back.ScanLine(0)[0]], (TPaletteEntry{255, 0, 0}));
  EXPECT_EQ(back.Palette[back.ScanLine(0)[1]], (TPaletteEntry{0, 0, 255}));
}

TEST(Xyz, ShortDataLeavesZeros) {
  Bytes plain(768 + 4, 0);
  plain[0] = 10;  // palette entry 0 red
  plain[768] = 5;
  plain[769] = 6;
  // 768 palette bytes and two pixels remain, which fill the top row; the bottom row has no data.
  plain.resize(770);  // two of the four pixels
  const TBitmap picture = Read(XyzFile(2, 2, plain));
  EXPECT_EQ(picture.Palette[0].Red, 10);
  EXPECT_EQ(picture.ScanLine(0)[0], 5);
  EXPECT_EQ(picture.ScanLine(0)[1], 6);
  EXPECT_EQ(picture.ScanLine(1)[0], 0);
  EXPECT_EQ(picture.ScanLine(1)[1], 0);

  // 100 bytes fill entries 0 to 32 (99 bytes) and leave one byte for the red of entry 33; its
  // green and blue and the later entries stay zero.
  const TBitmap noPixels = Read(XyzFile(2, 2, Bytes(100, 3)));
  EXPECT_EQ(noPixels.Palette[32], (TPaletteEntry{3, 3, 3}));
  EXPECT_EQ(noPixels.Palette[33], (TPaletteEntry{3, 0, 0}));
  EXPECT_EQ(noPixels.Palette[34], (TPaletteEntry{0, 0, 0}));
}

TEST(Xyz, WidthZeroGivesAnEmptyPicture) {
  EXPECT_TRUE(Read(XyzFile(0, 5, Bytes(768, 0))).Empty());
}

TEST(Xyz, Failures) {
  // A 1 x 1 picture needs exactly 768 + 1 = 769 bytes, so the changed signature is the only thing
  // wrong with this file.
  Bytes badSignature = XyzFile(1, 1, Bytes(769, 0));
  badSignature[3] = '2';
  const Bytes full(768 + 64 * 64, 7);
  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  const Case cases[] = {
      {"signature", badSignature, "Invalid XYZ Image"},
      {"too wide", XyzFile(8193, 1, Bytes(769, 0)), "Invalid XYZ Image"},
      {"too high", XyzFile(1, 65535, Bytes(769, 0)), "Invalid XYZ Image"},
      // A cut-off stream is damaged data, not short data.
      {"truncated stream", XyzFile(64, 64, full, 20), "Zlib Error"},
      {"more data than the picture", XyzFile(2, 2, Bytes(768 + 5, 1)), "Zlib Error"},
      {"not zlib",
       [] {
         // The header is valid, so reading gets as far as the data. A zlib stream has 8 in the low
         // four bits of its first byte, and 0x12 has 2 there.
         Bytes b = {'X', 'Y', 'Z', '1', 1, 0, 1, 0, 0x12, 0x34, 0x56};
         return b;
       }(),
       "Zlib Error"},
      {"no data", Bytes{'X', 'Y', 'Z', '1', 1, 0, 1, 0}, "Zlib Error"},
      {"no size", Bytes{'X', 'Y', 'Z', '1', 1}, "Stream read error"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.file), c.message) << c.name;
}

TEST(Xyz, ALargeSizeFromATinyFileIsBounded) {
  // 8192 x 8192 is the largest accepted; the data is short, so the rest stays zero.
  const TBitmap picture = Read(XyzFile(8192, 2, Bytes(768, 0)));
  // The stream ends with the palette, so none of the 8192 * 2 pixels comes from the file.
  EXPECT_EQ(picture.Width(), 8192);
}

}  // namespace
}  // namespace tessel
