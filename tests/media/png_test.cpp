/*
 * Checks the PNG reader against files assembled chunk by chunk, and the writer by reading its
 * output back or walking its bytes. PngBuilder strings chunks together in the order a test asks
 * for, legal or not, and Read or ReadError turns the resulting file into a picture or an error
 * message. The filter tests skip the file layer and call UnfilterPngRow on bare rows, comparing it
 * with a plain byte-by-byte version. The builder frames its chunks with WritePngChunk from the
 * code under test, so that function is pinned separately against fixed bytes at the end.
 */
#include "media/image/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/sheet.h"
#include "platform/stream.h"
#include "tests/support/support.h"

namespace tessel {
namespace {

using Bytes = std::vector<uint8_t>;

// A PNG file put together chunk by chunk, for files our writer would never make.
class PngBuilder {
 public:
  // The eight signature bytes of a PNG file. Chunks are appended after them, so the first chunk
  // starts at offset 8.
  PngBuilder() { bytes_ = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

  // Appends length, type, data and CRC as WritePngChunk lays them out. The CRC comes last, so
  // flipping the bits of the chunk's final byte spoils the checksum and nothing else.
  PngBuilder& Chunk(const char* type, const Bytes& data, bool goodCrc = true) {
    TMemoryStream stream;
    WritePngChunk(stream, type, data.data(), static_cast<uint32_t>(data.size()));
    Bytes chunk = stream.Bytes();
    if (!goodCrc) chunk.back() ^= 0xFF;
    bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
    return *this;
  }
  PngBuilder& Header(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType,
                     uint8_t interlace = 0) {
    // The 13 bytes of IHDR, with both sizes in big-endian order. The two fixed zeros are the
    // compression and filter methods, and the colour type is byte 9 of the data.
    return Chunk("IHDR", {Byte(width >> 24), Byte(width >> 16), Byte(width >> 8), Byte(width),
                          Byte(height >> 24), Byte(height >> 16), Byte(height >> 8), Byte(height),
                          depth, colorType, 0, 0, interlace});
  }
  // Palette entries i = (i, 2i, 3i) for i below `count`.
  PngBuilder& Palette(int count) {
    Bytes data;
    // Products over 255 wrap, so entry 255 is (255, 254, 253): 510 - 256 = 254 and 765 - 512 =
    // 253.
    for (int i = 0; i < count; ++i) data.insert(data.end(), {Byte(i), Byte(2 * i), Byte(3 * i)});
    return Chunk("PLTE", data);
  }
  // The filtered rows compressed into one zlib stream, cut into IDAT chunks of `piece`
  // bytes (all of it in one chunk when 0).
  PngBuilder& Data(const Bytes& filteredRows, size_t piece = 0) {
    // The caller supplies the filter byte in front of every row; nothing is added here.
    const Bytes packed = Compress(filteredRows);
    // The step of the loop below has to be above 0, or it would never advance.
    if (piece == 0) piece = packed.size();
    for (size_t at = 0; at < packed.size(); at += piece)
      Chunk("IDAT",
            Bytes(packed.begin() + at, packed.begin() + std::min(packed.size(), at + piece)));
    return *this;
  }
  PngBuilder& End() { return Chunk("IEND", {}); }
  const Bytes& Get() const { return bytes_; }

  // compressBound gives the worst-case size for the buffer. compress then stores the real length
  // in size, and the buffer is cut to it. Public and static because two tests need the packed
  // bytes to split them at places of their own.
  static Bytes Compress(const Bytes& plain) {
    uLongf size = compressBound(plain.size());
    Bytes packed(size);
    EXPECT_EQ(compress(packed.data(), &size, plain.data(), plain.size()), Z_OK);
    packed.resize(size);
    return packed;
  }

 private:
  // The explicit cast is needed because a braced list of bytes does not accept a narrowing
  // conversion from uint32_t.
  static uint8_t Byte(uint32_t v) { return static_cast<uint8_t>(v); }
  Bytes bytes_;
};

TBitmap Read(const Bytes& file) {
  TMemoryStream stream(file);
  TBitmap picture;
  ReadPngImage(picture, stream);
  return picture;
}

// A file that is accepted gives the text "no error", so in a table of expected messages it shows
// up as an ordinary mismatch.
std::string ReadError(const Bytes& file) {
  try {
    Read(file);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "no error";
}

// Covers exactly RowBytes bytes. A 24-bit row of two pixels is compared with six bytes, so no
// padding is expected at its end.
Bytes Row(const TBitmap& picture, int32_t y) {
  return Bytes(picture.ScanLine(y), picture.ScanLine(y) + picture.RowBytes());
}

// Filtered rows of a palette picture 2 pixels wide: the first row is given unfiltered,
// the second row with the filter under test.
struct FilterCase {
  const char* name;
  uint8_t filter;
  // Its length sets the width of the picture, so second and expected have to be equally long.
  Bytes first;
  Bytes second;  // filtered bytes
  Bytes expected;
};

class PngFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PngFilterTest, ReconstructsTheSecondRow) {
  const FilterCase& c = GetParam();
  // Row 0 gets filter type 0, so its bytes are the pixels themselves and serve as the known row
  // above for the second row.
  Bytes rows = {0};
  rows.insert(rows.end(), c.first.begin(), c.first.end());
  rows.push_back(c.filter);
  rows.insert(rows.end(), c.second.begin(), c.second.end());
  // The palette has four entries, while pixels go up to 255. Indexes beyond the palette are kept
  // as they are, not refused.
  const TBitmap picture = Read(PngBuilder()
                                   .Header(static_cast<uint32_t>(c.first.size()), 2, 8, 3)
                                   .Palette(4)
                                   .Data(rows)
                                   .End()
                                   .Get());
  EXPECT_EQ(Row(picture, 0), c.first);
  EXPECT_EQ(Row(picture, 1), c.expected);
}

// Sums wrap at 256: Sub gives 5 + 250 = 255, then 255 + 10 = 265, kept as 9; Up gives 200 + 100 =
// 300, kept as 44. The first Paeth byte has only the row above to go by, so 248 + 10 wraps to 2.
// In PaethPicksC the second byte has a = 15, b = 5, c = 10, so a + b - c is 10 and c wins with
// distance 0. An unknown filter type leaves the row unchanged and raises no error.
INSTANTIATE_TEST_SUITE_P(
    Filters, PngFilterTest,
    ::testing::Values(
        FilterCase{"None", 0, {10, 20, 30}, {1, 2, 3}, {1, 2, 3}},
        FilterCase{"Sub", 1, {0, 0, 0}, {5, 250, 10}, {5, 255, 9}},
        FilterCase{"Up", 2, {200, 100, 0}, {100, 1, 7}, {44, 101, 7}},
        // First byte: prev / 2; second: (prev + left) / 2 with a 9-bit sum (200 + 150).
        FilterCase{"Average", 3, {200, 200, 0}, {50, 0, 0}, {150, 175, 87}},
        // Paeth with a = left, b = up, c = up-left: (a=2, b=14, c=10) ties a with c and
        // picks a; (a=12, b=6, c=10) ties b with c and picks b.
        FilterCase{"PaethTieAC", 4, {10, 14}, {248, 0}, {2, 2}},
        FilterCase{"PaethTieBC", 4, {10, 6}, {2, 0}, {12, 6}},
        FilterCase{"PaethPicksC", 4, {10, 5}, {5, 0}, {15, 10}},
        FilterCase{"UnknownFilterLeavesRow", 9, {1, 2}, {3, 4}, {3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// With three bytes a pixel the whole row is one pixel and has no left neighbour. The predictor is
// then the byte above: 1 + 100 = 101 for the first byte and 1 + 0 = 1 for the second.
TEST(PngFilter, PaethOnFirstByteUsesTheRowAbove) {
  uint8_t row[3] = {1, 1, 1};
  const uint8_t previous[3] = {100, 0, 0};
  UnfilterPngRow(4, row, previous, 3, 3);
  EXPECT_EQ(row[0], 101);
  EXPECT_EQ(row[1], 1);
}

// The left neighbour is three bytes back, the same channel of the previous pixel: Sub gives 1 + 1,
// 1 + 2 and 1 + 3. For Average the first pixel gets 255 / 2 = 127 and the second (255 + 127) / 2 =
// 191, a sum that does not fit in eight bits before it is halved.
TEST(PngFilter, SubAndAverageWorkPerPixelOfThreeBytes) {
  uint8_t sub[6] = {1, 2, 3, 1, 1, 1};
  const uint8_t zero[6] = {};
  UnfilterPngRow(1, sub, zero, 3, 6);
  EXPECT_EQ(Bytes(sub, sub + 6), (Bytes{1, 2, 3, 2, 3, 4}));
  uint8_t avg[6] = {0, 0, 0, 0, 0, 0};
  const uint8_t up[6] = {255, 255, 255, 255, 255, 255};
  UnfilterPngRow(3, avg, up, 3, 6);
  EXPECT_EQ(Bytes(avg, avg + 6), (Bytes{127, 127, 127, 191, 191, 191}));
}

// The Paeth predictor as the format defines it.
int PlainPaeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The filters byte by byte as the format defines them, against the reader's own for rows
// of fixed-seed noise: one-byte pixels take a path of their own.
TEST(PngFilter, EveryFilterMatchesTheDefinitionForOneAndThreeBytePixels) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a short
    // period. The fixed seed makes a failure repeatable.
    return static_cast<uint8_t>(seed >> 16);
  };
  // 61 is 20 pixels of three bytes and one byte more, so the row also ends in the middle of a
  // pixel.
  constexpr size_t kLength = 61;
  for (const size_t bpp : {size_t{1}, size_t{3}}) {
    for (uint8_t filter = 0; filter <= 4; ++filter) {
      Bytes above(kLength), row(kLength);
      for (auto& b : above) b = next();
      for (auto& b : row) b = next();
      // Decoded in place from left to right, so expected[i - bpp] is already a finished byte when
      // it is used as the left neighbour. The filters are defined on decoded bytes, not on raw
      // ones.
      Bytes expected = row;
      for (size_t i = 0; i < kLength; ++i) {
        const int a = i >= bpp ? expected[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= bpp ? above[i - bpp] : 0;
        int predictor = 0;
        if (filter == 1) predictor = a;
        if (filter == 2) predictor = b;
        if (filter == 3) predictor = (a + b) / 2;
        if (filter == 4) predictor = PlainPaeth(a, b, c);
        expected[i] = static_cast<uint8_t>(expected[i] + predictor);
      }
      UnfilterPngRow(filter, row.data(), above.data(), bpp, kLength);
      // The cast to int makes the filter print as a number; a uint8_t would be streamed as a
      // character.
      EXPECT_EQ(row, expected) << "filter " << int{filter} << ", " << bpp << " bytes a pixel";
    }
  }
}

// One-byte Paeth rows for every left, above and upper-left byte: for each pair of row-above
// bytes (c, b), the row above alternates them and the raw row steers the left byte through
// every value in front of each (c, b) step.
TEST(PngFilter, OneBytePaethMatchesTheDefinitionForEveryNeighbourhood) {
  // One odd place for each of the 256 left values, with an even place before it and one more at
  // the end. Over both loops this covers 256 x 256 x 256 neighbourhoods.
  constexpr size_t kLength = 2 * 256 + 1;
  Bytes above(kLength), row(kLength), expected(kLength);
  for (int b = 0; b < 256; ++b) {
    for (int c = 0; c < 256; ++c) {
      // An odd place then has b above it and c to its upper left, whatever the left byte is.
      for (size_t i = 0; i < kLength; ++i) above[i] = static_cast<uint8_t>(i % 2 ? b : c);
      for (size_t i = 0; i < kLength; ++i) {
        const int left = i ? expected[i - 1] : 0, upperLeft = i ? above[i - 1] : 0;
        const int predictor = PlainPaeth(left, above[i], upperLeft);
        // Even places take the values 0, 1, 2, ... in turn; odd ones show the predictor.
        const int wanted = i % 2 ? predictor : static_cast<int>(i / 2);
        // Works backwards: the raw byte is whatever, added to the predictor, gives the wanted
        // value modulo 256. At odd places the two are equal, so the raw byte is 0 and the decoded
        // byte is the predictor itself.
        row[i] = static_cast<uint8_t>(wanted - predictor);
        expected[i] = static_cast<uint8_t>(wanted);
      }
      UnfilterPngRow(4, row.data(), above.data(), 1, kLength);
      // ASSERT ends the test at the first mismatch; otherwise a broken predictor could report up
      // to 65536 rows.
      ASSERT_EQ(row, expected) << "above " << b << ", upper left " << c;
    }
  }
}

// The count is expected to be 256 however many entries PLTE holds, with black in the missing ones.
// The last case writes a PLTE chunk without data, which is accepted as well.
TEST(PngRead, PaletteSizes) {
  struct Case {
    int entries;
    TPaletteEntry at15, at16, at255;
  };
  const Case cases[] = {
      {16, {15, 30, 45}, {0, 0, 0}, {0, 0, 0}},
      {256, {15, 30, 45}, {16, 32, 48}, {255, 254, 253}},
      {0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TBitmap picture =
        Read(PngBuilder().Header(1, 1, 8, 3).Palette(c.entries).Data({0, 0}).End().Get());
    EXPECT_EQ(picture.PaletteCount, 256) << c.entries;
    EXPECT_EQ(picture.Palette[15], c.at15) << c.entries;
    EXPECT_EQ(picture.Palette[16], c.at16) << c.entries;
    EXPECT_EQ(picture.Palette[255], c.at255) << c.entries;
  }
}

// The file stores red, green, blue and the bitmap keeps blue first, so the pixel 10, 20, 30 comes
// back as 30, 20, 10.
TEST(PngRead, RgbBecomesBlueGreenRed) {
  const TBitmap picture =
      Read(PngBuilder().Header(2, 1, 8, 2).Data({0, 10, 20, 30, 40, 50, 60}).End().Get());
  EXPECT_EQ(picture.PixelFormat(), TPixelFormat::Bits24);
  EXPECT_EQ(Row(picture, 0), (Bytes{30, 20, 10, 60, 50, 40}));
}

// With a piece of 1 every compressed byte sits in a chunk of its own, so rows, filter bytes and
// the zlib header are all spread over several chunks. The result is compared with the same data in
// a single chunk, which tests the joining and not the filters.
TEST(PngRead, RowsCrossingChunkBordersInTinyChunks) {
  Bytes rows;
  for (int y = 0; y < 5; ++y) {
    rows.push_back(static_cast<uint8_t>(y % 5));  // every filter
    for (int x = 0; x < 7; ++x) rows.push_back(static_cast<uint8_t>(x * 31 + y * 17));
  }
  const TBitmap whole = Read(PngBuilder().Header(7, 5, 8, 3).Data(rows).End().Get());
  for (size_t piece : {1, 2, 3, 5}) {
    const TBitmap split = Read(PngBuilder().Header(7, 5, 8, 3).Data(rows, piece).End().Get());
    for (int y = 0; y < 5; ++y) EXPECT_EQ(Row(split, y), Row(whole, y)) << piece << " row " << y;
  }
}

// The first IDAT already holds the compressed rows in full. The second adds no pixels and still
// has to be accepted.
TEST(PngRead, LastChunkHoldsOnlyTheEndOfTheStream) {
  const Bytes rows = {0, 1, 2, 3, 0, 4, 5, 6};
  const Bytes packed = PngBuilder::Compress(rows);
  // The checksum at the end of the zlib stream goes alone into the last chunk.
  const Bytes head(packed.begin(), packed.end() - 4), tail(packed.end() - 4, packed.end());
  const TBitmap picture =
      Read(PngBuilder().Header(3, 2, 8, 3).Chunk("IDAT", head).Chunk("IDAT", tail).End().Get());
  EXPECT_EQ(Row(picture, 1), (Bytes{4, 5, 6}));
}

TEST(PngRead, ChunksThatAreNotImageDataAreSkippedAndCrcsIgnored) {
  const TBitmap picture = Read(PngBuilder()
                                   .Header(1, 1, 8, 3)
                                   .Chunk("tEXt", {'a', 0, 'b'}, false)
                                   .Palette(2)
                                   .Data({0, 1})
                                   .Chunk("zzZZ", {1, 2, 3})
                                   .End()
                                   .Get());
  EXPECT_EQ(Row(picture, 0), (Bytes{1}));

  // Cuts the four CRC bytes of IEND off the end of the file. Reading has to finish without them,
  // and a palette picture with no PLTE chunk is accepted too.
  Bytes noEndChecksum = PngBuilder().Header(1, 1, 8, 3).Data({0, 7}).End().Get();
  noEndChecksum.resize(noEndChecksum.size() - 4);
  EXPECT_EQ(Row(Read(noEndChecksum), 0), (Bytes{7}));
}

TEST(PngRead, Failures) {
  const Bytes oneRow = {0, 0};
  Bytes badSignature = PngBuilder().Header(1, 1, 8, 3).Data(oneRow).End().Get();
  badSignature[1] = 'Q';
  // One byte more than 256 entries of three bytes.
  Bytes longPalette(769, 0);
  const Bytes rows = {0, 1, 2, 0, 3, 4};
  const Bytes packed = PngBuilder::Compress(rows);
  // Four bytes are too few to deliver the rows, so the tEXt chunk placed between the halves
  // arrives while the image data is unfinished.
  const Bytes firstHalf(packed.begin(), packed.begin() + 4),
      secondHalf(packed.begin() + 4, packed.end());
  Bytes hugeData = PngBuilder().Header(1, 1, 8, 3).Get();
  // Announces 0x00100000 bytes of image data and supplies three.
  hugeData.insert(hugeData.end(), {0x00, 0x10, 0x00, 0x00, 'I', 'D', 'A', 'T', 1, 2, 3});
  // Ends after IDAT without IEND, so the reader looks for another chunk and runs out of file.
  Bytes truncated = PngBuilder().Header(1, 1, 8, 3).Data(oneRow).Get();

  struct Case {
    const char* name;
    Bytes file;
    std::string message;
  };
  // The messages fall into three groups: a header asking for a kind or size of picture that is not
  // handled is "Unsupported", a broken structure is "Invalid", and running out of bytes is "Stream
  // read error". Most of the unsupported cases have no image data, so it is the header itself that
  // is refused.
  const Case cases[] = {
      {"signature", badSignature, "Invalid PNG Image"},
      {"grey", PngBuilder().Header(1, 1, 8, 0).Data(oneRow).End().Get(), "Unsupported PNG Image"},
      {"grey alpha", PngBuilder().Header(1, 1, 8, 4).End().Get(), "Unsupported PNG Image"},
      {"rgba", PngBuilder().Header(1, 1, 8, 6).End().Get(), "Unsupported PNG Image"},
      {"16-bit", PngBuilder().Header(1, 1, 16, 2).End().Get(), "Unsupported PNG Image"},
      {"4-bit", PngBuilder().Header(1, 1, 4, 3).End().Get(), "Unsupported PNG Image"},
      {"interlaced", PngBuilder().Header(1, 1, 8, 3, 1).End().Get(), "Unsupported PNG Image"},
      {"too wide", PngBuilder().Header(8193, 1, 8, 3).End().Get(), "Unsupported PNG Image"},
      {"too high", PngBuilder().Header(1, 0xFFFFFFFF, 8, 3).End().Get(), "Unsupported PNG Image"},
      {"long header", PngBuilder().Chunk("IHDR", Bytes(14, 0)).End().Get(), "Invalid PNG Image"},
      {"second header", PngBuilder().Header(1, 1, 8, 3).Header(4000, 4000, 8, 2).End().Get(),
       "Invalid PNG Image"},
      {"long palette", PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", longPalette).End().Get(),
       "Invalid PNG Image"},
      {"end with data", PngBuilder().Header(1, 1, 8, 3).Data(oneRow).Chunk("IEND", {1}).Get(),
       "Invalid PNG Image"},
      {"row cut by another chunk",
       PngBuilder()
           .Header(2, 2, 8, 3)
           .Chunk("IDAT", firstHalf)
           .Chunk("tEXt", {1})
           .Chunk("IDAT", secondHalf)
           .End()
           .Get(),
       "Invalid PNG Image"},
      {"corrupt data",
       PngBuilder().Header(2, 2, 8, 3).Chunk("IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF}).End().Get(),
       "Invalid PNG Image"},
      {"data longer than the file", hugeData, "Stream read error"},
      {"no end", truncated, "Stream read error"},
      {"chunk length over 31 bits",
       [] {
         Bytes b = PngBuilder().Get();
         // The file ends right after the chunk type, yet the expected message is not the stream
         // error: the length is refused before its data is asked for.
         b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'I', 'H', 'D', 'R'});
         return b;
       }(),
       "Invalid PNG Image"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.file), c.message) << c.name;
}

// A width of 0 is no error to the reader, with or without a palette. The row bytes in the file
// produce no pixels and the picture stays empty.
TEST(PngRead, WidthZeroGivesAnEmptyPicture) {
  for (uint8_t colorType : {2, 3})
    EXPECT_TRUE(Read(PngBuilder().Header(0, 3, 8, colorType).Data({0, 1, 2}).End().Get()).Empty());
}

// The reader accepts a file without IHDR and returns an empty picture. The general loader,
// LoadGraphicStream, is the one that turns an empty result into an exception.
TEST(PngRead, NoHeaderGivesAnEmptyPictureThatTheLoaderRefuses) {
  const Bytes file = PngBuilder().Palette(2).Data({0, 1}).End().Get();
  EXPECT_TRUE(Read(file).Empty());
  TMemoryStream stream(file);
  TBitmap picture;
  try {
    LoadGraphicStream(picture, stream);
    FAIL() << "loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "Invalid Bitmap Image.");
  }
}

// The same seed gives the same picture. The pixels are noise so that compression gains almost
// nothing, which lets a test steer the size of the written file through the size of the picture.
// The palette entries differ from each other, so a misplaced one is noticed.
TBitmap Noise(int32_t w, int32_t h, TPixelFormat format, uint32_t seed) {
  TBitmap picture;
  picture.SetSize(w, h, format);
  for (int i = 0; i < 256; ++i)
    picture.Palette[i] = TPaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                       static_cast<uint8_t>(i * 7)};
  picture.PaletteCount = 256;
  for (int32_t y = 0; y < h; ++y)
    for (size_t x = 0; x < picture.RowBytes(); ++x) {
      seed = seed * 1103515245u + 12345u;
      picture.ScanLine(y)[x] = static_cast<uint8_t>(seed >> 16);
    }
  return picture;
}

TEST(PngWrite, RoundTrips) {
  struct Case {
    const char* name;
    TBitmap picture;
  };
  const Case cases[] = {
      {"palette", Noise(5, 3, TPixelFormat::Bits8, 1)},
      {"rgb", Noise(4, 4, TPixelFormat::Bits24, 2)},
      // About 90000 bytes of noise: the image data takes more than one 65536-byte chunk.
      {"large", Noise(300, 300, TPixelFormat::Bits8, 3)},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    WritePngImage(c.picture, stream);
    const TBitmap back = Read(stream.Bytes());
    // The sizes are asserted first, because the row comparison below would read outside a picture
    // that came back smaller.
    ASSERT_EQ(back.Width(), c.picture.Width()) << c.name;
    ASSERT_EQ(back.Height(), c.picture.Height()) << c.name;
    EXPECT_EQ(back.PixelFormat(), c.picture.PixelFormat()) << c.name;
    for (int32_t y = 0; y < back.Height(); ++y)
      ASSERT_EQ(Row(back, y), Row(c.picture, y)) << c.name;
    // Noise fills a palette for the 24-bit picture too, but only 8-bit pixels are indexes into it.
    if (c.picture.PixelFormat() == TPixelFormat::Bits8) {
      EXPECT_EQ(back.Palette, c.picture.Palette) << c.name;
    }
  }
}

// 300 rows of 300 pixels and a filter byte make 90300 bytes of noise that barely shrink. That is
// enough for one full chunk and a second of roughly 25000 bytes.
TEST(PngWrite, SplitsImageDataIntoChunksOf65536Bytes) {
  TMemoryStream stream;
  WritePngImage(Noise(300, 300, TPixelFormat::Bits8, 4), stream);
  const Bytes& b = stream.Bytes();
  std::vector<uint32_t> idat;
  // Walks from chunk to chunk, starting after the signature. A chunk takes 12 bytes besides its
  // data: four each for length, type and CRC.
  for (size_t at = 8; at + 8 <= b.size();) {
    const uint32_t length = b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) idat.push_back(length);
    at += 12 + length;
  }
  ASSERT_EQ(idat.size(), 2u);
  EXPECT_EQ(idat[0], 65536u);
  EXPECT_LT(idat[1], 65536u);
}

TEST(PngWrite, SixteenBitPictureIsWrittenAsRgb) {
  TBitmap picture;
  picture.SetSize(2, 1, TPixelFormat::Bits16);
  const uint16_t words[2] = {0xF800, 0x07E0};  // red, green
  std::memcpy(picture.ScanLine(0), words, 4);
  TMemoryStream stream;
  WritePngImage(picture, stream);
  // 8 bytes of signature, 8 for the length and type of IHDR, then byte 9 of its data. Type 2 is
  // RGB.
  EXPECT_EQ(stream.Bytes()[8 + 8 + 9], 2);  // colour type in IHDR
  const TBitmap back = Read(stream.Bytes());
  // Full 5-bit and 6-bit channels are widened to 255, and each pixel comes back with blue first.
  EXPECT_EQ(Row(back, 0), (Bytes{0, 0, 255, 0, 255, 0}));
}

// An empty chunk with a null data pointer is allowed. Its CRC is then that of the four type bytes
// alone; the length field is not part of it.
TEST(PngWrite, ChunkCrcCoversTypeAndData) {
  TMemoryStream stream;
  WritePngChunk(stream, "IEND", nullptr, 0);
  EXPECT_EQ(test::ToHex(stream.Bytes()), "00 00 00 00 49 45 4E 44 AE 42 60 82");
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
}

}  // namespace
}  // namespace tessel
