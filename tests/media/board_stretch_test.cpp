#include "media/board_stretch.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel {
namespace {

TVellumBoard BoardOf(int32_t width, int32_t height, const std::vector<uint16_t>& pixels) {
  TVellumBoard board;
  board.SetSize(width, height);
  std::copy(pixels.begin(), pixels.end(), board.GetBits());
  return board;
}

std::vector<uint16_t> PixelsOf(const TVellumBoard& board) {
  return {board.GetBits(), board.GetBits() + board.GetWidth() * board.GetHeight()};
}

TEST(BoardStretch, MagnifiesEachPixelIntoABlock) {
  const TVellumBoard source = BoardOf(3, 2, {1, 2, 3, 4, 5, 6});
  TVellumBoard target = BoardOf(4, 4, std::vector<uint16_t>(16, 9));
  // Source columns 1-2 and both rows, doubled.
  StretchBoard(target, {0, 0, 4, 4}, source, {1, 0, 3, 2});
  EXPECT_EQ(PixelsOf(target), (std::vector<uint16_t>{2, 2, 3, 3,  //
                                                     2, 2, 3, 3,  //
                                                     5, 5, 6, 6,  //
                                                     5, 5, 6, 6}));
}

TEST(BoardStretch, ClipsToTheTargetAndNeverReadsOutsideTheSource) {
  const TVellumBoard source = BoardOf(2, 2, {1, 2, 3, 4});
  const struct {
    const char* name;
    TRect dest;
    TRect src;
    std::vector<uint16_t> expected;
  } cases[] = {
      // The destination hangs off the top-left corner: only its lower-right part is drawn.
      {"clipped", {-2, -2, 2, 2}, {0, 0, 2, 2}, {4, 4, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"empty source", {0, 0, 4, 4}, {1, 1, 1, 2}, std::vector<uint16_t>(16, 0)},
      {"empty destination", {0, 0, 0, 4}, {0, 0, 2, 2}, std::vector<uint16_t>(16, 0)},
      // A source beyond the board's edge repeats the edge pixel.
      {"source past the edge",
       {0, 0, 4, 1},
       {1, 1, 5, 2},
       {4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TVellumBoard target = BoardOf(4, 4, std::vector<uint16_t>(16, 0));
    StretchBoard(target, c.dest, source, c.src);
    EXPECT_EQ(PixelsOf(target), c.expected) << c.name;
  }

  // The middle of a huge stretch: positions far outside the target do not overflow, and the
  // visible part, just right of the middle, shows the source's right column.
  TVellumBoard target = BoardOf(4, 4, std::vector<uint16_t>(16, 0));
  StretchBoard(target, {-INT32_MAX / 2, 0, INT32_MAX / 2, 4}, source, {0, 0, 2, 2});
  EXPECT_EQ(PixelsOf(target),
            (std::vector<uint16_t>{2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4}));
}

}  // namespace
}  // namespace tessel
