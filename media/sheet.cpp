/*
 * Keeps pictures as palette indices and applies tone, flash and brightness to the 256 palette
 * entries, not to the pixels. Loading goes from a file or built-in resource into a temporary
 * bitmap, then copies pixels and palette into the sheet. RebuildColors computes the 16-bit Colors
 * table from Palette and both colour controls; a change to these shows in Colors only after it has
 * run. Rectangle operations clip before they form row pointers, and index 0 stands for an empty
 * pixel.
 */
#include "media/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/image/png.h"
#include "media/image/xyz.h"
#include "platform/rounding.h"
#include "resources/builtin.h"

namespace tessel {

namespace {

constexpr int32_t kNeutral = 100;
constexpr int32_t kToneMax = 200;
// Flash strength at which the flash colour fully replaces the palette colour.
constexpr int32_t kFlashFull = 32;
// Channel limits of the 16-bit colours: 5 bits for red and blue, 6 for green.
constexpr int32_t kMax5 = 31;
constexpr int32_t kMax6 = 63;

// Clipping of one axis of a rectangle copy: the source side first, then the destination.
void ClipAxis(int32_t& s, int32_t& n, int32_t& d, int32_t sourceLimit, int32_t destLimit) {
  // Worked in 64 bits so the sums cannot overflow. For s = -3, n = 10, d = 5, a source limit of
  // 100 and a destination limit of 12, the source side gives s = 0, n = 7, d = 8, and the
  // destination side cuts n to 4.
  int64_t sp = s, len = n, dp = d;
  if (sp < 0) {
    len += sp;
    dp -= sp;
    sp = 0;
  }
  if (sp + len > sourceLimit) len = sourceLimit - sp;
  // Cutting the front moves the source start by the same amount, so the source end stays put and
  // the limit checked above still holds.
  if (dp < 0) {
    len += dp;
    sp -= dp;
    dp = 0;
  }
  if (dp + len > destLimit) len = destLimit - dp;
  // Positions only matter when something is left, and then they lie inside both limits.
  s = static_cast<int32_t>(std::clamp<int64_t>(sp, INT32_MIN, INT32_MAX));
  d = static_cast<int32_t>(std::clamp<int64_t>(dp, INT32_MIN, INT32_MAX));
  n = static_cast<int32_t>(std::clamp<int64_t>(len, INT32_MIN, INT32_MAX));
}

// Clips a rectangle against the sheet (x, y, width, height); false when nothing is left.
bool ClipToSheet(const TRect& rect, int32_t width, int32_t height, int32_t& x, int32_t& y,
                 int32_t& w, int32_t& h) {
  // Right and bottom are exclusive: a rectangle from -5 to 10 on a sheet 8 wide gives x = 0, w =
  // 8. The outputs are set only when something is left.
  const int64_t left = std::max<int64_t>(rect.Left, 0);
  const int64_t top = std::max<int64_t>(rect.Top, 0);
  const int64_t right = std::min<int64_t>(rect.Right, width);
  const int64_t bottom = std::min<int64_t>(rect.Bottom, height);
  if (right <= left || bottom <= top) return false;
  x = static_cast<int32_t>(left);
  y = static_cast<int32_t>(top);
  w = static_cast<int32_t>(right - left);
  h = static_cast<int32_t>(bottom - top);
  return true;
}

int32_t ClampTone(int64_t own, int64_t screen) {
  // Neutral plus neutral stays neutral; 150 with 80 gives 130. The 64-bit sum cannot overflow
  // before it is clamped.
  return static_cast<int32_t>(std::clamp<int64_t>(own + screen - kNeutral, 0, kToneMax));
}

// Channel tone: above 100 towards the maximum, below 100 towards 0.
int32_t ApplyChannelTone(int32_t x, int32_t tone, int32_t max) {
  // With tone 150, x = 10 and max = 31 this is 10 + 21 * 50 / 100 = 20. Tones within 0..200 keep x
  // between 0 and max.
  if (tone > kNeutral) return x + (max - x) * (tone - kNeutral) / 100;
  if (tone < kNeutral) return x * tone / 100;
  return x;
}

}  // namespace

bool ClipRectCopy(int32_t& sx, int32_t& sy, int32_t& w, int32_t& h, int32_t& dx, int32_t& dy,
                  int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  ClipAxis(sx, w, dx, sw, dw);
  ClipAxis(sy, h, dy, sh, dh);
  // An axis with nothing left can come back with a zero or negative length, so callers must use
  // the values only after true.
  return w > 0 && h > 0;
}

void TVellumColorControl::Reset(bool rebuild) {
  SetAll(100, 100, 100, 100, 0, 0, 0, 0, rebuild);
}

void TVellumColorControl::SetTone(int32_t red, int32_t green, int32_t blue, int32_t gray,
                                  bool rebuild) {
  // The current flash values are passed on, so only the tone changes; SetFlash does the reverse.
  SetAll(red, green, blue, gray, FlashRed, FlashGreen, FlashBlue, FlashStrength, rebuild);
}

void TVellumColorControl::SetFlash(int32_t red, int32_t green, int32_t blue, int32_t strength,
                                   bool rebuild) {
  SetAll(Red, Green, Blue, Gray, red, green, blue, strength, rebuild);
}

void TVellumColorControl::SetAll(int32_t red, int32_t green, int32_t blue, int32_t gray,
                                 int32_t flashRed, int32_t flashGreen, int32_t flashBlue,
                                 int32_t strength, bool rebuild) {
  // Unchanged values return early even with rebuild set. After a change made without rebuild,
  // repeating it does not refresh Colors; RebuildColors must be called directly.
  if (red == Red && green == Green && blue == Blue && gray == Gray && flashRed == FlashRed &&
      flashGreen == FlashGreen && flashBlue == FlashBlue && strength == FlashStrength)
    return;
  Red = red;
  Green = green;
  Blue = blue;
  Gray = gray;
  FlashRed = flashRed;
  FlashGreen = flashGreen;
  FlashBlue = flashBlue;
  FlashStrength = strength;
  // Runs after every field is stored, because the rebuild reads them back from the control.
  if (rebuild) Sheet->RebuildColors();
}

TVellumSheet::TVellumSheet() : Control(*this), ScreenControl(*this) {}

void TVellumSheet::SetSize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > kMaxImageSide || height > kMaxImageSide) throw EInvalidGraphic(SInvalidBitmapImage);
  // An unchanged size keeps the pixels; any other size discards them and starts with index 0
  // everywhere.
  if (width == width_ && height == height_) return;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // Stored after the buffer is allocated, so a failed allocation leaves the old size in place.
  width_ = width;
  height_ = height;
}

