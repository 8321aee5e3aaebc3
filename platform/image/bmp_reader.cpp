/*
 * Reads Windows bitmap files into a TBitmap and converts pictures to 8-bit palette or 24-bit
 * colour form. ReadBmpImage loads the rest of the stream into memory, checks the headers, and then
 * either decodes run-length data or copies the rows, with ByteReader guarding the ranges. Whatever
 * the row order of the file, row 0 of the picture is the top one. Pixels of 16 bits are stored as
 * 5-6-5 whatever the file's masks, and the colour helpers behind ConvertedTo rely on that.
 */
#include "platform/image/bmp_reader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace tessel {

const char* const SInvalidBitmapImage = "Invalid Bitmap Image.";
const char* const SInvalidImageFormat = "Inavlid image format";

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::Bits1:
      return 1;
    case TPixelFormat::Bits4:
      return 4;
    case TPixelFormat::Bits8:
      return 8;
    case TPixelFormat::Bits16:
      return 16;
    case TPixelFormat::Bits24:
      return 24;
    case TPixelFormat::Bits32:
      return 32;
  }
  // Reached only for a value that is none of the enumerators.
  return 8;
}

// Throws before changing anything when a side is out of range; a side of 0 is accepted. Otherwise
// the old pixels are dropped and the palette is left alone.
void TBitmap::SetSize(int32_t width, int32_t height, TPixelFormat format) {
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide)
    throw EInvalidGraphic(SInvalidBitmapImage);
  width_ = width;
  height_ = height;
  format_ = format;
  // Rounded up to whole bytes, without the padding to four that file rows have: 10 pixels take 2
  // bytes at 1 bit and 5 bytes at 4 bits.
  row_bytes_ = (static_cast<size_t>(width) * BitsPerPixel(format) + 7) / 8;
  bits_.assign(row_bytes_ * static_cast<size_t>(height), 0);
}

