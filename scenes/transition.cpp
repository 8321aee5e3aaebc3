#include "scenes/transition.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "media/display/draw.h"
#include "platform/random.h"

namespace tessel {
namespace {

constexpr int32_t kW = kScreenWidth;
constexpr int32_t kH = kScreenHeight;
constexpr TRect kWhole{0, 0, kW, kH};

// Types 2 and 3 shuffle only the middle of the order, each position with one at most a
// band of 800 blocks (ten block rows) away on either side, so the blocks arrive loosely
// from one edge.
constexpr int32_t kShuffleBand = 800;
constexpr int32_t kShuffleEnd = 4000;

// Type 4's bands are 8 rows high; the copied row moves by one every 5 steps. Twice the
// bands the screen holds are copied, the lower half clipped away.
constexpr int32_t kBlindHeight = 8;
constexpr int32_t kBlindBands = 60;
constexpr int32_t kBlindSteps = 5;

TTransitionCopy FromNew(const TRect& source, int32_t x, int32_t y) {
  return {true, source, x, y};
}
TTransitionCopy FromOld(const TRect& source, int32_t x, int32_t y) {
  return {false, source, x, y};
}
// A rectangle of the new board copied to its own place.
TTransitionCopy InPlace(int32_t left, int32_t top, int32_t width, int32_t height) {
  return FromNew(RectOfSize(left, top, width, height), left, top);
}

void BlockCopies(std::vector<TTransitionCopy>& out, int32_t step,
                 const std::vector<int32_t>& order) {
  const size_t first = static_cast<size_t>(step) * kBlocksPerStep;
  for (size_t p = first; p < first + kBlocksPerStep && p < order.size(); ++p) {
    const int32_t d = order[p];
    out.push_back(InPlace(d % kBlockColumns * kBlockSize, d / kBlockColumns * kBlockSize,
                          kBlockSize, kBlockSize));
  }
}

// Types 13 and 14: the two halves of one board slide out of (or into) the middle while
// the strip of the other board between them shrinks (or grows). `vertical` splits the
// rows into a top and a bottom half; otherwise the columns into a left and a right half.
void HalvesCopies(std::vector<TTransitionCopy>& out, bool show, int32_t i, bool vertical) {
  // d: how far each half has moved; extent and half: the screen side and half of it.
  const int32_t d = vertical ? 3 * i : 4 * i;
  const int32_t extent = vertical ? kH : kW;
  const int32_t half = extent / 2;
  auto band = [&](int32_t from, int32_t to) {  // rows or columns from .. to - 1
    return vertical ? TRect{0, from, kW, to} : TRect{from, 0, to, kH};
  };
  auto at = [&](bool fromNew, int32_t from, int32_t to, int32_t pos) {
    const int32_t x = vertical ? 0 : pos, y = vertical ? pos : 0;
    out.push_back(fromNew ? FromNew(band(from, to), x, y) : FromOld(band(from, to), x, y));
  };
  if (show) {
    at(true, 0, half, d - half);
    at(true, half, extent, extent - d);
    at(false, d, extent - d, d);
  } else {
    at(false, 0, half, -d);
    at(false, half, extent, half + d);
    at(true, half - d, half + d, half - d);
  }
}

}  // namespace

std::vector<int32_t> TransitionBlockOrder(uint8_t type) {
  std::vector<int32_t> order;
  if (type < ttRandomBlocks || type > ttBlocksFromBottom) return order;
  order.resize(kBlockCount);
  for (int32_t p = 0; p < kBlockCount; ++p)
    order[static_cast<size_t>(p)] = type == ttBlocksFromBottom ? kBlockCount - 1 - p : p;
  if (type == ttRandomBlocks) {
    for (int32_t p = 0; p < kBlockCount; ++p)
      std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(Random(kBlockCount))]);
  } else {
    for (int32_t p = kShuffleBand; p < kShuffleEnd; ++p) {
      const int32_t q = p - kShuffleBand + Random(2 * kShuffleBand);
      std::swap(order[static_cast<size_t>(p)], order[static_cast<size_t>(q)]);
    }
  }
  return order;
}