void TVellumSheet::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  Palette.fill(TPaletteEntry{});
  // Written directly, without flash or brightness, so the table stays 0 until the next rebuild.
  // The sheet keeps its size.
  Colors.fill(0);
}

void TVellumSheet::FreePixels() {
  pixels_.clear();
  // clear alone would keep the capacity; this asks for the memory back.
  pixels_.shrink_to_fit();
  width_ = 0;
  height_ = 0;
}

void TVellumSheet::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
  if (index < 0 || index > 255) return;
  // Colors keeps the old colour until RebuildColors runs, so many entries can be set for one
  // rebuild.
  Palette[index] = TPaletteEntry{red, green, blue};
}

void TVellumSheet::RebuildColors() {
  // The sheet's own control and the screen control are merged into one tone per channel. Each
  // entry then passes through gray, channel tone, flash and brightness in that order, each step
  // working on the result of the one before.
  const int32_t toneRed = ClampTone(Control.Red, ScreenControl.Red);
  const int32_t toneGreen = ClampTone(Control.Green, ScreenControl.Green);
  const int32_t toneBlue = ClampTone(Control.Blue, ScreenControl.Blue);
  const int32_t gray = ClampTone(Control.Gray, ScreenControl.Gray);
  // Flash values outside their ranges would push channels out of their bit fields.
  struct Flash {
    int32_t red, green, blue, strength;
  };
  const auto flashOf = [](const TVellumColorControl& c) {
    // Green is also given in 0..31 and doubled when mixed. Strength needs no lower clamp because
    // values of 0 or less are skipped.
    return Flash{std::clamp(c.FlashRed, 0, kMax5), std::clamp(c.FlashGreen, 0, kMax5),
                 std::clamp(c.FlashBlue, 0, kMax5), std::min(c.FlashStrength, kFlashFull)};
  };
  const Flash flashes[2] = {flashOf(Control), flashOf(ScreenControl)};
  const int32_t bright = std::clamp(Brightness, 0, kToneMax);

  for (int i = 0; i < 256; ++i) {
    // Reduced to the final bit widths first, so later steps use 0..31 for red and blue and 0..63
    // for green.
    int32_t r = Palette[i].Red >> 3;
    int32_t g = Palette[i].Green >> 2;
    int32_t b = Palette[i].Blue >> 3;

    // Green already has twice the scale of the others, so its weight of 3 counts like 6. White
    // gives (93 + 189 + 31) / 10 = 31, so luma is on the 5-bit scale and green uses twice its
    // value.
    const int32_t luma = (3 * r + 3 * g + b) / 10;
    if (gray < kNeutral) {
      r = ((kNeutral - gray) * luma + r * gray) / 100;
      g = ((kNeutral - gray) * 2 * luma + g * gray) / 100;
      b = ((kNeutral - gray) * luma + b * gray) / 100;
    } else if (gray > kNeutral) {
      const int32_t more = gray - kNeutral;
      const int32_t keep = kToneMax - gray;
      // Moves the channel away from luma, which can leave the range, hence the clamp. For r = 20,
      // luma = 10 and gray = 150: (20 * 50 + 50 * 40) / 100 = 30; at gray 200 it would be 40 and
      // is cut to 31.
      r = std::clamp((r * keep + more * (3 * r - 2 * luma)) / 100, 0, kMax5);
      g = std::clamp((g * keep + more * (3 * g - 4 * luma)) / 100, 0, kMax6);
      b = std::clamp((b * keep + more * (3 * b - 2 * luma)) / 100, 0, kMax5);
    }
    r = ApplyChannelTone(r, toneRed, kMax5);
    g = ApplyChannelTone(g, toneGreen, kMax6);
    b = ApplyChannelTone(b, toneBlue, kMax5);

    for (const Flash& f : flashes) {
      if (f.strength <= 0) continue;
      const int32_t rest = kFlashFull - f.strength;
      // The sheet's flash is mixed first and the screen flash over it. Red 31 at strength 16 on r
      // = 10 gives (496 + 160) / 32 = 20.
      r = (f.red * f.strength + rest * r) / kFlashFull;
      g = (2 * f.green * f.strength + rest * g) / kFlashFull;
      b = (f.blue * f.strength + rest * b) / kFlashFull;
    }

    // Applied last so it also covers the flash: brightness 0 gives black even at full flash
    // strength.
    r = ApplyChannelTone(r, bright, kMax5);
    g = ApplyChannelTone(g, bright, kMax6);
    b = ApplyChannelTone(b, bright, kMax5);
    // The channels must be within their limits here, or one would spill into its neighbour. 31,
    // 63, 31 packs to 0xFFFF.
    Colors[i] = static_cast<uint16_t>(r << 11 | g << 5 | b);
  }
}

