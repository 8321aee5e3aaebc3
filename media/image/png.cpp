#include "media/image/png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "media/image/zlib_stream.h"

namespace tessel {

const char* const SInvalidPngImage = "Invalid PNG Image";
const char* const SUnsupportedPngImage = "Unsupported PNG Image";
const char* const SZlibError = "Zlib Error";

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kHeaderLength = 13;
constexpr uint32_t kMaxPaletteLength = 768;
constexpr uint8_t kColorRgb = 2;
constexpr uint8_t kColorPalette = 3;
constexpr uint8_t kDepth8 = 8;
constexpr size_t kWriteBufferSize = 65536;
// Chunk lengths are 31-bit numbers.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

enum Filter : uint8_t { kFilterNone, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth };

uint32_t ReadBigEndian32(TStream& stream) {
  uint8_t b[4];
  stream.ReadBuffer(b, 4);
  return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

void PutBigEndian32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

bool IsType(const char type[4], const char* name) {
  return std::memcmp(type, name, 4) == 0;
}

// Reads a chunk's data; the length is checked against what the stream still holds before
// anything is allocated.
void ReadChunkData(TStream& stream, uint32_t length, std::vector<uint8_t>& data) {
  if (length > stream.Remaining()) throw EReadError(SStreamReadError);
  data.resize(length);
  stream.ReadBuffer(data.data(), length);
}

// Decoding state of the image rows while IDAT chunks arrive. Image data is inflated in
// large pieces (inflating row by row would leave zlib's fast loop at every row's end), and
// complete rows are taken from the piece; a row cut at a chunk border waits in the buffer.
class RowDecoder {
 public:
  RowDecoder(TBitmap& picture, size_t bpp, bool swapRedBlue)
      : picture_(picture),
        bpp_(bpp),
        rowLength_(static_cast<size_t>(picture.Width()) * bpp),
        rowSize_(rowLength_ + 1),
        swap_(swapRedBlue),
        buffer_(std::max(kInflatePiece, rowSize_)),
        zero_(rowLength_, 0) {
    if (swap_) {
      current_.assign(rowLength_, 0);
      previous_.assign(rowLength_, 0);
    }
  }

  // Feeds one chunk of compressed data and completes as many rows as it allows.
  void Feed(const uint8_t* data, size_t length) {
    z_stream& z = zlib_.Stream();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(length);
    while (row_ < picture_.Height()) {
      while (end_ - start_ >= rowSize_ && row_ < picture_.Height()) {
        FinishRow(buffer_.data() + start_);
        start_ += rowSize_;
      }
      if (row_ >= picture_.Height()) break;
      if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
      }
      // Never more than the image still needs: data after the last row is ignored.
      const size_t needed = static_cast<size_t>(picture_.Height() - row_) * rowSize_ - end_;
      z.next_out = buffer_.data() + end_;
      z.avail_out = static_cast<uInt>(std::min(buffer_.size() - end_, needed));
      const uInt room = z.avail_out;
      inflate(&z, Z_NO_FLUSH);  // the result is not needed: missing rows say enough
      const size_t produced = room - z.avail_out;
      end_ += produced;
      if (produced == 0) break;  // the chunk is used up, or the stream is over or broken
    }
    needsMore_ = row_ < picture_.Height() && (end_ > start_ || z.avail_in > 0);
  }

  // True when a row is waiting for more compressed data, which must come in the next chunk.
  bool NeedsMore() const { return needsMore_; }

 private:
  static constexpr size_t kInflatePiece = 65536;

  void FinishRow(const uint8_t* filtered) {
    uint8_t* out = picture_.ScanLine(row_);
    if (rowLength_ == 0) {
      // Rows of width 0 hold only their filter byte.
    } else if (swap_) {
      // The row above must stay in file order for the filters, so rows are rebuilt in a
      // scratch pair and copied over with red and blue exchanged.
      std::swap(current_, previous_);
      std::memcpy(current_.data(), filtered + 1, rowLength_);
      UnfilterPngRow(filtered[0], current_.data(), row_ == 0 ? zero_.data() : previous_.data(),
                     bpp_, rowLength_);
      for (size_t i = 0; i + 2 < rowLength_; i += 3) {
        out[i] = current_[i + 2];
        out[i + 1] = current_[i + 1];
        out[i + 2] = current_[i];
      }
    } else {
      std::memcpy(out, filtered + 1, rowLength_);
      const uint8_t* above = row_ == 0 ? zero_.data() : picture_.ScanLine(row_ - 1);
      UnfilterPngRow(filtered[0], out, above, bpp_, rowLength_);
    }
    ++row_;
  }

  TBitmap& picture_;
  size_t bpp_;
  size_t rowLength_;
  size_t rowSize_;  // with the filter byte
  bool swap_;
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;  // first byte not yet taken
  size_t end_ = 0;    // end of the inflated bytes
  std::vector<uint8_t> zero_;
  std::vector<uint8_t> current_;
  std::vector<uint8_t> previous_;
  ZlibInflater zlib_;
  int32_t row_ = 0;
  bool needsMore_ = false;
};

}  // namespace

