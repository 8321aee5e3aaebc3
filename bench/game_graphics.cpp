// Drawing speed of the game graphics: a whole screen of two tile layers (autotiles and
// plain chips, as the field draws them every frame) and the composition of a message
// window's text, which happens whenever a window's contents change. A frame lasts 16.7 ms.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "database/chipset.h"
#include "media/board.h"
#include "media/graphics/chipset_graphic.h"
#include "media/graphics/system_graphic.h"

namespace tessel {
namespace {

constexpr int32_t kScreenTilesX = 20;
constexpr int32_t kScreenTilesY = 15;

void TileLayersOfOneScreen(benchmark::State& state) {
  TKivChipSetItem tileset(1);
  TKivChipSetGraphic tiles;
  tiles.SetChipSet(&tileset);
  TVellumSheet& sheet = tiles.Sheet();
  for (int32_t y = 0; y < sheet.Height(); ++y)
    for (int32_t x = 0; x < sheet.Width(); ++x) sheet.ScanLine(y)[x] = uint8_t(x ^ y);
  for (int i = 1; i < 256; ++i)
    sheet.SetPaletteEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
  sheet.RebuildColors();
  TVellumBoard board;
  board.SetSize(320, 240);
  int32_t frame = 0;
  for (auto _ : state) {
    tiles.SetTransparent(false);
    for (int32_t y = 0; y < kScreenTilesY; ++y)
      for (int32_t x = 0; x < kScreenTilesX; ++x) {
        // A mix of water, terrain with edges and plain chips.
        const int32_t kind = (x + y) % 3;
        const int32_t id = kind == 0   ? (x * 7 + y) % 47
                           : kind == 1 ? 4000 + (x * 3 + y) % 47
                                       : 5000 + (x + y * 20) % 144;
        tiles.DrawTile(board, x * 16, y * 16, 16, id, frame);
      }
    tiles.SetTransparent(true);
    for (int32_t y = 0; y < kScreenTilesY; ++y)
      for (int32_t x = 0; x < kScreenTilesX; ++x)
        tiles.DrawTile(board, x * 16, y * 16, 16, 10000 + (x * y) % 144, frame);
    ++frame;
    benchmark::DoNotOptimize(board.GetBits());
  }
}
BENCHMARK(TileLayersOfOneScreen)->Unit(benchmark::kMicrosecond);

void MessageWindowText(benchmark::State& state) {
  TKivSystemGraphic graphic;
  TVellumSheet window;
  window.SetSize(320, 80);
  const std::string lines[4] = {
      "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x90\xa2\x8a\x45\x81\x42 $A$B",
      "The quick brown fox jumps over the lazy dog, twice.",
      "\x97\x45\x8e\xd2\x82\xcd\x83\x41\x83\x43\x83\x65\x83\x80\x82\xf0\x8e\xe8\x82\xc9",
      "0123456789 HP 999/999 MP 99/99"};
  for (auto _ : state) {
    graphic.DrawWindow(window, 0, 0, 320, 80);
    for (int32_t i = 0; i < 4; ++i) graphic.DrawText(window, 8, 8 + 16 * i, lines[i], i);
    benchmark::DoNotOptimize(window.Pixels());
  }
}
BENCHMARK(MessageWindowText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessel
