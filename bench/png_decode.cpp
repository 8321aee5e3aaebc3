// Our PNG reader against libpng on the same palette pictures (both inflate through the same
// zlib). Goal: ours no slower than libpng.

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "media/image/png.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 480 x 256 palette picture that looks like game art: tiles of gradients, outlines and
// dithered areas, so it compresses the way real tile sheets do.
tessel::TBitmap GameArt() {
  tessel::TBitmap picture;
  picture.SetSize(480, 256, tessel::TPixelFormat::Bits8);
  for (int i = 0; i < 256; ++i)
    picture.Palette[i] = tessel::TPaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                                               static_cast<uint8_t>(255 - i)};
  picture.PaletteCount = 256;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 480; ++x) {
      // Tiles are 16 pixels square and 30 to a row, numbered left to right and then down: pixel
      // (20, 16) lies in tile 1 + 1 * 30 = 31.
      const int tile = (x / 16) + (y / 16) * 30;
      const int u = x % 16, v = y % 16;
      int index = (tile * 37 + u + v) & 255;
      if (u == 0 || v == 0) index = 1;
      // This comes after the outline, so in every third tile the dither replaces half of the
      // outline too. In tile 3, pixel (0, 1) first gets 1 and then 33, while (0, 2) keeps 1.
      if (tile % 3 == 0 && ((u ^ v) & 1)) index = (tile * 11) & 255;
      picture.ScanLine(y)[x] = static_cast<uint8_t>(index);
    }
  return picture;
}

// The picture's rows filtered, the filter type cycling through all five, and compressed.
Bytes FilteredData(const tessel::TBitmap& picture) {
  const size_t n = picture.RowBytes();
  Bytes plain;
  std::vector<uint8_t> zero(n, 0);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const uint8_t* row = picture.ScanLine(y);
    const uint8_t* up = y ? picture.ScanLine(y - 1) : zero.data();
    const int filter = y % 5;
    // The filter type leads its row, so a row takes 481 bytes here and the whole picture 481 * 256
    // = 123136.
    plain.push_back(static_cast<uint8_t>(filter));
    for (size_t i = 0; i < n; ++i) {
      // Left, above and upper left neighbours of the byte, zero outside the picture. One byte back
      // is one pixel back only because a pixel is 8 bits.
      const int a = i ? row[i - 1] : 0, b = up[i], c = i ? up[i - 1] : 0;
      int predictor = 0;
      if (filter == 1) predictor = a;
      if (filter == 2) predictor = b;
      if (filter == 3) predictor = (a + b) >> 1;
      if (filter == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        // Ties go to a, then b, then c. The decoder makes the same choice, so the order of the
        // tests is part of the format. With a = 10, b = 20, c = 15, p is 15 and the distances are
        // 5, 5 and 0, so c is the predictor.
        predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      }
      // The difference wraps modulo 256 and the decoder's addition wraps back: 3 - 5 is stored as
      // 254, and 254 + 5 gives 3.
      plain.push_back(static_cast<uint8_t>(row[i] - predictor));
    }
  }
  uLongf size = compressBound(plain.size());
  Bytes packed(size);
  // size goes in as the room available, for which compressBound gives the worst case, and comes
  // out as the bytes written; the resize below drops the rest.
  compress2(packed.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION);
  packed.resize(size);
  return packed;
}

// The picture as a PNG file of filtered rows.
Bytes FilteredPng(const tessel::TBitmap& picture) {
  const Bytes packed = FilteredData(picture);
  tessel::TMemoryStream out;
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  out.WriteBuffer(signature, 8);
  // Width 0x01E0 = 480 and height 0x0100 = 256, big-endian, then 8 bits a pixel and colour type 3,
  // palette. They are fixed here, not taken from the picture, so they must change along with
  // GameArt's size.
  uint8_t header[13] = {0, 0, 0x01, 0xE0, 0, 0, 0x01, 0x00, 8, 3, 0, 0, 0};
  tessel::WritePngChunk(out, "IHDR", header, 13);
  uint8_t palette[768];
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = picture.Palette[i].Red;
    palette[3 * i + 1] = picture.Palette[i].Green;
    palette[3 * i + 2] = picture.Palette[i].Blue;
  }
  tessel::WritePngChunk(out, "PLTE", palette, 768);
  for (size_t at = 0; at < packed.size(); at += 8192)
    tessel::WritePngChunk(out, "IDAT", packed.data() + at,
                          static_cast<uint32_t>(std::min<size_t>(8192, packed.size() - at)));
  tessel::WritePngChunk(out, "IEND", nullptr, 0);
  return out.Bytes();
}

Bytes PlainPng(const tessel::TBitmap& picture) {
  tessel::TMemoryStream out;
  tessel::WritePngImage(picture, out);
  return out.Bytes();
}

// The first call makes both files, whichever kind it asks for; later calls return the same
// objects, so the reference stays good for a whole benchmark.
const Bytes& File(int kind) {
  static const Bytes plain = PlainPng(GameArt());
  static const Bytes filtered = FilteredPng(GameArt());
  return kind == 0 ? plain : filtered;
}

void Ours(benchmark::State& state) {
  tessel::TMemoryStream stream(File(static_cast<int>(state.range(0))));
  tessel::TBitmap picture;
  for (auto _ : state) {
    stream.SetPosition(0);
    tessel::ReadPngImage(picture, stream);
    benchmark::DoNotOptimize(picture.ScanLine(255)[479]);
  }
  state.SetBytesProcessed(state.iterations() * 480 * 256);
}

// The reference for the filtered picture: inflating its data alone, into a buffer of the
// same rows. Decoding should stay within 1.3x of it.
void InflateOnly(benchmark::State& state) {
  const Bytes packed = FilteredData(GameArt());
  Bytes rows((480 + 1) * 256);
  for (auto _ : state) {
    // uncompress takes the room from size and overwrites it with the output length, so it is set
    // anew each pass.
    uLongf size = rows.size();
    uncompress(rows.data(), &size, packed.data(), packed.size());
    benchmark::DoNotOptimize(rows[size - 1]);
  }
  state.SetBytesProcessed(state.iterations() * 480 * 256);
}
BENCHMARK(InflateOnly);

struct Reader {
  const Bytes* file;
  size_t at;
};

// libpng calls this for the input it wants. png_error does not return, so a request past the end
// copies nothing and leaves the position unchanged.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->at + count > reader->file->size()) png_error(png, "read past the end");
  std::memcpy(out, reader->file->data() + reader->at, count);
  reader->at += count;
}

void Libpng(benchmark::State& state) {
  const Bytes& file = File(static_cast<int>(state.range(0)));
  std::vector<uint8_t> pixels(480 * 256);
  std::vector<png_bytep> rows(256);
  for (int y = 0; y < 256; ++y) rows[y] = pixels.data() + y * 480;
  for (auto _ : state) {
    Reader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when it is set up here; an error inside a later libpng call jumps back to it
    // with a nonzero value and becomes the exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_colorp palette;
    int count;
    png_get_PLTE(png, info, &palette, &count);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels[480 * 256 - 1]);
  }
  state.SetBytesProcessed(state.iterations() * 480 * 256);
}

}  // namespace

// Argument 0: our writer's unfiltered rows; 1: every filter type in turn.
BENCHMARK(Ours)->Arg(0)->Arg(1);
BENCHMARK(Libpng)->Arg(0)->Arg(1);
