#include "media/board.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/trig_tables.h"
#include "platform/rounding.h"

namespace tessel {

namespace {

constexpr int32_t kNeutral = 100;
constexpr int32_t kBrightMax = 200;
constexpr int32_t kOpaque = 255;
// Blend weights of source and destination add up to this; the sum is shifted down by 8.
constexpr uint32_t kBlendTotal = 257;
constexpr double kFixedOne = 65536.0;
// Far beyond any board, yet small enough that sums of a few such values cannot overflow.
constexpr double kCoordinateLimit = 1099511627776.0;  // 2^40

// Products of two 32-bit spans, which rectangles from game data can make, need more than
// 64 bits.
using Wide = __int128;

// Truncation toward zero of a coordinate, saturating instead of overflowing.
int64_t TruncCoordinate(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

int32_t ToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The smallest i with start + i x step >= bound, for step > 0: estimated in floating point
// and rounded up, then settled exactly (the estimate is off by one at most, so the loops
// seldom run).
inline int64_t FirstAtLeast(int64_t start, int64_t step, int64_t bound, double inverse) {
  const double estimate = static_cast<double>(bound - start) * inverse;
  int64_t i = static_cast<int64_t>(estimate);
  i += static_cast<double>(i) < estimate ? 1 : 0;
  while (start + i * step < bound) ++i;
  while (start + (i - 1) * step >= bound) --i;
  return i;
}

// Narrows [first, last) to the steps i where lo <= start + i x step < hi. `inverse` is
// 1 / |step|.
inline void NarrowSteps(int64_t start, int64_t step, double inverse, int64_t lo, int64_t hi,
                        int64_t& first, int64_t& last) {
  int64_t a, b;
  if (step > 0) {
    a = FirstAtLeast(start, step, lo, inverse);
    b = FirstAtLeast(start, step, hi, inverse);
  } else if (step < 0) {
    // Decreasing: count on the negated values, where "below hi" becomes "at least 1 - hi".
    a = FirstAtLeast(-start, -step, 1 - hi, inverse);
    b = FirstAtLeast(-start, -step, 1 - lo, inverse);
  } else {
    if (start < lo || start >= hi) last = first;
    return;
  }
  first = std::max(first, a);
  last = std::min(last, b);
}

// floor(k x num / den) for k = k0, k0 + 1, ... (k0 and num at least 0, den above 0): one
// wide division to start, then only additions, exact for any 32-bit spans.
class TScaleSteps {
 public:
  TScaleSteps(int64_t k0, int64_t num, int64_t den)
      : den_(den), stepQuotient_(num / den), stepRemainder_(num % den) {
    const Wide product = static_cast<Wide>(k0) * num;
    quotient_ = static_cast<int64_t>(product / den);
    remainder_ = static_cast<int64_t>(product % den);
  }
  int64_t Value() const { return quotient_; }
  void Next() {
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    if (remainder_ >= den_) {
      remainder_ -= den_;
      ++quotient_;
    }
  }

 private:
  int64_t den_, stepQuotient_, stepRemainder_;
  int64_t quotient_, remainder_;
};

// The scaled clip of one axis: position p with length n on the clipped side, q and m on
// the other side, scaled along so the ratio holds. Empty spans are left alone: nothing is
// drawn for them, and dividing by their length would fail.
void ScaledClip(int64_t& p, int64_t& q, int64_t& n, int64_t& m, int64_t limit) {
  if (n <= 0) return;
  if (p < 0) {
    const int64_t old = n;
    n += p;
    if (n > 0) {
      m = static_cast<int64_t>(static_cast<Wide>(m) * n / old);
      q -= static_cast<int64_t>(static_cast<Wide>(p) * m / n);
      p = 0;
    }
  }
  if (n > 0 && p + n > limit) {
    const int64_t old = n;
    n = limit - p;
    m = static_cast<int64_t>(static_cast<Wide>(m) * n / old);
    if (m == 0) m = 1;
  }
}

// One axis of a stretched draw: destination span [dest, dest + destLength) on a board side
// of `boardLength`, from source span [source, source + sourceLength) of a sheet side of
// `sheetLength`. Fills `run` with the source index of each destination position that lies
// on the board and whose source lies on the sheet, and returns the first such position.
int64_t SourceRun(int64_t dest, int64_t destLength, int64_t source, int64_t sourceLength,
                  int64_t boardLength, int64_t sheetLength, std::vector<int32_t>& run) {
  run.clear();
  const int64_t first = std::max<int64_t>(dest, 0);
  const int64_t last = std::min<int64_t>(dest + destLength, boardLength);
  int64_t start = first;
  if (first >= last) return start;
  TScaleSteps offset(first - dest, sourceLength, destLength);
  for (int64_t at = first; at < last; ++at, offset.Next()) {
    const int64_t index = source + offset.Value();
    if (index < 0) {
      start = at + 1;
      continue;
    }
    if (index >= sheetLength) break;
    run.push_back(static_cast<int32_t>(index));
  }
  return start;
}

// How a row of source indices is put on the board: the four variants, one of which each
// draw picks before its loops. `fetch(i)` gives the index of the row's pixel i; it is
// called once per pixel, in order, so it may step through the source as it goes.
enum class PutMode { Opaque, OpaqueSkip, Blend, BlendSkip };

// Eight pixels of 16 bits (the compiler's vector extension).
using U16x8 = uint16_t __attribute__((vector_size(16)));
// Four 32-bit offsets.
using U32x4 = uint32_t __attribute__((vector_size(16)));
// Two doubles, computed lane by lane exactly as two scalars would be.
using F64x2 = double __attribute__((vector_size(16)));

template <PutMode Mode>
struct RowPutter {
  const uint16_t* colors;
  uint32_t a;  // source weight of a blend, 1..255

  template <class Fetch>
  void operator()(uint16_t* dst, int32_t count, Fetch&& fetch) const {
    // A local copy: the board writes below could otherwise alias the member.
    const uint16_t* const colors = this->colors;
    if constexpr (Mode == PutMode::Opaque) {
      for (int32_t i = 0; i < count; ++i) dst[i] = colors[fetch(i)];
    } else if constexpr (Mode == PutMode::OpaqueSkip) {
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t p = fetch(i);
        if (p != 0) dst[i] = colors[p];
      }
    } else {
      // Blends go eight pixels at a time, their colours and indices gathered straight
      // into vectors: written to memory one by one and read back whole, they would wait
      // for every write to land first.
      int32_t i = 0;
      for (; i + 8 <= count; i += 8) {
        uint8_t p[8];
        for (int32_t k = 0; k < 8; ++k) p[k] = fetch(i + k);
        if constexpr (Mode == PutMode::BlendSkip) {
          // Eight see-through pixels (as in the empty half of a split picture): nothing.
          uint64_t any;
          std::memcpy(&any, p, sizeof any);
          if (any == 0) continue;
        }
        const U16x8 color = {colors[p[0]], colors[p[1]], colors[p[2]], colors[p[3]],
                             colors[p[4]], colors[p[5]], colors[p[6]], colors[p[7]]};
        U16x8 board;
        std::memcpy(&board, dst + i, sizeof board);
        U16x8 mixed = Blend(color, board);
        if constexpr (Mode == PutMode::BlendSkip) {
          const U16x8 index = {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
          const U16x8 keep = reinterpret_cast<U16x8>(index == 0);
          mixed = (mixed & ~keep) | (board & keep);
        }
        std::memcpy(dst + i, &mixed, sizeof mixed);
      }
      for (; i < count; ++i) {
        const uint8_t p = fetch(i);
        if (Mode == PutMode::BlendSkip && p == 0) continue;
        const U16x8 mixed = Blend(U16x8{colors[p]}, U16x8{dst[i]});
        dst[i] = mixed[0];
      }
    }
  }

  // Each 5- or 6-bit channel becomes (source x a + board x (257 - a)) shr 8; every sum
  // stays below 2^14, so 16-bit lanes hold it, eight pixels at a time.
  U16x8 Blend(U16x8 c, U16x8 d) const {
    const uint16_t wa = static_cast<uint16_t>(a);
    const uint16_t wd = static_cast<uint16_t>(kBlendTotal - a);
    const U16x8 r = ((c >> 11) * wa + (d >> 11) * wd) >> 8;
    const U16x8 g = (((c >> 5) & 63) * wa + ((d >> 5) & 63) * wd) >> 8;
    const U16x8 b = ((c & 31) * wa + (d & 31) * wd) >> 8;
    return r << 11 | g << 5 | b;
  }
};

// Calls body(put) with the row putter that the sheet's transparency and opacity ask for.
// Opacity from game data can be out of range: below 0 counts as 0.
template <class Body>
void WithPutter(const TVellumSheet& sheet, Body&& body) {
  const uint16_t* colors = sheet.Colors.data();
  if (sheet.Opacity >= kOpaque) {
    if (sheet.Transparent)
      body(RowPutter<PutMode::OpaqueSkip>{colors, 0});
    else
      body(RowPutter<PutMode::Opaque>{colors, 0});
    return;
  }
  const uint32_t a = static_cast<uint32_t>(std::max(sheet.Opacity, 0)) + 1;
  if (sheet.Transparent)
    body(RowPutter<PutMode::BlendSkip>{colors, a});
  else
    body(RowPutter<PutMode::Blend>{colors, a});
}

}  // namespace

void TVellumBoard::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != width_ || height != height_) {
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    width_ = width;
    height_ = height;
  }
  Clear();
}

