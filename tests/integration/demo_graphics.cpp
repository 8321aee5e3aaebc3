/*
 * Draws map tiles, characters and a sample message window onto a board that the caller passes in.
 * The factories hand out the concrete graphics behind their base types, and the tile and character
 * helpers cast them back, so a base of another class ends in std::bad_cast. Those helpers take
 * cells and turn them into pixels with kTile. Transparency stays set on the shared graphic after a
 * call, which is why each of them sets it again before drawing.
 */
#include "tests/integration/demo_graphics.h"

#include "media/graphics/charset_graphic.h"
#include "media/graphics/chipset_graphic.h"
#include "media/graphics/system_graphic.h"

namespace tessel::test {

namespace {

constexpr int32_t kTile = 16;

TKivChipSetGraphic& Chips(TKivChipSetGraphicBase& base) {
  return dynamic_cast<TKivChipSetGraphic&>(base);
}

}  // namespace

std::unique_ptr<TKivChipSetGraphicBase> NewChipSetGraphic() {
  return std::make_unique<TKivChipSetGraphic>();
}

std::unique_ptr<TKivCharSetGraphicBase> NewCharSetGraphic() {
  return std::make_unique<TKivCharSetGraphic>();
}

bool IsOpaqueTile(TKivChipSetGraphicBase& chips, int32_t tileId) {
  return Chips(chips).IsOpaqueTile(tileId);
}

void DrawTiles(TVellumBoard& board, TKivChipSetGraphicBase& base, int32_t width, int32_t height,
               const std::vector<uint16_t>& tiles, bool transparent) {
  TKivChipSetGraphic& chips = Chips(base);
  chips.SetTransparent(transparent);
  // Row-major: at width 20, cell (3, 2) reads tiles[43]. The index is not checked, so `tiles` must
  // hold at least width * height ids.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      chips.DrawTile(board, x * kTile, y * kTile, kTile, tiles[static_cast<size_t>(x + y * width)],
                     0);
}

void DrawUpperTile(TVellumBoard& board, TKivChipSetGraphicBase& base, int32_t x, int32_t y,
                   int32_t tileId) {
  TKivChipSetGraphic& chips = Chips(base);
  chips.SetTransparent(true);
  chips.DrawTile(board, x * kTile, y * kTile, kTile, tileId, 0);
}

void DrawCharacterOnCell(TVellumBoard& board, TKivCharSetGraphicBase& base, int32_t x, int32_t y,
                         const std::string& name, int32_t character, int32_t direction,
                         int32_t pattern) {
  auto& sheets = dynamic_cast<TKivCharSetGraphic&>(base);
  sheets.Transparent = 1;
  // The point under the figure's feet is the middle of the cell's bottom edge.
  sheets.DrawCharacter(board, x * kTile + kTile / 2, (y + 1) * kTile, sheets.Require(name),
                       character, direction, pattern, 0);
}

void DrawSampleWindow(TVellumBoard& board, int32_t x, int32_t y, const std::string& system,
                      const std::string& system2, bool fontFlag,
                      const std::vector<std::string>& lines) {
  TKivSystemGraphic graphic;
  graphic.LoadGraphics(system, system2, "");
  graphic.SetFont(fontFlag);
  TVellumSheet window;
  // Three lines give 3 * 16 + 16 = 64 pixels, with the texts at y 6, 22 and 38.
  const int32_t height = 16 * static_cast<int32_t>(lines.size()) + 16;
  window.SetSize(320, height);
  // The window gets the system sheet's 256 colours before anything is drawn into it.
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& c = graphic.SystemSheet().Palette[i];
    window.SetPaletteEntry(i, c.Red, c.Green, c.Blue);
  }
  window.RebuildColors();
  graphic.DrawWindow(window, 0, 0, 320, height);
  for (size_t i = 0; i < lines.size(); ++i)
    graphic.DrawText(window, 8, 6 + 16 * static_cast<int32_t>(i), lines[i],
                     static_cast<int32_t>(i % 2));
  window.Transparent = true;
  board.Draw(x, y, window.GetBounds(), window);
  // The gauge and the number go straight onto the board, so they need board coordinates and must
  // follow the window, which would otherwise cover them.
  graphic.DrawGauge(board, x + 240, y + height - 22, 18, 0);
  graphic.DrawNumber(board, x + 280, y + 6, 120);
}

}  // namespace tessel::test