namespace {

// Saturation and value run from 0 to 255, hue from 0 to below 360.
struct Hsv {
  double h;  // degrees
  int32_t s;
  int32_t v;
};

Hsv RgbToHsv(int32_t r, int32_t g, int32_t b) {
  const int32_t v = std::max({r, g, b});
  const int32_t delta = v - std::min({r, g, b});
  // For 200, 100, 50: v = 200, delta = 150, s = 191, and the hue is 50 / 150 * 60 = 20 degrees.
  const int32_t s = v == 0 ? 0 : delta * 255 / v;
  double h = 0;
  // With v at most 255, s is 0 only when delta is 0, so this test also prevents a division by
  // zero.
  if (s != 0) {
    if (r == v)
      h = static_cast<double>(g - b) / delta * 60;
    else if (g == v)
      h = (static_cast<double>(b - r) / delta + 2) * 60;
    else
      h = (static_cast<double>(r - g) / delta + 4) * 60;
    // Happens when red is largest and blue exceeds green.
    if (h < 0) h += 360;
  }
  return Hsv{h, s, v};
}

uint8_t ToByte(double value) {
  return static_cast<uint8_t>(std::clamp(RoundEven(value), 0, 255));
}

TPaletteEntry HsvToRgb(int32_t h, int32_t s, int32_t v) {
  if (s <= 0) return TPaletteEntry{ToByte(v), ToByte(v), ToByte(v)};
  // k is the spread between largest and smallest channel, m the smallest. Hue 20, s = 191, v = 200
  // gives k = 149.8, m = 50.2 and f = 50, so sector 0 returns 200, 100, 50.
  const double k = static_cast<double>(v) * s / 255;
  const double m = v - k;
  const double sixth = h / 60.0;
  // Needs a hue of 0..359; others fall to the default case and come out as plain gray, so ShiftHue
  // wraps the hue first.
  const int32_t sector = static_cast<int32_t>(sixth);
  const double f = RoundEven((sixth - sector) * k);
  double r = v, g = v, b = v;
  switch (sector) {
    case 0:
      r = v, g = m + f, b = m;
      break;
    case 1:
      r = v - f, g = v, b = m;
      break;
    case 2:
      r = m, g = v, b = m + f;
      break;
    case 3:
      r = m, g = v - f, b = v;
      break;
    case 4:
      r = m + f, g = m, b = v;
      break;
    case 5:
      r = v, g = m, b = v - f;
      break;
    default:
      break;
  }
  return TPaletteEntry{ToByte(r), ToByte(g), ToByte(b)};
}

}  // namespace

