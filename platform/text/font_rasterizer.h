#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessel {

// One character's lit pixels in a 12 x 12 cell; the character's top-left is the cell's.
struct TGlyphCell {
  static constexpr int Size = 12;

  // Bit j of row i is pixel (j, i), bit 0 the leftmost column.
  std::array<uint16_t, Size> Rows{};

  bool Lit(int x, int y) const {
    return x >= 0 && x < Size && y >= 0 && y < Size && ((Rows[y] >> x) & 1) != 0;
  }
  bool Empty() const;
};

// The font faces text can be drawn in: the system's own Gothic (before a game font is
// chosen) and the two game faces.
enum class TFontFace { System, TsFont, TsGlyph };

// JIS X 0208 code (row + 0x20 in the high byte, cell + 0x20 in the low byte) of the
// Shift-JIS character lead, trail; 0 when the pair names no JIS X 0208 position (a bad
// trail byte, or a lead of the vendor and user areas 0xF0-0xFC).
uint16_t ShiftJisToJis0208(uint8_t lead, uint8_t trail);

// Renders text one unit at a time (a single byte, or a Shift-JIS lead and trail pair)
// into a 12 x 12 cell of lit pixels, with a 12-pixel monochrome font.
//
// A game face is the font file named after it ("TsFont" or "TsGlyph" with the extension
// ttf, otf, ttc, pcf, pcf.gz or bdf, any letter case) in the first of the game font
// folders that holds one; characters it lacks, and every character of the system face,
// come from the Shinonome 12-dot fonts in the system font folder (6 x 12 JIS X 0201 for
// single bytes, 12 x 12 JIS X 0208 for pairs). Fonts are opened on first use; a font that
// cannot be found or read is reported once on standard error and its characters draw
// nothing. Never raises.
class TFontRasterizer {
 public:
  // Where Debian installs the Shinonome fonts.
  static constexpr const char* DefaultSystemFontFolder = "/usr/share/fonts/X11/misc/";

  explicit TFontRasterizer(std::vector<std::string> gameFontFolders = {},
                           std::string systemFontFolder = DefaultSystemFontFolder);
  ~TFontRasterizer();
  TFontRasterizer(const TFontRasterizer&) = delete;
  TFontRasterizer& operator=(const TFontRasterizer&) = delete;

  void SetFace(TFontFace face) { face_ = face; }
  TFontFace Face() const { return face_; }

  // Renders the unit of `length` bytes (1 or 2) at `unit` in the current face. Returns
  // false, with an empty cell, when no font has a glyph for it.
  bool Render(const uint8_t* unit, size_t length, TGlyphCell& cell);

 private:
  class TFont;
  struct TFaceFonts;

  TFaceFonts& FontsOf(TFontFace face);
  TFont* SystemFont(bool doubleByte);

  std::vector<std::string> gameFontFolders_;
  std::string systemFontFolder_;
  TFontFace face_ = TFontFace::System;
  void* library_ = nullptr;  // FT_Library, kept opaque so callers need no FreeType headers
  std::unique_ptr<TFont> systemSingle_;
  std::unique_ptr<TFont> systemDouble_;
  bool systemSingleTried_ = false;
  bool systemDoubleTried_ = false;
  std::unique_ptr<TFaceFonts> gameFaces_[2];
};

}  // namespace tessel