std::vector<TTransitionCopy> TransitionCopies(uint8_t type, bool show, int32_t i,
                                              const std::vector<int32_t>& blockOrder) {
  std::vector<TTransitionCopy> out;
  switch (type) {
    case ttRandomBlocks:
    case ttBlocksFromTop:
    case ttBlocksFromBottom:
      BlockCopies(out, i, blockOrder);
      break;
    case ttBlinds:
      for (int32_t k = 0; k < kBlindBands; ++k) {
        const int32_t y = show ? kBlindHeight * k + kBlindHeight - 1 - i / kBlindSteps
                               : kBlindHeight * k + i / kBlindSteps;
        out.push_back(InPlace(0, y, kW, 1));
      }
      break;
    case ttHorizontalLines:
      out.push_back(InPlace(0, 6 * i, kW, 3));
      out.push_back(InPlace(0, kH - 3 - 6 * i, kW, 3));
      break;
    case ttVerticalLines:
      out.push_back(InPlace(8 * i, 0, 4, kH));
      out.push_back(InPlace(kW - 4 - 8 * i, 0, 4, kH));
      break;
    case ttEdges:
      out.push_back(InPlace(0, 3 * i, kW, 3));
      out.push_back(InPlace(0, kH - 3 * i, kW, 3));
      out.push_back(InPlace(4 * i, 0, 4, kH));
      out.push_back(InPlace(kW - 4 * i, 0, 4, kH));
      break;
    case ttGrowingBox:
      out.push_back(InPlace(kW / 2 - 4 * i, kH / 2 - 3 * i, 8 * i, 6 * i));
      break;
    case ttPushUp:
      out.push_back(FromOld(kWhole, 0, -6 * i));
      out.push_back(FromNew(kWhole, 0, kH - 6 * i));
      break;
    case ttPushDown:
      out.push_back(FromNew(kWhole, 0, 6 * i - kH));
      out.push_back(FromOld(kWhole, 0, 6 * i));
      break;
    case ttPushLeft:
      out.push_back(FromOld(kWhole, -8 * i, 0));
      out.push_back(FromNew(kWhole, kW - 8 * i, 0));
      break;
    case ttPushRight:
      out.push_back(FromNew(kWhole, 8 * i - kW, 0));
      out.push_back(FromOld(kWhole, 8 * i, 0));
      break;
    case ttHalvesVertical:
    case ttHalvesHorizontal:
      HalvesCopies(out, show, i, type == ttHalvesVertical);
      break;
    case ttQuarters: {
      // The quarters of the arriving (showing) or leaving (erasing) board move between
      // the corners and the middle over the whole of the other.
      const int32_t dx = 4 * i, dy = 3 * i, hw = kW / 2, hh = kH / 2;
      const TRect topLeft{0, 0, hw, hh}, topRight{hw, 0, kW, hh};
      const TRect bottomLeft{0, hh, hw, kH}, bottomRight{hw, hh, kW, kH};
      if (show) {
        out.push_back(FromOld(kWhole, 0, 0));
        out.push_back(FromNew(topLeft, dx - hw, dy - hh));
        out.push_back(FromNew(topRight, kW - dx, dy - hh));
        out.push_back(FromNew(bottomLeft, dx - hw, kH - dy));
        out.push_back(FromNew(bottomRight, kW - dx, kH - dy));
      } else {
        out.push_back(FromNew(kWhole, 0, 0));
        out.push_back(FromOld(topLeft, -dx, -dy));
        out.push_back(FromOld(topRight, hw + dx, -dy));
        out.push_back(FromOld(bottomLeft, -dx, hh + dy));
        out.push_back(FromOld(bottomRight, hw + dx, hh + dy));
      }
      break;
    }
    default:
      break;
  }
  return out;
}

