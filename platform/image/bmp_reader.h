#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/stream.h"

namespace tessel {

// A picture file that its reader cannot accept (bad signature, unsupported layout, a size
// out of range). The message is the reader's own text.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// The largest width or height any picture reader accepts; with it a picture's byte count
// (at most 8192 x 8192 x 4) always fits in 32 bits.
inline constexpr int32_t kMaxImageSide = 8192;

// Pixel layouts a picture can hold. 1-, 4- and 8-bit pixels are palette indices (packed
// from the most significant bits); 16-bit pixels are RGB565 words in host order; 24-bit
// pixels are blue, green, red bytes; 32-bit pixels are blue, green, red, spare.
enum class TPixelFormat { Bits1, Bits4, Bits8, Bits16, Bits24, Bits32 };

// Bits per pixel of a format (1, 4, 8, 16, 24 or 32).
int BitsPerPixel(TPixelFormat format);

struct TPaletteEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// The in-memory picture between the file readers and the sheets: a size, a pixel layout,
// rows from the top down with no padding between them, and up to 256 palette entries.
class TBitmap {
 public:
  TBitmap() = default;

  // Resizes to width x height pixels of `format`, all bytes zero; the palette is kept.
  // Raises EInvalidGraphic "Invalid Bitmap Image." when a side is negative or larger than
  // kMaxImageSide.
  void SetSize(int32_t width, int32_t height, TPixelFormat format);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  // True when the picture has no pixels (either side 0).
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // Bytes per row: width x bits per pixel, rounded up to whole bytes.
  size_t RowBytes() const { return row_bytes_; }
  // First byte of row y (0 = top); y must lie in 0..Height-1.
  uint8_t* ScanLine(int32_t y) { return bits_.data() + static_cast<size_t>(y) * row_bytes_; }
  const uint8_t* ScanLine(int32_t y) const {
    return bits_.data() + static_cast<size_t>(y) * row_bytes_;
  }

  // A copy in 8-bit palette form (index pictures are widened; colour pictures keep their
  // colours exactly when they use at most 256, else they are mapped onto a fixed 3-3-2
  // palette) or in 24-bit form (index pictures through their palette). Other targets raise
  // EInvalidGraphic "Inavlid image format".
  TBitmap ConvertedTo(TPixelFormat target) const;

  // Palette entries the picture carries; a reader sets PaletteCount to the number it read.
  std::array<TPaletteEntry, 256> Palette{};
  int PaletteCount = 0;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::Bits8;
  size_t row_bytes_ = 0;
  std::vector<uint8_t> bits_;
};

// Reads a Windows bitmap file from the stream's position: core, info and later header
// versions; 1-, 4-, 8-, 16-, 24- and 32-bit pixels; 8-bit RLE compression; bottom-up and
// top-down rows. 8-bit pictures keep the palette entries the file holds (PaletteCount may
// be below 256). Damaged or unsupported files raise EInvalidGraphic "Invalid Bitmap Image.";
// a stream that ends early raises EReadError.
void ReadBmpImage(TBitmap& picture, TStream& stream);

// Opens the file (EFOpenError when it cannot) and reads it with ReadBmpImage.
void LoadBmpFile(TBitmap& picture, const std::string& fileName);

extern const char* const SInvalidBitmapImage;  // "Invalid Bitmap Image."
extern const char* const SInvalidImageFormat;  // "Inavlid image format"

}  // namespace tessel