void TVellumBoard::SetWidth(int32_t width) {
  SetSize(width, height_);
}
void TVellumBoard::SetHeight(int32_t height) {
  SetSize(width_, height);
}

void TVellumBoard::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint16_t{0});
}

void TVellumBoard::SyncBrightness(TVellumSheet& sheet) const {
  if (sheet.Brightness == Brightness) return;
  sheet.Brightness = Brightness;
  sheet.RebuildColors();
}

void TVellumBoard::FillRect(const TRect& rect, uint8_t red, uint8_t green, uint8_t blue) {
  const int32_t b = std::clamp(Brightness, 0, kBrightMax);
  auto adjust = [b](int32_t v) {
    if (b < kNeutral) return v * b / 100;
    if (b > kNeutral) return v + (255 - v) * (b - kNeutral) / 100;
    return v;
  };
  const uint16_t color = static_cast<uint16_t>((adjust(red) >> 3) << 11 |
                                               (adjust(green) >> 2) << 5 | adjust(blue) >> 3);
  const int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  const int32_t right = std::min(rect.Right, width_), bottom = std::min(rect.Bottom, height_);
  if (right <= left || bottom <= top) return;
  for (int32_t y = top; y < bottom; ++y) std::fill(ScanLine(y) + left, ScanLine(y) + right, color);
}

