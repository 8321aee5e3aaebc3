#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"

namespace tessel {

// Clips a rectangle copy of w x h pixels from source (sx, sy) to destination (dx, dy):
// first against the source bounds sw x sh, then against the destination bounds dw x dh,
// moving the other side's position along. Returns false when nothing is left to copy.
bool ClipRectCopy(int32_t& sx, int32_t& sy, int32_t& w, int32_t& h, int32_t& dx, int32_t& dy,
                  int32_t sw, int32_t sh, int32_t dw, int32_t dh);

class TVellumSheet;

// One tone and one flash feeding a sheet's colours. Values are read directly; change them
// through the setters, which rebuild the sheet's colours only when a value changed and the
// rebuild flag is set.
class TVellumColorControl {
 public:
  explicit TVellumColorControl(TVellumSheet& sheet) : Sheet(&sheet) {}
  TVellumColorControl(const TVellumColorControl&) = delete;
  TVellumColorControl& operator=(const TVellumColorControl&) = delete;

  // Back to tone 100/100/100/100 and no flash.
  void Reset(bool rebuild);
  // Tone percents per channel (0 none .. 100 unchanged .. 200 full) and saturation
  // (0 grey, 100 unchanged, 200 triple distance from the luma).
  void SetTone(int32_t red, int32_t green, int32_t blue, int32_t gray, bool rebuild);
  // Flash colour in 5 bits per channel (0..31) and strength 0 (none) .. 32 (flash only).
  void SetFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, bool rebuild);
  // Both at once, with at most one rebuild.
  void SetAll(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t flashRed,
              int32_t flashGreen, int32_t flashBlue, int32_t strength, bool rebuild);

  TVellumSheet* Sheet;
  int32_t Red = 100;
  int32_t Green = 100;
  int32_t Blue = 100;
  int32_t Gray = 100;
  int32_t FlashRed = 0;
  int32_t FlashGreen = 0;
  int32_t FlashBlue = 0;
  int32_t FlashStrength = 0;
};

// An 8-bit picture with a 256-entry palette and the derived RGB565 colour table `Colors`,
// which already holds both tones, both flashes and the brightness. Pixels are one block,
// row y starting at y x Width. Not copyable or movable (its controls point back at it).
class TVellumSheet {
 public:
  TVellumSheet();
  TVellumSheet(const TVellumSheet&) = delete;
  TVellumSheet& operator=(const TVellumSheet&) = delete;

  // Nothing when the size is unchanged; else width x height zeroed pixels (palette and
  // Colors kept). Negative sides count as 0; sides above kMaxImageSide raise
  // EInvalidGraphic "Invalid Bitmap Image.".
  void SetSize(int32_t width, int32_t height);
  // Zeroes the pixels, the palette and Colors; the size stays.
  void Clear();
  // Drops the pixels; size 0 x 0.
  void FreePixels();
  // Writes one palette entry without rebuilding.
  void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
  // Recomputes all 256 Colors from the palette, both controls and Brightness.
  void RebuildColors();
  // Shifts the hue of palette entries 1..255 by `degrees` (any value, taken modulo 360),
  // then rebuilds. 0 only rebuilds.
  void ShiftHue(int32_t degrees);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TRect GetBounds() const { return TRect{0, 0, width_, height_}; }
  // First pixel of row y (0..Height-1).
  uint8_t* ScanLine(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint8_t* ScanLine(int32_t y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  uint8_t* Pixels() { return pixels_.data(); }
  const uint8_t* Pixels() const { return pixels_.data(); }

  // Copies an 8-bit palette picture from `origin` into the sheet (resized first when
  // AutoSize is set), then the picture's palette entries, then rebuilds. Raises
  // EInvalidGraphic "Inavlid image format" for any other pixel layout.
  void LoadFromBitmap(const TBitmap& picture, TPoint origin);
  // Clears, then loads the picture file (PNG, XYZ or bitmap, chosen by its first bytes)
  // from `origin`. An empty name loads nothing. Failures are raised when `raise` is set,
  // otherwise dropped, leaving the sheet cleared.
  void LoadFromFileAt(const std::string& fileName, TPoint origin, bool raise);
  void LoadFromFile(const std::string& fileName, bool raise) {
    LoadFromFileAt(fileName, TPoint{}, raise);
  }
  // Clears, then loads a picture built into the program (the glyph sheet "EXFONT"), under
  // the same error rule. An unknown name fails with EReadError "Resource NAME not found".
  void LoadFromResourceName(const std::string& name, bool raise);
  // Clears, then loads a built-in XYZ picture (the logo "LOGO1") under the same rule.
  void LoadFromXyzResource(const std::string& name, bool raise);

  // Reverses every row in place.
  void MirrorHorizontal();
  // True when both rectangles have the same size and equal pixels. Not clipped: both must
  // lie inside the sheet.
  bool SameRects(const TRect& a, const TRect& b) const;
  // True when every pixel in the rectangle is index 0 (or it is empty). Not clipped.
  bool IsRectClear(const TRect& rect) const;
  // True when no pixel in the rectangle is index 0 (or it is empty). Not clipped.
  bool IsRectFilled(const TRect& rect) const;
  // Fills the rectangle, clipped to the sheet, with one index.
  void FillRect(const TRect& rect, uint8_t index);
  // Copies the source rectangle of `source` to (x, y), clipped to both sheets; when the
  // source is Transparent its index-0 pixels leave the destination unchanged. The palette
  // is not copied. `source` may be this sheet only when the areas do not overlap.
  void CopyFrom(int32_t x, int32_t y, const TRect& sourceRect, const TVellumSheet& source);

  // red, green, blue per entry; the engine's palette.
  std::array<TPaletteEntry, 256> Palette{};
  // RGB565 colour of each index, effects included (red bits 11-15, green 5-10, blue 0-4).
  std::array<uint16_t, 256> Colors{};
  // Index 0 is not drawn (nor copied by CopyFrom).
  bool Transparent = false;
  // 0..255; 255 or more draws opaquely.
  int32_t Opacity = 255;
  // Loading first resizes the sheet to the picture.
  bool AutoSize = false;
  // The object's own tone and flash.
  TVellumColorControl Control;
  // The screen-wide tone and flash.
  TVellumColorControl ScreenControl;
  // Brightness percent baked into Colors (0 black .. 100 .. 200 white); board draws set it
  // to the board's brightness.
  int32_t Brightness = 100;

 private:
  void LoadPicture(TStream& stream, TPoint origin);

  std::vector<uint8_t> pixels_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// Reads a picture file into `picture`: the PNG reader for 0x89 "PNG", the XYZ reader for
// "XYZ1", else the bitmap reader. Raises EFOpenError when the file cannot be opened, the
// readers' errors, and EInvalidGraphic "Invalid Bitmap Image." when the result is empty.
void LoadGraphicFile(TBitmap& picture, const std::string& fileName);
// The same for a picture held in a stream (from its position).
void LoadGraphicStream(TBitmap& picture, TStream& stream);

}  // namespace tessel
