#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/board.h"
#include "media/sheet.h"
#include "platform/text/font_rasterizer.h"

namespace tessel {

// The game's "system" pictures turned into everything that frames and labels the game:
// window backgrounds and borders, the selection cursor, scroll arrows, text in 20 colours
// with a drop shadow and the extra glyphs "$A" to "$z", battle gauges and cursors, digits,
// the timer, the vehicle shadow and the full-screen frame overlay.
//
// Operations that take a sheet write palette indices of the System picture into it (the
// sheet must carry the System palette) and clip to it. The others draw onto the board
// they are given (the display's screen board), so its brightness and the sheets' tones
// apply.
class TKivSystemGraphic {
 public:
  static constexpr int32_t SystemWidth = 160;
  static constexpr int32_t SystemHeight = 80;
  static constexpr int32_t System2Width = 80;
  static constexpr int32_t System2Height = 96;
  static constexpr int32_t FrameWidth = 320;
  static constexpr int32_t FrameHeight = 240;
  static constexpr int32_t GlyphSize = 12;
  static constexpr int32_t TextColorCount = 20;
  // Length of a full gauge in pixels.
  static constexpr int32_t GaugeLength = 25;

  // Loads the glyph sheet "EXFONT" (failure raises) and draws text with game fonts found
  // beside the program or in the game folder, else the system font.
  TKivSystemGraphic();
  // The same with the given text rasteriser.
  explicit TKivSystemGraphic(std::unique_ptr<TFontRasterizer> fonts);
  TKivSystemGraphic(const TKivSystemGraphic&) = delete;
  TKivSystemGraphic& operator=(const TKivSystemGraphic&) = delete;

  // Loads System from folder "System", System2 and the gauge strip (its row at y 64) from
  // "System2" and, when `frameName` is not empty, the Frame sheet from "Frame"; without a
  // frame name the Frame sheet keeps its picture. Load errors are raised.
  void LoadGraphics(const std::string& systemName, const std::string& system2Name,
                    const std::string& frameName);
  // Set: text in the game face "TsFont"; clear: "TsGlyph".
  void SetFont(bool flag);
  bool FontFlag() const { return fontFlag_; }
  // The palette colour of System pixel (0, 32): the screen's clear colour.
  TPaletteEntry GetBackColor() const;

  // Window background then border into the sheet (border only when both sides are 8 or
  // more).
  void DrawWindow(TVellumSheet& sheet, int32_t x, int32_t y, int32_t width, int32_t height);
  // Window background: stretched from the 32 x 32 cell in background mode 0, else tiled;
  // every index copied, index 0 included.
  void DrawWindowBack(TVellumSheet& sheet, int32_t x, int32_t y, int32_t width, int32_t height);
  // Window border from 8 x 8 pieces; nothing when a side is below 8.
  void DrawWindowFrame(TVellumSheet& sheet, int32_t x, int32_t y, int32_t width, int32_t height);
  // Selection cursor of frame 0 or 1 (any other value counts as 1) filling the rectangle.
  void DrawCursor(TVellumSheet& sheet, const TRect& rect, int32_t frame);
  // Text in colour 0..19 (other values wrap) at 6 pixels per byte, glyphs 12 pixels high
  // drawn 2 rows below y with a shadow one pixel right and down. Byte 1 is a 3-pixel space;
  // "$" and a letter draw a glyph of the glyph sheet, "$$" a single "$". A unit is drawn
  // only while it ends more than 6 pixels before the sheet's right edge (full-width
  // comma and full stop marks may end exactly 6 before); later units are skipped too.
  void DrawText(TVellumSheet& sheet, int32_t x, int32_t y, const std::string& text, int32_t color);

  void DrawUpArrow(TVellumBoard& board, int32_t x, int32_t y);
  void DrawDownArrow(TVellumBoard& board, int32_t x, int32_t y);
  // The 8 x 8 icon at the row and column of the icon area.
  void DrawSmallIcon(TVellumBoard& board, int32_t x, int32_t y, int32_t row, int32_t column);
  // The vehicle shadow at opacity level div 4 (level 0..255; below 0 draws nothing visible).
  void DrawShadow(TVellumBoard& board, int32_t x, int32_t y, int32_t level);
  // "mm:ss" of a frame count; the colon shows for frames 30..59 of every second.
  void DrawTimer(TVellumBoard& board, int32_t x, int32_t y, int32_t frames);
  // Gauge of kind 0..2 with caps left of x and right of x + 25, filled for `length`
  // pixels (0..25; 25 or more uses the full-fill cell).
  void DrawGauge(TVellumBoard& board, int32_t x, int32_t y, int32_t length, int32_t kind);
  // The same from the translucent gauge strip; `kind` is not used.
  void DrawTimeGauge(TVellumBoard& board, int32_t x, int32_t y, int32_t length, int32_t kind);
  // Animated battle cursors; `counter` is a frame counter (cells 0, 1, 2, 1 every 20).
  void DrawBattleArrowA(TVellumBoard& board, int32_t x, int32_t y, int32_t counter);
  void DrawBattleArrowB(TVellumBoard& board, int32_t x, int32_t y, int32_t counter);
  // Decimal digits of `number` from System2, 8 pixels apart; a minus sign leaves its place
  // empty.
  void DrawNumber(TVellumBoard& board, int32_t x, int32_t y, int32_t number);
  // The Frame sheet over the whole board at (0, 0).
  void DrawFrame(TVellumBoard& board);

  // 0: window backgrounds are stretched; otherwise tiled.
  int32_t BackgroundMode = 0;

  TVellumSheet& SystemSheet() { return system_; }
  TVellumSheet& System2Sheet() { return system2_; }
  TVellumSheet& GaugeStrip() { return gaugeStrip_; }
  TVellumSheet& FrameSheet() { return frame_; }
  TVellumSheet& GlyphSheet() { return glyphs_; }

 private:
  // Cuts the 32 x 32 cell at (cx, cy) into 8 x 8 pieces over the rectangle.
  void TilePieces(TVellumSheet& sheet, int32_t cx, int32_t cy, int32_t x, int32_t y, int32_t width,
                  int32_t height, bool interior);
  // Renders one unit into the glyph board; a glyph letter selects the glyph sheet.
  void RenderUnit(const uint8_t* unit, size_t length);
  void RenderGlyph(uint8_t letter);
  // Copies the lit pixels of the glyph board into the sheet with the colour cell and the
  // shadow index.
  void PutGlyph(TVellumSheet& sheet, int64_t x, int64_t y, int32_t x0, int32_t y0, uint8_t shadow);
  void DrawSystemCell(TVellumBoard& board, int32_t x, int32_t y, const TRect& cell);

  TVellumSheet system_;
  TVellumSheet glyphs_;
  TVellumBoard glyphBoard_;
  std::unique_ptr<TFontRasterizer> fonts_;
  bool fontFlag_ = false;
  TVellumSheet system2_;
  TVellumSheet gaugeStrip_;
  TVellumSheet frame_;
  std::vector<uint8_t> backColumns_;  // scratch of DrawWindowBack, kept between calls
};

}  // namespace tessel