void TVellumBoard::DrawTo(uint16_t* target, int32_t targetStride, int32_t targetWidth,
                          int32_t targetHeight, const TRect& rect) const {
  const int64_t rw = int64_t{rect.Right} - rect.Left, rh = int64_t{rect.Bottom} - rect.Top;
  if (rw <= 0 || rh <= 0 || width_ == 0 || height_ == 0) return;
  const int64_t left = std::max<int64_t>(rect.Left, 0), top = std::max<int64_t>(rect.Top, 0);
  const int64_t right = std::min<int64_t>(rect.Right, targetWidth);
  const int64_t bottom = std::min<int64_t>(rect.Bottom, targetHeight);
  for (int64_t ty = top; ty < bottom; ++ty) {
    const uint16_t* src = ScanLine(static_cast<int32_t>((ty - rect.Top) * height_ / rh));
    uint16_t* dst =
        reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(target) + ty * targetStride);
    for (int64_t tx = left; tx < right; ++tx) dst[tx] = src[(tx - rect.Left) * width_ / rw];
  }
}

void TVellumBoard::CopyFrom(int32_t x, int32_t y, const TRect& sourceRect,
                            const TVellumBoard& source) {
  int32_t sx = sourceRect.Left, sy = sourceRect.Top;
  int32_t w = ToInt32(int64_t{sourceRect.Right} - sourceRect.Left);
  int32_t h = ToInt32(int64_t{sourceRect.Bottom} - sourceRect.Top);
  if (!ClipRectCopy(sx, sy, w, h, x, y, source.width_, source.height_, width_, height_)) return;
  // Within one board, rows are taken in the order that reads each before it is written.
  const bool upward = &source == this && y > sy;
  for (int32_t i = 0; i < h; ++i) {
    const int32_t row = upward ? h - 1 - i : i;
    std::memmove(ScanLine(y + row) + x, source.ScanLine(sy + row) + sx, sizeof(uint16_t) * w);
  }
}