namespace {

// Palette index of pixel x in a row of 1-, 4- or 8-bit pixels.
uint8_t IndexAt(const uint8_t* row, int32_t x, TPixelFormat format) {
  switch (format) {
    case TPixelFormat::Bits1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 7 - 2 =
      // 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case TPixelFormat::Bits4:
      return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    default:
      return row[x];
  }
}

bool IsIndexed(TPixelFormat format) {
  return format == TPixelFormat::Bits1 || format == TPixelFormat::Bits4 ||
         format == TPixelFormat::Bits8;
}

// Widens a channel of `bits` bits to 8, the largest value becoming 255.
uint8_t Widen(uint32_t value, int bits) {
  const uint32_t top = (1u << bits) - 1;
  // Adding half of the divisor rounds to the nearest value: 16 of 5 bits gives (4080 + 15) / 31 =
  // 132.
  return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

// Colour of pixel x of a colour row as 0xRRGGBB.
uint32_t ColorAt(const uint8_t* row, int32_t x, TPixelFormat format) {
  switch (format) {
    case TPixelFormat::Bits16: {
      uint16_t word;
      // Copied because the row is a byte array; the word has the machine's byte order, just as
      // ReadBmpImage writes it.
      std::memcpy(&word, row + 2 * x, 2);
      return static_cast<uint32_t>(Widen(word >> 11, 5)) << 16 |
             static_cast<uint32_t>(Widen((word >> 5) & 63, 6)) << 8 | Widen(word & 31, 5);
    }
    case TPixelFormat::Bits24: {
      // The bytes lie in the order blue, green, red.
      const uint8_t* p = row + 3 * x;
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    default: {
      const uint8_t* p = row + 4 * x;
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
  }
}

// Index of a colour in the fixed 3-3-2 palette used when a colour picture has too many
// colours for an exact palette.
uint8_t Index332(uint32_t rgb) {
  // Keeps the top 3, 3 and 2 bits: 0xFF8040 gives 0xE0 | 0x10 | 0x01 = 0xF1.
  return static_cast<uint8_t>(((rgb >> 16) & 0xE0) | (((rgb >> 8) & 0xE0) >> 3) |
                              ((rgb & 0xFF) >> 6));
}

}  // namespace

// Leaves this picture as it is and returns a new one. Bits8 and Bits24 are the only targets;
// another one throws, even if the picture already has that format.
TBitmap TBitmap::ConvertedTo(TPixelFormat target) const {
  TBitmap out;
  out.Palette = Palette;
  out.PaletteCount = PaletteCount;
  if (target == TPixelFormat::Bits8) {
    out.SetSize(width_, height_, TPixelFormat::Bits8);
    if (IsIndexed(format_)) {
      // The indexes are only unpacked, not renumbered, so the palette copied above still fits
      // them.
      for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x) out.ScanLine(y)[x] = IndexAt(ScanLine(y), x, format_);
      return out;
    }
    // Colour pictures: an exact palette when the colours fit, else 3-3-2.
    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (int32_t y = 0; y < height_ && fits; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const uint32_t rgb = ColorAt(ScanLine(y), x, format_);
        if (exact.count(rgb)) continue;
        // Reached with a colour not yet in the map, so this is the 257th; the flag also ends the
        // outer loop.
        if (exact.size() == 256) {
          fits = false;
          break;
        }
        // The size is read before the insertion, so colours are numbered from 0 to 255 in the
        // order they first appear.
        exact.emplace(rgb, static_cast<uint8_t>(exact.size()));
      }
    }
    out.Palette.fill(TPaletteEntry{});
    // Set to the full 256 even for fewer colours; the unused entries keep the default filled in
    // above.
    out.PaletteCount = 256;
    if (fits) {
      for (const auto& [rgb, index] : exact)
        out.Palette[index] =
            TPaletteEntry{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                          static_cast<uint8_t>(rgb)};
    } else {
      // The reverse of Index332: entry 0xF1 splits into 7, 4 and 1, which become red 255, green
      // 146 and blue 0x55.
      for (int i = 0; i < 256; ++i)
        out.Palette[i] = TPaletteEntry{Widen(i >> 5, 3), Widen((i >> 2) & 7, 3),
                                       static_cast<uint8_t>((i & 3) * 0x55)};
    }
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const uint32_t rgb = ColorAt(ScanLine(y), x, format_);
        out.ScanLine(y)[x] = fits ? exact[rgb] : Index332(rgb);
      }
    }
    return out;
  }
  if (target == TPixelFormat::Bits24) {
    out.SetSize(width_, height_, TPixelFormat::Bits24);
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* src = ScanLine(y);
      uint8_t* dst = out.ScanLine(y);
      if (format_ == TPixelFormat::Bits24) {
        // A picture of width 0 has no row bytes and its pointers may be null, which memcpy must
        // not be given.
        if (row_bytes_ != 0) std::memcpy(dst, src, row_bytes_);
        continue;
      }
      for (int32_t x = 0; x < width_; ++x, dst += 3) {
        uint32_t rgb;
        if (IsIndexed(format_)) {
          // PaletteCount is not consulted: an index past it takes whatever the palette array holds
          // there, after ReadBmpImage a default entry.
          const TPaletteEntry& e = Palette[IndexAt(src, x, format_)];
          rgb = static_cast<uint32_t>(e.Red) << 16 | static_cast<uint32_t>(e.Green) << 8 | e.Blue;
        } else {
          rgb = ColorAt(src, x, format_);
        }
        dst[0] = static_cast<uint8_t>(rgb);
        dst[1] = static_cast<uint8_t>(rgb >> 8);
        dst[2] = static_cast<uint8_t>(rgb >> 16);
      }
    }
    return out;
  }
  throw EInvalidGraphic(SInvalidImageFormat);
}