void TVellumSheet::ShiftHue(int32_t degrees) {
  if (degrees != 0) {
    // Whole turns change nothing; taking them off first keeps the sum small (and, 360 being
    // even, does not change how a tie rounds).
    const int32_t shift = degrees % 360;
    // Entry 0 is left alone; its index is the one a transparent copy skips.
    for (int i = 1; i < 256; ++i) {
      TPaletteEntry& e = Palette[i];
      const Hsv hsv = RgbToHsv(e.Red, e.Green, e.Blue);
      // The remainder comes after rounding, so 359.7 becomes 360 and then 0. Hue 20 shifted by -50
      // gives -30 and is wrapped to 330 below.
      int32_t h = RoundEven(hsv.h + shift) % 360;
      // A negative shift from game data must not reach the colour sectors below 0.
      if (h < 0) h += 360;
      e = HsvToRgb(h, hsv.s, hsv.v);
    }
  }
  // Runs for a shift of 0 too, so pending palette changes reach Colors either way.
  RebuildColors();
}

void TVellumSheet::LoadFromBitmap(const TBitmap& picture, TPoint origin) {
  if (picture.PixelFormat() != TPixelFormat::Bits8) throw EInvalidGraphic(SInvalidImageFormat);
  if (AutoSize) SetSize(picture.Width(), picture.Height());
  // A negative origin copies no pixels but still takes the palette.
  if (origin.X >= 0 && origin.Y >= 0) {
    // A picture 100 wide read from column 30 into a sheet 80 wide copies 70 columns; the other 10
    // keep their pixels. An origin beyond the picture makes this zero or negative and nothing is
    // copied.
    const int32_t w = std::min<int64_t>(int64_t{picture.Width()} - origin.X, width_);
    const int32_t h = std::min<int64_t>(int64_t{picture.Height()} - origin.Y, height_);
    for (int32_t y = 0; y < h && w > 0; ++y)
      std::memcpy(ScanLine(y), picture.ScanLine(y + origin.Y) + origin.X, w);
  }
  const int count = std::clamp(picture.PaletteCount, 0, 256);
  // A shorter palette replaces only the first entries; the rest keep their values.
  std::copy_n(picture.Palette.begin(), count, Palette.begin());
  RebuildColors();
}

void LoadGraphicStream(TBitmap& picture, TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t magic[4] = {};
  const size_t got = stream.Read(magic, 4);
  // Rewound because the format readers expect to start at the signature.
  stream.SetPosition(start);
  static constexpr uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
  static constexpr uint8_t kXyz[4] = {'X', 'Y', 'Z', '1'};
  if (got == 4 && std::memcmp(magic, kPng, 4) == 0)
    ReadPngImage(picture, stream);
  else if (got == 4 && std::memcmp(magic, kXyz, 4) == 0)
    ReadXyzImage(picture, stream);
  else
    ReadBmpImage(picture, stream);
  // A picture without pixels counts as a failed load, whichever reader produced it.
  if (picture.Empty()) throw EInvalidGraphic(SInvalidBitmapImage);
}

void LoadGraphicFile(TBitmap& picture, const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  LoadGraphicStream(picture, file);
}

void TVellumSheet::LoadFromFileAt(const std::string& fileName, TPoint origin, bool raise) {
  Clear();
  // An empty name is no error: the sheet is left cleared.
  if (fileName.empty()) return;
  try {
    TBitmap picture;
    LoadGraphicFile(picture, fileName);
    LoadFromBitmap(picture, origin);
  } catch (const Exception&) {
    // The load may have stopped after pixels or palette were changed, so they are cleared again.
    // The size is not restored.
    Clear();
    if (raise) throw;
  }
}

namespace {

TMemoryStream BuiltinStream(const std::string& name) {
  const std::span<const uint8_t> bytes = FindBuiltinResource(name);
  // An empty span means the name is unknown, so a resource without bytes is reported the same way.
  if (bytes.empty()) throw EReadError("Resource " + name + " not found");
  return TMemoryStream(bytes.data(), bytes.size());
}

}  // namespace

void TVellumSheet::LoadFromResourceName(const std::string& name, bool raise) {
  Clear();
  try {
    // Looked up inside the try block, so a missing name also follows the raise flag.
    TMemoryStream stream = BuiltinStream(name);
    TBitmap picture;
    LoadGraphicStream(picture, stream);
    LoadFromBitmap(picture, TPoint{});
  } catch (const Exception&) {
    Clear();
    if (raise) throw;
  }
}