void TVellumBoard::Draw(int32_t x, int32_t y, const TRect& sourceRect, TVellumSheet& sheet,
                        TSourceRows rows) {
  SyncBrightness(sheet);
  // Unscaled, leaving out rows is drawing a shorter rectangle lower down.
  const int32_t visibleTop = std::max(sourceRect.Top, rows.First);
  const int32_t visibleBottom = std::min(sourceRect.Bottom, rows.Last);
  if (visibleBottom <= visibleTop) return;
  y = ToInt32(int64_t{y} + visibleTop - sourceRect.Top);
  int32_t sx = sourceRect.Left, sy = visibleTop;
  int32_t w = ToInt32(int64_t{sourceRect.Right} - sourceRect.Left);
  int32_t h = ToInt32(int64_t{visibleBottom} - visibleTop);
  if (!ClipRectCopy(sx, sy, w, h, x, y, sheet.Width(), sheet.Height(), width_, height_)) return;
  WithPutter(sheet, [&](auto put) {
    for (int32_t row = 0; row < h; ++row) {
      const uint8_t* src = sheet.ScanLine(sy + row) + sx;
      put(ScanLine(y + row) + x, w, [src](int32_t i) { return src[i]; });
    }
  });
}

void TVellumBoard::StretchDraw(const TRect& destRect, TVellumSheet& sheet, const TRect& sourceRect,
                               TSourceRows rows) {
  const int64_t srcWidth = int64_t{sourceRect.Right} - sourceRect.Left;
  const int64_t srcHeight = int64_t{sourceRect.Bottom} - sourceRect.Top;
  const int64_t dstWidth = int64_t{destRect.Right} - destRect.Left;
  const int64_t dstHeight = int64_t{destRect.Bottom} - destRect.Top;
  if (srcWidth == dstWidth && srcHeight == dstHeight) {
    Draw(destRect.Left, destRect.Top, sourceRect, sheet, rows);
    return;
  }
  SyncBrightness(sheet);
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
  // Source column and row of every destination column and row on the board; where the
  // source rectangle leaves the sheet there is nothing to draw, and since the mapping only
  // grows, what remains is one run of columns and one of rows.
  const int64_t dx = SourceRun(destRect.Left, dstWidth, sourceRect.Left, srcWidth, width_,
                               sheet.Width(), columns_);
  const int64_t dy =
      SourceRun(destRect.Top, dstHeight, sourceRect.Top, srcHeight, height_, sheet.Height(), rows_);
  if (columns_.empty() || rows_.empty()) return;
  // The source rows only grow down the board, so the visible ones are one run of them.
  const size_t firstRow =
      static_cast<size_t>(std::lower_bound(rows_.begin(), rows_.end(), rows.First) - rows_.begin());
  const size_t lastRow =
      static_cast<size_t>(std::lower_bound(rows_.begin(), rows_.end(), rows.Last) - rows_.begin());

  const int32_t* columns = columns_.data();
  const int32_t width = static_cast<int32_t>(columns_.size());
  WithPutter(sheet, [&](auto put) {
    for (size_t j = firstRow; j < lastRow; ++j) {
      const uint8_t* src = sheet.ScanLine(rows_[j]);
      put(ScanLine(static_cast<int32_t>(dy + static_cast<int64_t>(j))) + dx, width,
          [src, columns](int32_t i) { return src[columns[i]]; });
    }
  });
}

