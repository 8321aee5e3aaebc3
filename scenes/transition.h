#pragma once

#include <cstdint>
#include <vector>

#include "media/board.h"
#include "platform/geometry.h"

namespace tessel {

// The screen transitions that show or erase a scene. Each runs 41 steps, one a frame.
enum TKivTransitionType : uint8_t {
  ttFade = 0,
  ttRandomBlocks = 1,
  ttBlocksFromTop = 2,
  ttBlocksFromBottom = 3,
  ttBlinds = 4,
  ttHorizontalLines = 5,
  ttVerticalLines = 6,
  ttEdges = 7,
  ttGrowingBox = 8,
  ttPushUp = 9,
  ttPushDown = 10,
  ttPushLeft = 11,
  ttPushRight = 12,
  ttHalvesVertical = 13,    // top and bottom halves
  ttHalvesHorizontal = 14,  // left and right halves
  ttQuarters = 15,
  ttZoom = 16,
  ttMosaic = 17,
  ttRaster = 18,
  ttInstant = 19,
  ttNone = 20,  // and above
};

// Steps 0 to 40 of a transition, of the cross-fade and of an unknown type's wait.
inline constexpr int32_t kTransitionSteps = 41;

// Types 1 to 3 copy the screen as 80 x 60 blocks of 4 x 4 pixels, 120 blocks a step.
inline constexpr int32_t kBlockSize = 4;
inline constexpr int32_t kBlockColumns = 80;
inline constexpr int32_t kBlockCount = 4800;
inline constexpr int32_t kBlocksPerStep = 120;

// The order in which types 1 to 3 copy their blocks (block d lies at column d mod 80, row
// d div 80); empty for every other type. Draws from Random.
std::vector<int32_t> TransitionBlockOrder(uint8_t type);

// One rectangle copied in a transition step: `Source` of the new board (or the old one)
// lands with its top-left corner at (X, Y) of the screen, clipped to the screen.
struct TTransitionCopy {
  bool FromNew = true;
  TRect Source;
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TTransitionCopy&, const TTransitionCopy&) = default;
};

// What step `step` (0 to 40) of types 1 to 15 copies, in order. Types 1 to 8 add rectangles
// of the new board at their own place to what the screen holds; types 9 to 15 compose the
// whole screen. `blockOrder` is TransitionBlockOrder's answer for types 1 to 3. Any other
// type copies nothing.
std::vector<TTransitionCopy> TransitionCopies(uint8_t type, bool show, int32_t step,
                                              const std::vector<int32_t>& blockOrder);

// The rectangle of the new board (showing) or the old one (erasing) that step `step` of
// the zoom stretches onto the whole screen, opening from or closing onto the point 8
// pixels above `centre`. Empty at the first step of showing and the last of erasing.
TRect ZoomSourceRect(bool show, int32_t step, TPoint centre);

// One RGB565 pixel of cross-fade step `step` (0 to 40): the old pixel at 0, the new at 40.
uint16_t CrossFadePixel(uint16_t oldPixel, uint16_t newPixel, int32_t step);
// The whole screen at cross-fade step `step`. The boards share the screen's size.
void CrossFadeBoards(TVellumBoard& screen, const TVellumBoard& oldBoard,
                     const TVellumBoard& newBoard, int32_t step);

// Fills the screen with `board` in blocks of `size` pixels (below 1 counts as 1), the block
// grid shifted by `offset` on both axes. `board` is not the screen itself.
void MosaicBoard(TVellumBoard& screen, const TVellumBoard& board, int32_t size, int32_t offset);

// How far row `row` of the raster wave is shifted left (right when negative) at amplitude
// `amplitude`; never more than the screen is wide.
int32_t RasterShift(int32_t row, int32_t amplitude);
// Fills the screen with `board`, each row shifted by RasterShift; uncovered pixels are
// black. `board` is not the screen itself.
void RasterBoard(TVellumBoard& screen, const TVellumBoard& board, int32_t amplitude);

}  // namespace tessel