void TVellumSheet::LoadFromXyzResource(const std::string& name, bool raise) {
  Clear();
  try {
    TMemoryStream stream = BuiltinStream(name);
    TBitmap picture;
    // Read without format detection or the test for an empty picture, so other formats fail and a
    // picture with a zero side can still supply its palette.
    ReadXyzImage(picture, stream);
    LoadFromBitmap(picture, TPoint{});
  } catch (const Exception&) {
    Clear();
    if (raise) throw;
  }
}

void TVellumSheet::MirrorHorizontal() {
  for (int32_t y = 0; y < height_; ++y) std::reverse(ScanLine(y), ScanLine(y) + width_);
}

bool TVellumSheet::SameRects(const TRect& a, const TRect& b) const {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  // Tested before the bounds, so empty rectangles of equal size match even outside the sheet.
  if (a.Height() <= 0 || a.Width() <= 0) return true;
  // Rectangles outside the sheet cannot be compared; they never match.
  const TRect bounds = GetBounds();
  auto inside = [&](const TRect& r) {
    return r.Left >= 0 && r.Top >= 0 && r.Right <= bounds.Right && r.Bottom <= bounds.Bottom;
  };
  if (!inside(a) || !inside(b)) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(ScanLine(a.Top + y) + a.Left, ScanLine(b.Top + y) + b.Left, a.Width()) != 0)
      return false;
  return true;
}

bool TVellumSheet::IsRectClear(const TRect& rect) const {
  // Only the part inside the sheet is looked at.
  int32_t x, y, w, h;
  // With nothing left inside, the answer is true; IsRectFilled does the same, so a rectangle
  // wholly outside is both clear and filled.
  if (!ClipToSheet(rect, width_, height_, x, y, w, h)) return true;
  for (int32_t row = y; row < y + h; ++row) {
    const uint8_t* p = ScanLine(row) + x;
    if (std::any_of(p, p + w, [](uint8_t v) { return v != 0; })) return false;
  }
  return true;
}

bool TVellumSheet::IsRectFilled(const TRect& rect) const {
  int32_t x, y, w, h;
  if (!ClipToSheet(rect, width_, height_, x, y, w, h)) return true;
  for (int32_t row = y; row < y + h; ++row) {
    const uint8_t* p = ScanLine(row) + x;
    // One index 0 in the row is enough to fail, whatever the other indices are.
    if (std::memchr(p, 0, w) != nullptr) return false;
  }
  return true;
}

void TVellumSheet::FillRect(const TRect& rect, uint8_t index) {
  int32_t x, y, w, h;
  if (!ClipToSheet(rect, width_, height_, x, y, w, h)) return;
  for (int32_t row = y; row < y + h; ++row) std::memset(ScanLine(row) + x, index, w);
}

void TVellumSheet::CopyFrom(int32_t x, int32_t y, const TRect& sourceRect,
                            const TVellumSheet& source) {
  int32_t sx = sourceRect.Left, sy = sourceRect.Top;
  int32_t w = sourceRect.Width(), h = sourceRect.Height();
  // Adjusts x and y along with the source position, so pixels cut from the left or top do not
  // shift the remainder.
  if (!ClipRectCopy(sx, sy, w, h, x, y, source.width_, source.height_, width_, height_)) return;
  // A copy within one sheet goes through a scratch copy so overlapping areas stay right.
  std::vector<uint8_t> scratch;
  const uint8_t* from = nullptr;
  size_t fromStride = static_cast<size_t>(source.width_);
  if (&source == this) {
    scratch.resize(static_cast<size_t>(w) * h);
    for (int32_t row = 0; row < h; ++row)
      std::memcpy(scratch.data() + static_cast<size_t>(row) * w, ScanLine(sy + row) + sx, w);
    from = scratch.data();
    // Scratch rows lie w bytes apart, sheet rows a full sheet width apart; the loop below uses
    // whichever applies.
    fromStride = static_cast<size_t>(w);
  } else {
    from = source.ScanLine(sy) + sx;
  }
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = from + static_cast<size_t>(row) * fromStride;
    uint8_t* dst = ScanLine(y + row) + x;
    // The source's flag decides, not the target's. An opaque copy writes index 0 as well; a
    // transparent one leaves the target pixel there.
    if (!source.Transparent) {
      std::memcpy(dst, src, w);
      continue;
    }
    for (int32_t i = 0; i < w; ++i)
      if (src[i] != 0) dst[i] = src[i];
  }
}

}  // namespace tessel