void TVellumBoard::DrawZoomed(int32_t x, int32_t y, TVellumSheet& sheet, const TRect& sourceRect,
                              int32_t hw, int32_t hh, double zoom, TSourceRows rows) {
  if (zoom == 1.0) {
    Draw(ToInt32(int64_t{x} - hw), ToInt32(int64_t{y} - hh), sourceRect, sheet, rows);
    return;
  }
  const TRect dest{RoundEven(x - hw * zoom), RoundEven(y - hh * zoom), RoundEven(x + hw * zoom),
                   RoundEven(y + hh * zoom)};
  StretchDraw(dest, sheet, sourceRect, rows);
}

void TVellumBoard::DrawRotated(int32_t x, int32_t y, TVellumSheet& sheet, const TRect& sourceRect,
                               int32_t ox, int32_t oy, int32_t angle, double zoom,
                               TSourceRows rows) {
  if (!(zoom > 0)) return;
  SyncBrightness(sheet);
  const double s = TableSin(angle), c = TableCos(angle);
  const double w = static_cast<double>(int64_t{sourceRect.Right} - sourceRect.Left);
  const double h = static_cast<double>(int64_t{sourceRect.Bottom} - sourceRect.Top);

  const int64_t x0 = TruncCoordinate(x - zoom * (ox * c - oy * s));
  const int64_t y0 = TruncCoordinate(y - zoom * (ox * s + oy * c));
  const int64_t x1 = TruncCoordinate(x0 + w * c * zoom), y1 = TruncCoordinate(y0 + w * s * zoom);
  const int64_t x2 = TruncCoordinate(x0 - h * s * zoom), y2 = TruncCoordinate(y0 + h * c * zoom);
  const int64_t x3 = TruncCoordinate(x2 + w * c * zoom), y3 = TruncCoordinate(y2 + w * s * zoom);
  const int64_t left = std::max<int64_t>(0, std::min({x0, x1, x2, x3}));
  const int64_t right = std::min<int64_t>(width_, std::max({x0, x1, x2, x3}));
  const int64_t top = std::max<int64_t>(0, std::min({y0, y1, y2, y3}));
  const int64_t bottom = std::min<int64_t>(height_, std::max({y0, y1, y2, y3}));
  if (right <= left || bottom <= top) return;

  // Pixels are taken only from the source rectangle, and only where it lies on the sheet.
  const int64_t uLo = std::max<int64_t>(sourceRect.Left, 0) * 65536;
  const int64_t uHi = std::min<int64_t>(sourceRect.Right, sheet.Width()) * 65536;
  const int64_t vLo = std::max<int64_t>({sourceRect.Top, rows.First, 0}) * 65536;
  const int64_t vHi = std::min<int64_t>({sourceRect.Bottom, rows.Last, sheet.Height()}) * 65536;
  if (uHi <= uLo || vHi <= vLo) return;

  const int64_t du = TruncCoordinate(kFixedOne * c / zoom);
  const int64_t dv = TruncCoordinate(-kFixedOne * s / zoom);
  const double inverseU = du != 0 ? 1.0 / std::abs(static_cast<double>(du)) : 0;
  const double inverseV = dv != 0 ? 1.0 / std::abs(static_cast<double>(dv)) : 0;
  // Each row's start position in the source, u and v side by side: one packed division a
  // row gives the same values as two scalar ones. All rows are set up before any is drawn,
  // so the set-ups overlap instead of each waiting for the row drawn before it.
  const F64x2 fromColumn = {static_cast<double>(left - x) * c, -static_cast<double>(left - x) * s};
  const F64x2 perRow = {s, c};
  const F64x2 zooms = {zoom, zoom};
  const F64x2 corner = {static_cast<double>(sourceRect.Left), static_cast<double>(sourceRect.Top)};
  const F64x2 anchor = {static_cast<double>(ox), static_cast<double>(oy)};
  const F64x2 fixedOne = {kFixedOne, kFixedOne};
  runs_.clear();
  for (int64_t row = top; row < bottom; ++row) {
    const double fy = static_cast<double>(row - y);
    const F64x2 start =
        fixedOne * ((fromColumn + F64x2{fy, fy} * perRow) / zooms + corner + anchor);
    const int64_t u0 = TruncCoordinate(start[0]);
    const int64_t v0 = TruncCoordinate(start[1]);
    // The columns whose source lies inside form one run: find it instead of testing
    // every pixel of the box.
    int64_t first = 0, last = right - left;
    NarrowSteps(u0, du, inverseU, uLo, uHi, first, last);
    NarrowSteps(v0, dv, inverseV, vLo, vHi, first, last);
    if (first >= last) continue;
    // Inside the run every position lies on the sheet, below 2^29 in 16.16, and so do
    // the steps between two of them: 32 bits suffice.
    runs_.push_back({static_cast<int32_t>(row), static_cast<int32_t>(left + first),
                     static_cast<int32_t>(last - first), static_cast<uint32_t>(u0 + first * du),
                     static_cast<uint32_t>(v0 + first * dv)});
  }

  const uint8_t* pixels = sheet.Pixels();
  const uint32_t sheetWidth = static_cast<uint32_t>(sheet.Width());
  const uint32_t stepU = static_cast<uint32_t>(du), stepV = static_cast<uint32_t>(dv);
  // Room for a last group of four past the widest run.
  offsets_.resize(static_cast<size_t>(right - left) + 4);
  uint32_t* const offsets = offsets_.data();
  WithPutter(sheet, [&](auto put) {
    for (const TRotatedRun& run : runs_) {
      // The sheet offsets of the run first, four at a time; then the row is put as a
      // stretched one is.
      U32x4 uk = U32x4{0, 1, 2, 3} * stepU + run.U;
      U32x4 vk = U32x4{0, 1, 2, 3} * stepV + run.V;
      for (int32_t k = 0; k < run.Count; k += 4) {
        const U32x4 offset = (vk >> 16) * sheetWidth + (uk >> 16);
        std::memcpy(offsets + k, &offset, sizeof offset);
        uk += 4 * stepU;
        vk += 4 * stepV;
      }
      put(ScanLine(run.Row) + run.First, run.Count,
          [pixels, offsets](int32_t i) { return pixels[offsets[i]]; });
    }
  });
}