TRect ZoomSourceRect(bool show, int32_t i, TPoint centre) {
  const int64_t cx = centre.X, cy = int64_t{centre.Y} - 8;
  if (show) {
    const int64_t x = (2 * cx * (40 - i) + int64_t{kW / 2} * i) / (80 - i);
    const int64_t y = (2 * cy * (40 - i) + int64_t{kH / 2} * i) / (80 - i);
    const int32_t left = static_cast<int32_t>(std::clamp<int64_t>(x - 4 * i, 0, kW - 8 * i));
    const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(y - 3 * i, 0, kH - 6 * i));
    return RectOfSize(left, top, 8 * i, 6 * i);
  }
  const int64_t x = (2 * cx * i + int64_t{kW / 2} * (40 - i)) / (40 + i);
  const int64_t y = (2 * cy * i + int64_t{kH / 2} * (40 - i)) / (40 + i);
  const int32_t left = static_cast<int32_t>(std::clamp<int64_t>(x - kW / 2 + 4 * i, 0, 8 * i));
  const int32_t top = static_cast<int32_t>(std::clamp<int64_t>(y - kH / 2 + 3 * i, 0, 6 * i));
  return RectOfSize(left, top, kW - 8 * i, kH - 6 * i);
}

uint16_t CrossFadePixel(uint16_t o, uint16_t n, int32_t step) {
  // 256 - trunc(step x 6.4), in integers: step x 32 / 5 truncates exactly as the product.
  const uint32_t w = 256 - static_cast<uint32_t>(step) * 32 / 5;
  auto blend = [w](uint32_t a, uint32_t b) { return (w * a + (257 - w) * b) / 256; };
  const uint32_t r = blend(o >> 11, n >> 11);
  const uint32_t g = blend((o >> 5) & 0x3F, (n >> 5) & 0x3F);
  const uint32_t b = blend(o & 0x1F, n & 0x1F);
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

void CrossFadeBoards(TVellumBoard& screen, const TVellumBoard& oldBoard,
                     const TVellumBoard& newBoard, int32_t step) {
  const int32_t w = std::min({screen.GetWidth(), oldBoard.GetWidth(), newBoard.GetWidth()});
  const int32_t h = std::min({screen.GetHeight(), oldBoard.GetHeight(), newBoard.GetHeight()});
  for (int32_t y = 0; y < h; ++y) {
    const uint16_t* o = oldBoard.ScanLine(y);
    const uint16_t* n = newBoard.ScanLine(y);
    uint16_t* s = screen.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) s[x] = CrossFadePixel(o[x], n[x], step);
  }
}

void MosaicBoard(TVellumBoard& screen, const TVellumBoard& board, int32_t size, int32_t offset) {
  if (board.GetWidth() <= 0 || board.GetHeight() <= 0) return;
  const int64_t n = std::max(size, 1);
  auto sample = [&](int64_t v, int32_t limit) {
    return static_cast<int32_t>(std::clamp<int64_t>(n * ((v + offset) / n) - n / 2, 0, limit - 1));
  };
  for (int32_t y = 0; y < screen.GetHeight(); ++y) {
    const uint16_t* from = board.ScanLine(sample(y, board.GetHeight()));
    uint16_t* to = screen.ScanLine(y);
    for (int32_t x = 0; x < screen.GetWidth(); ++x) to[x] = from[sample(x, board.GetWidth())];
  }
}

int32_t RasterShift(int32_t row, int32_t amplitude) {
  const int64_t phase = ((8 * int64_t{row} + 16 * int64_t{amplitude}) % 256 + 256) % 256;
  const double e = std::trunc(std::sin(static_cast<double>(phase) * std::numbers::pi / 128) * 2 *
                              static_cast<double>(amplitude));
  return static_cast<int32_t>(std::clamp(e, -static_cast<double>(kW), static_cast<double>(kW)));
}

void RasterBoard(TVellumBoard& screen, const TVellumBoard& board, int32_t amplitude) {
  const int32_t w = std::min(screen.GetWidth(), board.GetWidth());
  const int32_t h = std::min(screen.GetHeight(), board.GetHeight());
  screen.Clear();
  for (int32_t y = 0; y < h; ++y) {
    const int32_t e = RasterShift(y, amplitude);
    // Board pixels from column max(e, 0) land at column max(-e, 0).
    const int32_t from = std::max(e, 0), to = std::max(-e, 0);
    const int32_t count = std::max(w - from - to, 0);
    std::copy_n(board.ScanLine(y) + from, count, screen.ScanLine(y) + to);
  }
}

}  // namespace tessel