uint32_t SwapBytes32(uint32_t value) {
  return __builtin_bswap32(value);
}

namespace {

// The Paeth predictor of left a, above b and upper left c, without branches: with
// p = a + b - c, |p - a| = |b - c|, |p - b| = |a - c| and |p - c| = |a + b - 2c|.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  // Both tests are taken whole (& rather than &&), so that the choice is two conditional
  // moves and never a mispredicted branch.
  const int bc = pb <= pc ? b : c;
  return ((pa <= pb) & (pa <= pc)) ? a : bc;
}

// Rows of one-byte pixels (palette pictures, the common case): the left neighbour is the
// byte just rebuilt, kept in a register rather than read back from the row.
void UnfilterBytes(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t length) {
  switch (filter) {
    case kFilterSub: {
      uint8_t left = 0;
      for (size_t i = 0; i < length; ++i) row[i] = left = static_cast<uint8_t>(row[i] + left);
      break;
    }
    case kFilterAverage: {
      int left = 0;
      for (size_t i = 0; i < length; ++i) {
        left = static_cast<uint8_t>(row[i] + ((previous[i] + left) >> 1));
        row[i] = static_cast<uint8_t>(left);
      }
      break;
    }
    case kFilterPaeth: {
      // Paeth(a, b, c) with the work that does not need the left byte a done apart from
      // the chain through a. With e = b - c: a is taken unless it lies strictly between
      // c + min(-2e, e) and c + max(-2e, e); inside, b is taken when e x (2a + b - 3c) >= 0
      // (b as near as c to the prediction), else c. Checked against the plain predictor
      // for every a, b and c.
      int left = 0, upperLeft = 0;
      for (size_t i = 0; i < length; ++i) {
        const int above = previous[i];
        const int e = above - upperLeft;
        const bool negative = e < 0;
        const int lo = upperLeft + (negative ? e : -2 * e);
        const int hi = upperLeft + (negative ? -2 * e : e);
        // For e < 0 the test turns round: 2a <= t, that is not 2a >= t + 1.
        const int threshold = 3 * upperLeft - above + (negative ? 1 : 0);
        const int atOrAbove = negative ? upperLeft : above;
        const int below = negative ? above : upperLeft;
        const int bc = 2 * left >= threshold ? atOrAbove : below;
        const bool inside = (left > lo) & (left < hi);
        left = static_cast<uint8_t>(row[i] + (inside ? bc : left));
        row[i] = static_cast<uint8_t>(left);
        upperLeft = above;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void UnfilterPngRow(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t bpp,
                    size_t length) {
  if (filter == kFilterUp) {
    for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + previous[i]);
    return;
  }
  if (bpp == 1) {
    UnfilterBytes(filter, row, previous, length);
    return;
  }
  const size_t lead = std::min(bpp, length);
  switch (filter) {
    case kFilterSub:
      for (size_t i = bpp; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      break;
    case kFilterAverage:
      for (size_t i = 0; i < lead; ++i) row[i] = static_cast<uint8_t>(row[i] + (previous[i] >> 1));
      // The sum of the two neighbours takes 9 bits before it is halved.
      for (size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((previous[i] + row[i - bpp]) >> 1));
      break;
    case kFilterPaeth:
      for (size_t i = 0; i < lead; ++i) row[i] = static_cast<uint8_t>(row[i] + previous[i]);
      for (size_t i = bpp; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], previous[i], previous[i - bpp]));
      break;
    default:
      break;
  }
}

void ReadPngImage(TBitmap& picture, TStream& stream) {
  uint8_t signature[8];
  stream.ReadBuffer(signature, 8);
  if (std::memcmp(signature, kPngSignature, 8) != 0) throw EInvalidGraphic(SInvalidPngImage);

  std::unique_ptr<RowDecoder> rows;
  bool haveHeader = false;
  std::vector<uint8_t> data;
  for (;;) {
    const uint32_t length = ReadBigEndian32(stream);
    char type[4];
    stream.ReadBuffer(type, 4);
    if (length > kMaxChunkLength) throw EInvalidGraphic(SInvalidPngImage);
    const bool isData = IsType(type, "IDAT");
    // A row cut at a chunk border must go on in the very next chunk.
    if (!isData && rows && rows->NeedsMore()) throw EInvalidGraphic(SInvalidPngImage);

    if (IsType(type, "IHDR")) {
      if (length > kHeaderLength || haveHeader) throw EInvalidGraphic(SInvalidPngImage);
      uint8_t header[kHeaderLength] = {};
      stream.ReadBuffer(header, length);
      const uint32_t width =
          static_cast<uint32_t>(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
      const uint32_t height =
          static_cast<uint32_t>(header[4]) << 24 | header[5] << 16 | header[6] << 8 | header[7];
      const uint8_t depth = header[8];
      const uint8_t colorType = header[9];
      const uint8_t interlace = header[12];
      size_t bpp;
      TPixelFormat format;
      if (colorType == kColorRgb && depth == kDepth8) {
        bpp = 3;
        format = TPixelFormat::Bits24;
      } else if (colorType == kColorPalette && depth == kDepth8) {
        bpp = 1;
        format = TPixelFormat::Bits8;
      } else {
        throw EInvalidGraphic(SUnsupportedPngImage);
      }
      if (interlace != 0 || width > static_cast<uint32_t>(kMaxImageSide) ||
          height > static_cast<uint32_t>(kMaxImageSide))
        throw EInvalidGraphic(SUnsupportedPngImage);
      picture.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
      rows = std::make_unique<RowDecoder>(picture, bpp, format == TPixelFormat::Bits24);
      haveHeader = true;
    } else if (IsType(type, "PLTE")) {
      if (length > kMaxPaletteLength) throw EInvalidGraphic(SInvalidPngImage);
      uint8_t entries[kMaxPaletteLength] = {};
      stream.ReadBuffer(entries, length);
      for (int i = 0; i < 256; ++i)
        picture.Palette[i] = TPaletteEntry{entries[3 * i], entries[3 * i + 1], entries[3 * i + 2]};
      picture.PaletteCount = 256;
    } else if (isData) {
      ReadChunkData(stream, length, data);
      if (rows) rows->Feed(data.data(), data.size());
    } else if (IsType(type, "IEND")) {
      if (length != 0) throw EInvalidGraphic(SInvalidPngImage);
      return;  // the end: its checksum is not needed either
    } else {
      if (length > stream.Remaining()) throw EReadError(SStreamReadError);
      stream.Seek(length, TSeekOrigin::Current);
    }
    ReadBigEndian32(stream);  // the CRC, not compared
  }
}

void LoadPngFile(TBitmap& picture, const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  ReadPngImage(picture, file);
}

void WritePngChunk(TStream& stream, const char type[4], const void* data, uint32_t length) {
  uint8_t word[4];
  PutBigEndian32(word, length);
  stream.WriteBuffer(word, 4);
  stream.WriteBuffer(type, 4);
  if (length) stream.WriteBuffer(data, length);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (length) crc = crc32(crc, static_cast<const Bytef*>(data), length);
  PutBigEndian32(word, static_cast<uint32_t>(crc));
  stream.WriteBuffer(word, 4);
}

void WritePngImage(const TBitmap& picture, TStream& stream) {
  const bool indexed = picture.PixelFormat() == TPixelFormat::Bits1 ||
                       picture.PixelFormat() == TPixelFormat::Bits4 ||
                       picture.PixelFormat() == TPixelFormat::Bits8;
  const TBitmap copy = picture.ConvertedTo(indexed ? TPixelFormat::Bits8 : TPixelFormat::Bits24);
  ZlibDeflater zlib;

  stream.WriteBuffer(kPngSignature, 8);
  uint8_t header[kHeaderLength] = {};
  PutBigEndian32(header, static_cast<uint32_t>(copy.Width()));
  PutBigEndian32(header + 4, static_cast<uint32_t>(copy.Height()));
  header[8] = kDepth8;
  header[9] = indexed ? kColorPalette : kColorRgb;
  WritePngChunk(stream, "IHDR", header, kHeaderLength);
  if (indexed) {
    uint8_t entries[kMaxPaletteLength];
    for (int i = 0; i < 256; ++i) {
      entries[3 * i] = copy.Palette[i].Red;
      entries[3 * i + 1] = copy.Palette[i].Green;
      entries[3 * i + 2] = copy.Palette[i].Blue;
    }
    WritePngChunk(stream, "PLTE", entries, kMaxPaletteLength);
  }

  std::vector<uint8_t> out(kWriteBufferSize);
  z_stream& z = zlib.Stream();
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  auto pump = [&](int flush) {
    for (;;) {
      const int result = deflate(&z, flush);
      if (result < 0 && result != Z_BUF_ERROR) throw Exception(SZlibError);
      if (z.avail_out == 0) {
        WritePngChunk(stream, "IDAT", out.data(), static_cast<uint32_t>(out.size()));
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        continue;
      }
      if (flush == Z_FINISH && result != Z_STREAM_END) continue;
      if (flush != Z_FINISH && z.avail_in != 0) continue;
      return;
    }
  };
  std::vector<uint8_t> row(copy.RowBytes() + 1);
  for (int32_t y = 0; y < copy.Height(); ++y) {
    row[0] = kFilterNone;
    if (copy.RowBytes() != 0) std::memcpy(row.data() + 1, copy.ScanLine(y), copy.RowBytes());
    if (!indexed)
      for (size_t i = 1; i + 2 < row.size(); i += 3) std::swap(row[i], row[i + 2]);
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    pump(Z_NO_FLUSH);
  }
  z.next_in = nullptr;
  z.avail_in = 0;
  pump(Z_FINISH);
  WritePngChunk(stream, "IDAT", out.data(), static_cast<uint32_t>(out.size() - z.avail_out));
  WritePngChunk(stream, "IEND", nullptr, 0);
}

}  // namespace tessel