namespace {

// Windows bitmap file layout.
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBitfieldsHeaderSize = 52;  // info header plus the three colour masks
constexpr uint32_t kMaxHeaderSize = 1024;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;

// A bounds-checked view of the file bytes.
class ByteReader {
 public:
  // Only a reference is kept, so the vector must outlive the reader.
  ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  size_t Size() const { return bytes_.size(); }
  bool Has(size_t offset, size_t count) const {
    // Written as a subtraction, because offset + count could wrap round for large values and pass
    // the test.
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  uint32_t U16(size_t offset) const {
    Need(offset, 2);
    return bytes_[offset] | bytes_[offset + 1] << 8;
  }
  uint32_t U32(size_t offset) const {
    Need(offset, 4);
    return bytes_[offset] | bytes_[offset + 1] << 8 | bytes_[offset + 2] << 16 |
           static_cast<uint32_t>(bytes_[offset + 3]) << 24;
  }
  // Makes no check itself; callers first settle the range with Has, Need or a clamped count.
  const uint8_t* At(size_t offset) const { return bytes_.data() + offset; }
  void Need(size_t offset, size_t count) const {
    if (!Has(offset, count)) throw EReadError(SStreamReadError);
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Extracts a channel under a colour mask and widens it to 8 bits.
struct MaskChannel {
  explicit MaskChannel(uint32_t mask) {
    // A zero mask leaves bits at 0, which makes the channel read as 0, and must not reach
    // __builtin_ctz, whose result is undefined for it.
    if (mask == 0) return;
    shift = __builtin_ctz(mask);
    // Counts the ones from the lowest set bit up: 0x07E0 gives shift 5 and 6 bits.
    uint32_t m = mask >> shift;
    while (m & 1) {
      ++bits;
      m >>= 1;
    }
    this->mask = mask;
  }
  uint8_t operator()(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    // Wide channels keep their top 8 bits, so 1023 of 10 bits gives 255; the multiplication below
    // could overflow for them.
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    const uint32_t top = (1u << bits) - 1;
    return static_cast<uint8_t>((v * 255 + top / 2) / top);
  }
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Decodes 8-bit or 4-bit run-length data into the picture; rows are in file order
// (bottom-up when `bottomUp`). Runs past an edge are dropped; data that ends early leaves
// zeros. In 4-bit data a run's byte holds two pixels, high nibble first, repeated in turn.
void DecodeRle(const ByteReader& in, size_t pos, TBitmap& picture, bool bottomUp, bool nibbles) {
  const int32_t width = picture.Width();
  const int32_t height = picture.Height();
  int64_t x = 0;
  int64_t row = 0;  // in file order
  auto putPixel = [&](uint8_t value) {
    if (x >= 0 && x < width && row >= 0 && row < height) {
      const int32_t y =
          bottomUp ? height - 1 - static_cast<int32_t>(row) : static_cast<int32_t>(row);
      uint8_t* line = picture.ScanLine(y);
      if (nibbles) {
        // The even pixel is the high nibble; the mask keeps the other pixel of the byte.
        const int shift = (x & 1) != 0 ? 0 : 4;
        line[x / 2] =
            static_cast<uint8_t>((line[x / 2] & ~(0x0F << shift)) | (value & 0x0F) << shift);
      } else {
        line[x] = value;
      }
    }
    // Counts dropped pixels too. A run past the right edge never wraps into the next row, since
    // only an end-of-line code sets x back to 0.
    ++x;
  };
  // The i-th pixel of a run or absolute byte sequence whose bytes start at `byte`.
  auto pixelOf = [nibbles](uint8_t byte, int64_t i) -> uint8_t {
    if (!nibbles) return byte;
    return (i & 1) == 0 ? byte >> 4 : byte & 0x0F;
  };
  // A code is two bytes, so a single byte left over ends the decoding, as does moving past the
  // last row.
  while (in.Has(pos, 2) && row < height) {
    const uint8_t count = *in.At(pos);
    const uint8_t value = *in.At(pos + 1);
    pos += 2;
    if (count > 0) {
      // In 4-bit data a count of 5 with the byte 0x3A gives the pixels 3, A, 3, A, 3.
      for (int i = 0; i < count; ++i) putPixel(pixelOf(value, i));
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (!in.Has(pos, 2)) break;
      // Both steps are unsigned, so a delta goes right and onward in file order; the pixels it
      // skips keep the zeros from SetSize.
      x += *in.At(pos);
      row += *in.At(pos + 1);
      pos += 2;
    } else {  // absolute run of `value` pixels, its bytes padded to an even count
      const size_t n = value;
      // Five 4-bit pixels take 3 bytes, and the pad byte makes it 4.
      const size_t bytes = nibbles ? (n + 1) / 2 : n;
      const size_t take = std::min(bytes, in.Size() - pos);
      // Stops at the last byte present, so a run that is cut off still yields the pixels it has.
      for (size_t i = 0; i < n && (nibbles ? i / 2 : i) < take; ++i)
        putPixel(pixelOf(*in.At(pos + (nibbles ? i / 2 : i)), static_cast<int64_t>(i)));
      // The padding may carry pos beyond the end; Has then fails and the loop finishes.
      pos += bytes + (bytes & 1);
      if (take < bytes) break;
    }
  }
}

}  // namespace

// Consumes the stream from its current position to its end, and the offsets in the headers count
// from that position. A malformed or unsupported header throws EInvalidGraphic and missing bytes
// throw EReadError. When uncompressed pixel data proves too short, the picture already has its new
// palette and size.
void ReadBmpImage(TBitmap& picture, TStream& stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Remaining()));
  stream.ReadBuffer(bytes.data(), bytes.size());
  const ByteReader in(bytes);

  if (in.U16(0) != kBmpSignature) throw EInvalidGraphic(SInvalidBitmapImage);
  const uint32_t pixelOffset = in.U32(10);
  const uint32_t headerSize = in.U32(kFileHeaderSize);
  if (headerSize != kCoreHeaderSize &&
      (headerSize < kInfoHeaderSize || headerSize > kMaxHeaderSize))
    throw EInvalidGraphic(SInvalidBitmapImage);
  // Covers the whole header at once, including fields past the ones read below.
  in.Need(kFileHeaderSize, headerSize);

  const size_t h = kFileHeaderSize;
  int64_t width, height;
  uint32_t bitCount, compression = kCompressionNone, colorsUsed = 0;
  size_t paletteEntrySize = 4;
  if (headerSize == kCoreHeaderSize) {
    // The short header has unsigned 16-bit sides, no compression field and palette entries of 3
    // bytes instead of 4.
    width = in.U16(h + 4);
    height = in.U16(h + 6);
    bitCount = in.U16(h + 10);
    paletteEntrySize = 3;
  } else {
    width = static_cast<int32_t>(in.U32(h + 4));
    // The sign matters: a negative height marks rows stored from the top down.
    height = static_cast<int32_t>(in.U32(h + 8));
    bitCount = in.U16(h + 14);
    compression = in.U32(h + 16);
    colorsUsed = in.U32(h + 32);
  }
  const bool bottomUp = height > 0;
  // The 64-bit type lets even the lowest 32-bit height be negated before the limit is checked.
  if (height < 0) height = -height;
  if (width < 0 || width > kMaxImageSide || height > kMaxImageSide)
    throw EInvalidGraphic(SInvalidBitmapImage);

  // Colour masks: inside later headers, or after an info header with bitfields.
  size_t paletteStart = h + headerSize;
  uint32_t masks[3] = {0, 0, 0};
  if (compression == kCompressionBitfields) {
    const size_t maskAt = h + kInfoHeaderSize;
    // After a 40-byte header the three masks take 12 bytes of their own, which pushes the palette
    // back; a header of 52 bytes or more already contains them. Both layouts put them at the same
    // offset.
    if (headerSize < kBitfieldsHeaderSize) paletteStart += 12;
    for (int i = 0; i < 3; ++i) masks[i] = in.U32(maskAt + 4 * i);
  }

  TPixelFormat format;
  switch (bitCount) {
    case 1:
      format = TPixelFormat::Bits1;
      break;
    case 4:
      format = TPixelFormat::Bits4;
      break;
    case 8:
      format = TPixelFormat::Bits8;
      break;
    case 16:
      format = TPixelFormat::Bits16;
      break;
    case 24:
      format = TPixelFormat::Bits24;
      break;
    case 32:
      format = TPixelFormat::Bits32;
      break;
    default:
      throw EInvalidGraphic(SInvalidBitmapImage);
  }
  // Run-length data of either depth is read, so that a picture of a depth the caller does
  // not take is refused by the caller like any other.
  const bool rle8 = compression == kCompressionRle8;
  const bool rle4 = compression == kCompressionRle4;
  const bool bitfields = compression == kCompressionBitfields;
  // Each compression is tied to its depths, so the code below can choose a decoder from the
  // compression alone.
  if (!(compression == kCompressionNone || (rle8 && bitCount == 8) || (rle4 && bitCount == 4) ||
        (bitfields && (bitCount == 16 || bitCount == 32))))
    throw EInvalidGraphic(SInvalidBitmapImage);

  picture.Palette.fill(TPaletteEntry{});
  picture.PaletteCount = 0;
  if (bitCount <= 8) {
    // A short palette: the count the header names, else as many as fit before the pixels.
    size_t count = colorsUsed != 0 ? colorsUsed : size_t{1} << bitCount;
    count = std::min<size_t>(count, size_t{1} << bitCount);
    // With the palette at 54 and the pixels at 118 there is room for (118 - 54) / 4 = 16 entries,
    // even if the depth allows 256. An offset before the palette is no use as a limit.
    if (pixelOffset >= paletteStart)
      count = std::min<size_t>(count, (pixelOffset - paletteStart) / paletteEntrySize);
    // Held to the bytes present so that the reads below stay inside the buffer; the inner minimum
    // stops the subtraction from going below zero.
    count =
        std::min<size_t>(count, (in.Size() - std::min(in.Size(), paletteStart)) / paletteEntrySize);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = in.At(paletteStart + i * paletteEntrySize);
      // File entries are stored as blue, green, red.
      picture.Palette[i] = TPaletteEntry{e[2], e[1], e[0]};
    }
    picture.PaletteCount = static_cast<int>(count);
    paletteStart += count * paletteEntrySize;
  }
  // An offset that points into the headers or palette, or past the end, is ignored and the pixels
  // are taken to follow the palette.
  const size_t dataStart = pixelOffset >= paletteStart && pixelOffset <= in.Size()
                               ? pixelOffset
                               : std::min(paletteStart, in.Size());

