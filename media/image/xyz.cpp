/*
 * Converts between 8-bit palette bitmaps and a compressed picture format, with one zlib call in
 * each direction. Reading checks the header, resizes the bitmap, inflates the rest of the stream
 * into one flat buffer and splits that into palette and rows. Writing builds the same flat buffer
 * from a converted copy and deflates it after the header. Both directions depend on the same
 * layout: palette first, then rows without padding.
 */
#include "media/image/xyz.h"

#include <cstring>
#include <vector>

#include "media/image/png.h"
#include "media/image/zlib_stream.h"

namespace tessel {

const char* const SInvalidXyzImage = "Invalid XYZ Image";

namespace {

constexpr char kXyzSignature[4] = {'X', 'Y', 'Z', '1'};
// 256 entries of three bytes. In the unpacked buffer this is also the offset of the first pixel.
constexpr size_t kPaletteBytes = 768;
constexpr int32_t kMaxXyzSide = 65535;

}  // namespace

void ReadXyzImage(TBitmap& picture, TStream& stream) {
  char signature[4];
  stream.ReadBuffer(signature, 4);
  if (std::memcmp(signature, kXyzSignature, 4) != 0) throw EInvalidGraphic(SInvalidXyzImage);
  uint8_t size[4];
  stream.ReadBuffer(size, 4);
  // Low byte first: 0x40, 0x01 gives 64 + 256 = 320. Two bytes cannot give a negative side, so
  // only the upper limit is checked.
  const int32_t width = size[0] | size[1] << 8;
  const int32_t height = size[2] | size[3] << 8;
  if (width > kMaxImageSide || height > kMaxImageSide) throw EInvalidGraphic(SInvalidXyzImage);
  picture.SetSize(width, height, TPixelFormat::Bits8);

  ZlibInflater zlib;
  // The format stores no packed length, so the whole rest of the stream is taken; bytes after the
  // end of the zlib data are read but not used.
  std::vector<uint8_t> packed(static_cast<size_t>(stream.Remaining()));
  stream.ReadBuffer(packed.data(), packed.size());
  // For 320 x 240 this is 768 + 76800 = 77568 bytes.
  std::vector<uint8_t> plain(kPaletteBytes + static_cast<size_t>(width) * height, 0);
  z_stream& z = zlib.Stream();
  z.next_in = packed.data();
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = plain.data();
  z.avail_out = static_cast<uInt>(plain.size());
  // One call with the finish flag: a complete stream with less data than the buffer holds
  // leaves zeros; a cut-off stream or one with more data than the buffer is an error.
  if (inflate(&z, Z_FINISH) < 0) throw Exception(SZlibError);

  for (int i = 0; i < 256; ++i)
    picture.Palette[i] = TPaletteEntry{plain[3 * i], plain[3 * i + 1], plain[3 * i + 2]};
  picture.PaletteCount = 256;
  for (int32_t y = 0; y < height && width > 0; ++y)
    std::memcpy(picture.ScanLine(y), plain.data() + kPaletteBytes + static_cast<size_t>(y) * width,
                width);
}

void LoadXyzFile(TBitmap& picture, const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  ReadXyzImage(picture, file);
}

void WriteXyzImage(const TBitmap& picture, TStream& stream) {
  const TBitmap copy = picture.ConvertedTo(TPixelFormat::Bits8);
  if (copy.Width() > kMaxXyzSide || copy.Height() > kMaxXyzSide)
    throw EInvalidGraphic(SInvalidXyzImage);
  // Started before the header is written, so a failed start leaves the stream untouched.
  ZlibDeflater zlib;
  const uint8_t header[8] = {'X',
                             'Y',
                             'Z',
                             '1',
                             static_cast<uint8_t>(copy.Width()),
                             static_cast<uint8_t>(copy.Width() >> 8),
                             static_cast<uint8_t>(copy.Height()),
                             static_cast<uint8_t>(copy.Height() >> 8)};
  stream.WriteBuffer(header, sizeof header);

  const size_t width = static_cast<size_t>(copy.Width());
  std::vector<uint8_t> plain(kPaletteBytes + width * copy.Height());
  for (int i = 0; i < 256; ++i) {
    plain[3 * i] = copy.Palette[i].Red;
    plain[3 * i + 1] = copy.Palette[i].Green;
    plain[3 * i + 2] = copy.Palette[i].Blue;
  }
  for (int32_t y = 0; y < copy.Height(); ++y)
    if (width) std::memcpy(plain.data() + kPaletteBytes + y * width, copy.ScanLine(y), width);

  z_stream& z = zlib.Stream();
  std::vector<uint8_t> packed(deflateBound(&z, plain.size()));
  z.next_in = plain.data();
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  // The buffer holds the bound of the compressed size, so one call must finish.
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw Exception(SZlibError);
  // avail_out now counts the unused end of the buffer: 1000 bytes with 400 left over writes 600.
  stream.WriteBuffer(packed.data(), packed.size() - z.avail_out);
}

}  // namespace tessel
