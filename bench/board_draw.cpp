// One frame of typical drawing on the 320 x 240 board: a full screen of 16 x 16 tiles, 50
// zoomed and rotated 48 x 48 pictures, and one wave picture. Goal: well over 2000 frames
// per second on one core.

#include <benchmark/benchmark.h>

#include "media/board.h"
#include "media/sheet.h"

namespace {

using tessel::TRect;
using tessel::TVellumBoard;
using tessel::TVellumSheet;

// The index stays within the palette: the remainder is at most 250 and the added one makes 251, so
// the cast never wraps. For example, (1, 0) gives 7 + 1 = 8, while (5, 0), on a fifth diagonal,
// gives 35 + 0.
void Fill(TVellumSheet& sheet, int32_t w, int32_t h) {
  sheet.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      sheet.ScanLine(y)[x] =
          static_cast<uint8_t>((x * 7 + y * 13) % 251 + ((x + y) % 5 == 0 ? 0 : 1));
  for (int i = 0; i < 256; ++i)
    sheet.SetPaletteEntry(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 2),
                          static_cast<uint8_t>(255 - i));
  // Comes after all 256 entries are set, so the rebuild sees the finished palette.
  sheet.RebuildColors();
}

void Frame(benchmark::State& state) {
  TVellumBoard board;
  board.SetSize(320, 240);
  TVellumSheet tiles, picture, wave;
  Fill(tiles, 480, 256);
  Fill(picture, 48, 48);
  picture.Transparent = true;
  Fill(wave, 160, 120);
  wave.Transparent = true;
  wave.Opacity = 192;
  int frame = 0;
  for (auto _ : state) {
    for (int ty = 0; ty < 15; ++ty)
      for (int tx = 0; tx < 20; ++tx) {
        // The 480 x 256 sheet holds 30 x 16 = 480 cells, and the frame number shifts the choice so
        // that the source changes every frame. At tx 19, ty 14, frame 200 the sum 499 wraps to
        // cell 19: column 19, row 0, source x 304.
        const int cell = (tx + ty * 20 + frame) % 480;
        board.Draw(tx * 16, ty * 16, tessel::RectOfSize(cell % 30 * 16, cell / 30 * 16, 16, 16),
                   tiles);
      }
    for (int i = 0; i < 50; ++i) {
      // Every fourth picture, 13 of the 50, is drawn at opacity 160, so a frame mixes both kinds
      // of blending.
      picture.Opacity = i % 4 == 0 ? 160 : 255;
      // The remainder binds before the sum, so x runs from 16 to 315 and y from 16 to 225. Picture
      // 10 lands at 16 + 70 = 86 and 16 + 110 = 126, with zoom 0.75.
      board.DrawRotated(16 + i * 37 % 300, 16 + i * 53 % 210, picture, picture.GetBounds(), 24, 24,
                        frame * 3 + i * 19, 0.75 + (i % 5) * 0.125);
    }
    board.DrawWave(160, 120, wave, wave.GetBounds(), 80, 60, 8, 32, frame * 4, 1.0);
    ++frame;
    // Keeps the drawing observable, so the compiler can't drop it as unused work.
    benchmark::DoNotOptimize(board.GetBits()[0]);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The parts alone, to see where a frame's time goes.
void Tiles(benchmark::State& state) {
  TVellumBoard board;
  board.SetSize(320, 240);
  TVellumSheet tiles;
  Fill(tiles, 480, 256);
  for (auto _ : state) {
    for (int ty = 0; ty < 15; ++ty)
      for (int tx = 0; tx < 20; ++tx)
        board.Draw(tx * 16, ty * 16, tessel::RectOfSize(tx * 16, ty * 16, 16, 16), tiles);
    benchmark::DoNotOptimize(board.GetBits()[0]);
  }
}

// Uses the places, angles and zooms of Frame, but leaves the opacity at the sheet's own default.
void RotatedPictures(benchmark::State& state) {
  TVellumBoard board;
  board.SetSize(320, 240);
  TVellumSheet picture;
  Fill(picture, 48, 48);
  picture.Transparent = true;
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i)
      board.DrawRotated(16 + i * 37 % 300, 16 + i * 53 % 210, picture, picture.GetBounds(), 24, 24,
                        frame * 3 + i * 19, 0.75 + (i % 5) * 0.125);
    ++frame;
    benchmark::DoNotOptimize(board.GetBits()[0]);
  }
}

// Same places and zooms as RotatedPictures without the angle, so the difference between the two is
// the cost of turning.
void StretchedPictures(benchmark::State& state) {
  TVellumBoard board;
  board.SetSize(320, 240);
  TVellumSheet picture;
  Fill(picture, 48, 48);
  picture.Transparent = true;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i)
      board.DrawZoomed(16 + i * 37 % 300, 16 + i * 53 % 210, picture, picture.GetBounds(), 24, 24,
                       0.75 + (i % 5) * 0.125);
    benchmark::DoNotOptimize(board.GetBits()[0]);
  }
}

void WavePicture(benchmark::State& state) {
  TVellumBoard board;
  board.SetSize(320, 240);
  TVellumSheet wave;
  Fill(wave, 160, 120);
  wave.Transparent = true;
  // Takes the opacity from the registered argument: 255, or the 192 that Frame uses.
  wave.Opacity = static_cast<int32_t>(state.range(0));
  int frame = 0;
  for (auto _ : state) {
    board.DrawWave(160, 120, wave, wave.GetBounds(), 80, 60, 8, 32, frame * 4, 1.0);
    ++frame;
    benchmark::DoNotOptimize(board.GetBits()[0]);
  }
}

}  // namespace

BENCHMARK(Frame);
BENCHMARK(Tiles);
BENCHMARK(RotatedPictures);
BENCHMARK(StretchedPictures);
BENCHMARK(WavePicture)->Arg(255)->Arg(192);