  // Also zeroes the pixels, which run-length data relies on for those it skips.
  picture.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
  if (rle8 || rle4) {
    DecodeRle(in, dataStart, picture, bottomUp, rle4);
    return;
  }

  // File rows are padded to 4 bytes: 10 pixels of 24 bits take 32 bytes here but 30 in the
  // picture.
  const size_t fileRow = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  // One check for the whole block, so the row loop can use At without further ones.
  in.Need(dataStart, fileRow * static_cast<size_t>(height));
  if (bitCount == 16 && !bitfields) {
    masks[0] = 0x7C00;  // plain 16-bit files are 5-5-5
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = in.At(dataStart + static_cast<size_t>(row) * fileRow);
    uint8_t* dst = picture.ScanLine(static_cast<int32_t>(bottomUp ? height - 1 - row : row));
    if (bitCount == 16) {
      for (int64_t x = 0; x < width; ++x) {
        const uint32_t p = src[2 * x] | src[2 * x + 1] << 8;
        // Each channel is widened to 8 bits and then cut to 5, 6 and 5, so the 5-5-5 white 0x7FFF
        // becomes 0xFFFF and not a duller green.
        const uint16_t word =
            static_cast<uint16_t>((red(p) >> 3) << 11 | (green(p) >> 2) << 5 | blue(p) >> 3);
        std::memcpy(dst + 2 * x, &word, 2);
      }
    } else if (bitCount == 32 && bitfields) {
      for (int64_t x = 0; x < width; ++x) {
        const uint8_t* s = src + 4 * x;
        const uint32_t p = s[0] | s[1] << 8 | s[2] << 16 | static_cast<uint32_t>(s[3]) << 24;
        // Stored in the byte order ColorAt expects, whatever the masks were.
        dst[4 * x] = blue(p);
        dst[4 * x + 1] = green(p);
        dst[4 * x + 2] = red(p);
        dst[4 * x + 3] = 0;
      }
    } else if (picture.RowBytes() != 0) {
      // Copies the picture's row length, not the file's, which leaves the padding out. Indexed,
      // 24-bit and plain 32-bit rows need no conversion.
      std::memcpy(dst, src, picture.RowBytes());
    }
  }
}

void LoadBmpFile(TBitmap& picture, const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  ReadBmpImage(picture, file);
}

}  // namespace tessel