void TVellumBoard::DrawWave(int32_t x, int32_t y, TVellumSheet& sheet, const TRect& sourceRect,
                            int32_t hw, int32_t hh, int32_t amplitude, int32_t period,
                            int32_t phase, double zoom, TSourceRows rows) {
  SyncBrightness(sheet);
  const int64_t halfW = TruncCoordinate(hw * zoom), halfH = TruncCoordinate(hh * zoom);
  const int64_t left = x - halfW, top = y - halfH, right = x + halfW, bottom = y + halfH;
  const int64_t srcWidth = int64_t{sourceRect.Right} - sourceRect.Left;
  const int64_t srcHeight = int64_t{sourceRect.Bottom} - sourceRect.Top;
  int64_t dx = left, dy = top;
  int64_t sw = srcWidth, sh = srcHeight;
  int64_t dw = TruncCoordinate(static_cast<double>(sw) * zoom);
  int64_t dh = TruncCoordinate(static_cast<double>(sh) * zoom);
  if (sh <= 0 || dh <= 0 || right <= left || bottom <= top || period <= 0) return;
  if (sw <= 0 || dw <= 0 || sheet.Width() == 0 || sheet.Height() == 0) return;
  int64_t sy = sourceRect.Top;
  ScaledClip(sy, dy, sh, dh, sheet.Height());
  ScaledClip(dy, sy, dh, sh, height_);
  if (sh <= 0 || dh <= 0) return;

  // Only columns and rows of the sheet are drawn: where the rectangle leaves it, nothing.
  const int64_t colMin = std::max<int64_t>(0, -int64_t{sourceRect.Left});
  const int64_t colMax = std::min<int64_t>(sw - 1, sheet.Width() - 1 - int64_t{sourceRect.Left});
  if (colMax < colMin) return;
  const int64_t span = right - left;
  // The destination columns i whose source column srcWidth x i / span lies in colMin ..
  // colMax. Columns past the rectangle's last (from rounding) show its last column, when
  // that is on the sheet.
  auto ceilDiv = [](Wide a, Wide b) { return static_cast<int64_t>((a + b - 1) / b); };
  const int64_t onSheetFirst = ceilDiv(static_cast<Wide>(colMin) * span, srcWidth);
  const int64_t onSheetLast =
      colMax == sw - 1 ? INT64_MAX : ceilDiv(static_cast<Wide>(colMax + 1) * span, srcWidth);
  const double reach = amplitude * zoom;

  // Each row's shift first: it tells which destination columns any row can show.
  shifts_.resize(static_cast<size_t>(dh));
  int64_t lowest = INT64_MAX, highest = INT64_MIN;
  for (int64_t j = 0; j < dh; ++j) {
    const int64_t wave = (phase + (j * 256 * sh / dh) / period) % 256;
    shifts_[j] = TruncCoordinate(TableSin(static_cast<int32_t>(wave)) * reach);
    lowest = std::min(lowest, shifts_[j]);
    highest = std::max(highest, shifts_[j]);
  }
  const int64_t anyFirst = std::max<int64_t>({0, -dx - highest, onSheetFirst});
  const int64_t anyLast = std::min<int64_t>({dw, width_ - dx - lowest, onSheetLast});
  if (anyFirst >= anyLast) return;
  // One column table for all rows, unless the shifts spread so far that a table per row is
  // the smaller one.
  const bool shared = anyLast - anyFirst <= 4 * int64_t{width_} + 64;
  auto fillColumns = [&](int64_t first, int64_t last) {
    columns_.resize(static_cast<size_t>(last - first));
    TScaleSteps col(first, srcWidth, span);
    for (int64_t i = first; i < last; ++i, col.Next())
      columns_[i - first] =
          static_cast<int32_t>(sourceRect.Left + std::clamp(col.Value(), colMin, colMax));
  };
  if (shared) fillColumns(anyFirst, anyLast);

  WithPutter(sheet, [&](auto put) {
    TScaleSteps scaledRow(dy - top, srcHeight, bottom - top);
    for (int64_t j = 0; j < dh; ++j, scaledRow.Next()) {
      const int64_t scaled = scaledRow.Value();
      const int64_t rel = std::min(sh - 1, scaled - (sy - sourceRect.Top));
      const int64_t row = sy + rel;
      if (row < 0 || row >= sheet.Height() || row < sourceRect.Top) continue;
      if (row < rows.First || row >= rows.Last) continue;
      const int32_t srcRow = static_cast<int32_t>(row);
      const int64_t shift = shifts_[j];
      const int64_t first = std::max<int64_t>({0, -dx - shift, onSheetFirst});
      const int64_t last = std::min<int64_t>({dw, width_ - dx - shift, onSheetLast});
      if (first >= last) continue;
      if (!shared) fillColumns(first, last);
      const int32_t* columns = columns_.data() + (shared ? first - anyFirst : 0);
      const uint8_t* src = sheet.ScanLine(srcRow);
      put(ScanLine(static_cast<int32_t>(dy + j)) + (dx + shift + first),
          static_cast<int32_t>(last - first),
          [src, columns](int32_t i) { return src[columns[i]]; });
    }
  });
}

TBitmap TVellumBoard::ToBitmap() const {
  TBitmap picture;
  picture.SetSize(width_, height_, TPixelFormat::Bits24);
  for (int32_t y = 0; y < height_; ++y) {
    const uint16_t* src = ScanLine(y);
    uint8_t* dst = picture.ScanLine(y);
    for (int32_t x = 0; x < width_; ++x, dst += 3) {
      const uint32_t r = src[x] >> 11, g = (src[x] >> 5) & 63, b = src[x] & 31;
      dst[0] = static_cast<uint8_t>(b << 3 | b >> 2);
      dst[1] = static_cast<uint8_t>(g << 2 | g >> 4);
      dst[2] = static_cast<uint8_t>(r << 3 | r >> 2);
    }
  }
  return picture;
}

}  // namespace tessel
