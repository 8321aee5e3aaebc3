#pragma once

// Drawing helpers of the demo game test: the map pictures it writes for a person to look
// at, drawn through the tileset and character sheet graphics.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/map_graphics.h"
#include "media/board.h"

namespace tessel::test {

std::unique_ptr<TKivChipSetGraphicBase> NewChipSetGraphic();
std::unique_ptr<TKivCharSetGraphicBase> NewCharSetGraphic();

// True when the tile's lower chip has no transparent pixel (the tileset graphic's analysis).
bool IsOpaqueTile(TKivChipSetGraphicBase& chips, int32_t tileId);

// Draws a layer of `width` x `height` tile ids (row-major), index 0 drawn or not.
void DrawTiles(TVellumBoard& board, TKivChipSetGraphicBase& chips, int32_t width, int32_t height,
               const std::vector<uint16_t>& tiles, bool transparent);
// One upper tile at cell (x, y).
void DrawUpperTile(TVellumBoard& board, TKivChipSetGraphicBase& chips, int32_t x, int32_t y,
                   int32_t tileId);
// One character standing on cell (x, y): sheet `name`, character, direction, pattern.
void DrawCharacterOnCell(TVellumBoard& board, TKivCharSetGraphicBase& sheets, int32_t x, int32_t y,
                         const std::string& name, int32_t character, int32_t direction,
                         int32_t pattern);
// A message window of the system pictures `system` and `system2` with three lines of text,
// and a gauge, drawn at (x, y) of the board.
void DrawSampleWindow(TVellumBoard& board, int32_t x, int32_t y, const std::string& system,
                      const std::string& system2, bool fontFlag,
                      const std::vector<std::string>& lines);

}  // namespace tessel::test
