#include "scenes/transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/random.h"

namespace tessel {
namespace {

constexpr uint16_t kWhite = 0xFFFF;

// A board whose every pixel differs from its neighbours, and none is 0 (black).
TVellumBoard Numbered() {
  TVellumBoard board;
  board.SetSize(320, 240);
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x)
      board.ScanLine(y)[x] = static_cast<uint16_t>((y * 320 + x) % 65535 + 1);
  return board;
}

TVellumBoard Filled(uint16_t pixel) {
  TVellumBoard board;
  board.SetSize(320, 240);
  std::fill(board.GetBits(), board.GetBits() + 320 * 240, pixel);
  return board;
}

void Apply(TVellumBoard& screen, const std::vector<TTransitionCopy>& copies,
           const TVellumBoard& oldBoard, const TVellumBoard& newBoard) {
  for (const TTransitionCopy& c : copies)
    screen.CopyFrom(c.X, c.Y, c.Source, c.FromNew ? newBoard : oldBoard);
}

bool SameBoard(const TVellumBoard& a, const TVellumBoard& b) {
  return std::equal(a.GetBits(), a.GetBits() + 320 * 240, b.GetBits());
}

std::vector<int32_t> RowsOf(const std::vector<TTransitionCopy>& copies) {
  std::vector<int32_t> rows;
  for (const TTransitionCopy& c : copies) {
    EXPECT_EQ(c.Source.Height(), 1);
    rows.push_back(c.Source.Top);
  }
  return rows;
}

TEST(TransitionGeometry, BlindsCopyOneRowPerBand) {
  const struct {
    bool show;
    int32_t step;
    int32_t first;
  } cases[] = {{true, 0, 7}, {true, 40, -1}, {false, 0, 0}, {false, 39, 7}, {true, 22, 3}};
  for (const auto& c : cases) {
    const std::vector<int32_t> rows = RowsOf(TransitionCopies(ttBlinds, c.show, c.step, {}));
    ASSERT_EQ(rows.size(), 60u);
    for (size_t k = 0; k < rows.size(); ++k)
      EXPECT_EQ(rows[k], c.first + 8 * static_cast<int32_t>(k)) << c.show << " " << c.step;
  }
}

TEST(TransitionGeometry, LinesEdgesAndBoxAtTheirSteps) {
  using C = TTransitionCopy;
  auto at = [](int32_t l, int32_t t, int32_t w, int32_t h) {
    return C{true, RectOfSize(l, t, w, h), l, t};
  };
  const struct {
    uint8_t type;
    int32_t step;
    std::vector<C> copies;
  } cases[] = {
      {ttHorizontalLines, 0, {at(0, 0, 320, 3), at(0, 237, 320, 3)}},
      {ttHorizontalLines, 20, {at(0, 120, 320, 3), at(0, 117, 320, 3)}},
      {ttHorizontalLines, 40, {at(0, 240, 320, 3), at(0, -3, 320, 3)}},  // nothing left
      {ttVerticalLines, 20, {at(160, 0, 4, 240), at(156, 0, 4, 240)}},
      {ttEdges, 20, {at(0, 60, 320, 3), at(0, 180, 320, 3), at(80, 0, 4, 240), at(240, 0, 4, 240)}},
      {ttGrowingBox, 0, {at(160, 120, 0, 0)}},
      {ttGrowingBox, 20, {at(80, 60, 160, 120)}},
      {ttGrowingBox, 40, {at(0, 0, 320, 240)}},
  };
  for (const auto& c : cases) {
    for (bool show : {true, false})
      EXPECT_EQ(TransitionCopies(c.type, show, c.step, {}), c.copies)
          << int(c.type) << " step " << c.step;
  }
}

TEST(TransitionGeometry, BlockOrdersAreShuffledPermutations) {
  for (uint8_t type : {ttRandomBlocks, ttBlocksFromTop, ttBlocksFromBottom}) {
    RandSeed(7);
    std::vector<int32_t> order = TransitionBlockOrder(type);
    ASSERT_EQ(order.size(), 4800u);
    if (type == ttBlocksFromTop) {
      // Only positions 800 to 3999 move, none further than 800 back.
      EXPECT_EQ(order[0], 0);
      EXPECT_EQ(order[4799], 4799);
    }
    if (type == ttBlocksFromBottom) {
      EXPECT_EQ(order[0], 4799);
    }
    std::sort(order.begin(), order.end());
    for (int32_t d = 0; d < 4800; ++d) ASSERT_EQ(order[static_cast<size_t>(d)], d);
  }
  EXPECT_TRUE(TransitionBlockOrder(ttBlinds).empty());

  // Type 1 swaps each position with a drawn one: answering 0 throughout rotates the order.
  TScriptedRandom zeros;
  for (int i = 0; i < 4800; ++i) zeros.Push(0);
  const std::vector<int32_t> rotated = TransitionBlockOrder(ttRandomBlocks);
  EXPECT_EQ(rotated[0], 4799);
  EXPECT_EQ(rotated[1], 0);
  EXPECT_EQ(zeros.Ranges().front(), 4800);

  // Block 81 is column 1, row 1; step 40 copies nothing.
  const std::vector<int32_t> order(4800, 81);
  const std::vector<TTransitionCopy> step0 = TransitionCopies(ttRandomBlocks, true, 0, order);
  ASSERT_EQ(step0.size(), 120u);
  EXPECT_EQ(step0[0], (TTransitionCopy{true, RectOfSize(4, 4, 4, 4), 4, 4}));
  EXPECT_TRUE(TransitionCopies(ttRandomBlocks, true, 40, order).empty());
}

// Applying every step of an adding type to the old screen leaves exactly the new one.
TEST(TransitionGeometry, AddingTypesEndOnTheNewScreen) {
  const TVellumBoard oldBoard = Filled(kWhite), newBoard = Numbered();
  for (uint8_t type = ttRandomBlocks; type <= ttGrowingBox; ++type) {
    for (bool show : {true, false}) {
      RandSeed(type);
      const std::vector<int32_t> order = TransitionBlockOrder(type);
      TVellumBoard screen = oldBoard;
      for (int32_t i = 0; i < kTransitionSteps; ++i)
        Apply(screen, TransitionCopies(type, show, i, order), oldBoard, newBoard);
      EXPECT_TRUE(SameBoard(screen, newBoard)) << int(type) << " show " << show;
    }
  }
}

// The composing types cover the whole screen at every step: the old screen at step 0,
// the new one at step 40, and at a middle step both boards in their table places.
TEST(TransitionGeometry, ComposingTypesRunFromOldToNew) {
  const TVellumBoard oldBoard = Filled(kWhite), newBoard = Numbered();
  for (uint8_t type = ttPushUp; type <= ttQuarters; ++type) {
    for (bool show : {true, false}) {
      TVellumBoard screen = Filled(0);
      Apply(screen, TransitionCopies(type, show, 0, {}), oldBoard, newBoard);
      EXPECT_TRUE(SameBoard(screen, oldBoard)) << int(type) << " show " << show;
      screen = Filled(0);
      Apply(screen, TransitionCopies(type, show, 40, {}), oldBoard, newBoard);
      EXPECT_TRUE(SameBoard(screen, newBoard)) << int(type) << " show " << show;
      screen = Filled(0);
      Apply(screen, TransitionCopies(type, show, 20, {}), oldBoard, newBoard);
      EXPECT_EQ(std::count(screen.GetBits(), screen.GetBits() + 320 * 240, 0), 0) << int(type);
    }
  }
  // Push up at step 20: the old screen's lower half on top, the new one's upper half below.
  TVellumBoard screen = Filled(0);
  Apply(screen, TransitionCopies(ttPushUp, true, 20, {}), newBoard, newBoard);
  EXPECT_EQ(screen.ScanLine(0)[0], newBoard.ScanLine(120)[0]);
  EXPECT_EQ(screen.ScanLine(120)[5], newBoard.ScanLine(0)[5]);
  // Halves showing at step 10: the new top half slid down to rows 0-29, old between.
  screen = Filled(0);
  Apply(screen, TransitionCopies(ttHalvesVertical, true, 10, {}), oldBoard, newBoard);
  EXPECT_EQ(screen.ScanLine(29)[0], newBoard.ScanLine(119)[0]);
  EXPECT_EQ(screen.ScanLine(30)[0], kWhite);
  EXPECT_EQ(screen.ScanLine(209)[0], kWhite);
  EXPECT_EQ(screen.ScanLine(210)[0], newBoard.ScanLine(120)[0]);
  // Quarters erasing at step 10: the old top-left quarter moved 40 left and 30 up.
  screen = Filled(0);
  Apply(screen, TransitionCopies(ttQuarters, false, 10, {}), newBoard, oldBoard);
  EXPECT_EQ(screen.ScanLine(0)[0], newBoard.ScanLine(30)[40]);
  EXPECT_EQ(screen.ScanLine(100)[130], kWhite);
}

TEST(TransitionGeometry, ZoomRectangles) {
  const struct {
    bool show;
    int32_t step;
    TPoint centre;
    TRect rect;
  } cases[] = {
      {true, 0, {160, 120}, RectOfSize(160, 112, 0, 0)},
      {true, 1, {160, 120}, RectOfSize(156, 109, 8, 6)},
      {true, 20, {160, 128}, RectOfSize(80, 60, 160, 120)},
      {true, 20, {0, 8}, RectOfSize(0, 0, 160, 120)},
      {true, 20, {319, 239}, RectOfSize(160, 120, 160, 120)},
      {true, 40, {30, 40}, RectOfSize(0, 0, 320, 240)},
      {false, 0, {30, 40}, RectOfSize(0, 0, 320, 240)},
      {false, 10, {300, 200}, RectOfSize(80, 58, 240, 180)},
      {false, 40, {160, 120}, RectOfSize(0, 0, 0, 0)},
      // A centre far outside the screen stays clamped and never overflows.
      {true, 20, {INT32_MAX, INT32_MIN}, RectOfSize(160, 0, 160, 120)},
  };
  for (const auto& c : cases) {
    const TRect r = ZoomSourceRect(c.show, c.step, c.centre);
    EXPECT_EQ(r.Width(), c.rect.Width()) << c.show << " " << c.step;
    EXPECT_EQ(r.Height(), c.rect.Height()) << c.show << " " << c.step;
    if (c.rect.Width() > 0) {
      EXPECT_EQ(r, c.rect) << c.show << " " << c.step << " " << c.centre.X;
    }
  }
}

TEST(TransitionPixels, CrossFadeWeights) {
  const uint16_t half = 15 << 11 | 31 << 5 | 15;
  const struct {
    uint16_t o, n;
    int32_t step;
    uint16_t expected;
  } cases[] = {
      {kWhite, 0, 0, kWhite},
      {kWhite, 0, 20, half},
      {kWhite, 0, 40, 0},
      {0, kWhite, 0, 0},
      {0, kWhite, 20, half},
      {0, kWhite, 40, kWhite},
      {0x1234, 0xABCD, 0, 0x1234},
      {0x1234, 0xABCD, 40, 0xABCD},
      // Step 5: weight 224 of the old, 33 of the new: red 31 x 224 / 256 = 27.
      {0xF800, 0, 5, 27 << 11},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CrossFadePixel(c.o, c.n, c.step), c.expected)
        << std::hex << c.o << " " << c.n << std::dec << " step " << c.step;
}

TEST(TransitionPixels, RasterRowsShiftBySineWave) {
  EXPECT_EQ(RasterShift(0, 41), -31);
  EXPECT_EQ(RasterShift(0, 0), 0);
  // Row 8 at amplitude 16 is at phase (64 + 256) mod 256 = 64, the sine's peak: 2 x 16.
  EXPECT_EQ(RasterShift(8, 16), 32);
  EXPECT_EQ(RasterShift(-8, 1), -1);        // phase 208
  EXPECT_EQ(RasterShift(0, 1000004), 320);  // phase 64 again: never more than the screen

  const TVellumBoard source = Numbered();
  TVellumBoard screen = Filled(kWhite);
  RasterBoard(screen, source, 41);
  // Row 0 moves right by 31: black first, then the source from column 0.
  EXPECT_EQ(screen.ScanLine(0)[30], 0);
  EXPECT_EQ(screen.ScanLine(0)[31], source.ScanLine(0)[0]);
  EXPECT_EQ(screen.ScanLine(0)[319], source.ScanLine(0)[288]);
  // Row 20 is at phase 48: it moves left by 75, black at the right end.
  ASSERT_EQ(RasterShift(20, 41), 75);
  EXPECT_EQ(screen.ScanLine(20)[0], source.ScanLine(20)[75]);
  EXPECT_EQ(screen.ScanLine(20)[244], source.ScanLine(20)[319]);
  EXPECT_EQ(screen.ScanLine(20)[245], 0);
}

TEST(TransitionPixels, MosaicTakesOnePixelPerBlock) {
  const TVellumBoard source = Numbered();
  TVellumBoard screen = Filled(0);
  MosaicBoard(screen, source, 1, 0);
  EXPECT_TRUE(SameBoard(screen, source));

  // Size 10, offset 5 + 2: pixel x takes column 10 x ((x + 7) div 10) - 5, clamped.
  MosaicBoard(screen, source, 10, 7);
  const struct {
    int32_t x, y, sx, sy;
  } cases[] = {{0, 0, 0, 0},  {2, 2, 0, 0},   {3, 3, 5, 5},
               {12, 0, 5, 0}, {13, 0, 15, 0}, {319, 239, 315, 235}};
  for (const auto& c : cases)
    EXPECT_EQ(screen.ScanLine(c.y)[c.x], source.ScanLine(c.sy)[c.sx]) << c.x << "," << c.y;
  MosaicBoard(screen, source, 0, 0);  // a size below 1 counts as 1
  EXPECT_TRUE(SameBoard(screen, source));
}

}  // namespace
}  // namespace tessel
