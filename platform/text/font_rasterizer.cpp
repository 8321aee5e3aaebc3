/*
 * Turns a one- or two-byte Shift-JIS unit into a 12 x 12 bit cell with FreeType. The rasteriser
 * tries the current game face first, then the system font that matches the unit's length. The
 * chosen font maps the unit to a code in its own numbering, renders that code once and caches the
 * outcome, a missing glyph included. Fonts are opened on first demand, and a failed attempt is
 * remembered so that it is not repeated. Caches and flags change during rendering without a lock,
 * so threads must not share a rasteriser unguarded.
 */
#include "platform/text/font_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "platform/shift_jis.h"

namespace tessel {

namespace {

constexpr int kCell = TGlyphCell::Size;

// Half-width characters (JIS X 0201: ASCII with the yen sign, and the half-width kana
// 0xA1-0xDF) and full-width characters (JIS X 0208), Shinonome Gothic medium, 12 dots.
constexpr const char* kSystemSingleFile = "shnm6x12r.pcf.gz";
constexpr const char* kSystemDoubleFile = "shnmk12.pcf.gz";

// File extensions a game font may carry, in order of preference.
constexpr const char* kGameFontExts[] = {"ttf", "otf", "ttc", "pcf", "pcf.gz", "bdf"};

// How a font numbers its characters, which decides how a unit becomes a character code.
enum class TEncoding { Unicode, ShiftJis, Jis0201, Jis0208, Raw };

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F would give where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// First code point of a UTF-8 string; 0 when there is none or it is the replacement.
uint32_t FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  uint32_t cp;
  size_t extra;
  if (s[0] < 0x80) {
    cp = s[0];
    extra = 0;
  } else if ((s[0] & 0xE0) == 0xC0) {
    cp = s[0] & 0x1F;
    extra = 1;
  } else if ((s[0] & 0xF0) == 0xE0) {
    cp = s[0] & 0x0F;
    extra = 2;
  } else if ((s[0] & 0xF8) == 0xF0) {
    cp = s[0] & 0x07;
    extra = 3;
  } else {
    return 0;
  }
  // A sequence cut short gives 0 instead of reading past the string.
  if (utf8.size() < 1 + extra) return 0;
  // Six bits are taken from each following byte: E3 81 82 starts as 3, becomes 0xC1, then 0x3042.
  for (size_t i = 1; i <= extra; ++i) cp = (cp << 6) | (s[i] & 0x3F);
  return cp == 0xFFFD ? 0 : cp;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "tessel: %s\n", message.c_str());
}

}  // namespace

bool TGlyphCell::Empty() const {
  return std::all_of(Rows.begin(), Rows.end(), [](uint16_t r) { return r == 0; });
}

uint16_t ShiftJisToJis0208(uint8_t lead, uint8_t trail) {
  if (!IsLeadByte(lead) || lead > 0xEF) return 0;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
  // Each lead byte covers two rows of 94 cells: trails 0x40-0x9E the odd row (0x7F is
  // skipped), 0x9F-0xFC the even one.
  unsigned row = (lead >= 0xE0 ? lead - 0x40u : lead) - 0x81u;
  // For 88 9F the lead gives 7, so the odd row is 7 * 2 + 0x21 = 0x2F; the trail moves it on to
  // 0x30 with cell 0x21, giving 0x3021.
  row = row * 2 + 0x21;
  unsigned cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x9Fu + 0x21;
  } else {
    // Taking one off trails from 0x80 up closes the gap at 0x7F: 0x7E gives cell 0x5F and 0x80
    // gives 0x60.
    cell = (trail >= 0x80 ? trail - 1u : trail) - 0x40u + 0x21;
  }
  if (row > 0x7E) return 0;
  return static_cast<uint16_t>((row << 8) | cell);
}

// One opened font file: its face, how it numbers characters and the glyphs rendered so far.
class TFontRasterizer::TFont {
 public:
  ~TFont() {
    if (face_ != nullptr) FT_Done_Face(face_);
  }

  // Opens the font at `path`; null (with the reason in `error`) when FreeType cannot.
  static std::unique_ptr<TFont> Open(FT_Library library, const std::string& path,
                                     std::string& error) {
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      error = "cannot read font " + path;
      return nullptr;
    }
    // The font owns the face from here on, so the early return below also releases it.
    std::unique_ptr<TFont> font(new TFont(face));
    if (!font->SelectSize()) {
      error = "font " + path + " has no usable size";
      return nullptr;
    }
    font->SelectEncoding();
    return font;
  }

  // Renders the unit into `cell`; false when this font has no glyph for it.
  bool Render(const uint8_t* unit, size_t length, TGlyphCell& cell) {
    // Maps the unit to this font's code and answers from the cache, rendering on the first
    // request. Code 0 stands for no character, and the cell is left untouched when the result is
    // false.
    const uint32_t code = CodeOf(unit, length);
    if (code == 0) return false;
    auto it = cache_.find(code);
    if (it == cache_.end()) it = cache_.emplace(code, RenderCode(code)).first;
    if (!it->second) return false;
    cell = *it->second;
    return true;
  }

 private:
  explicit TFont(FT_Face face) : face_(face) {}

  bool SelectSize() {
    if (FT_IS_SCALABLE(face_)) {
      // The whole line (ascent and descent) fits the 12-pixel cell, as a text output
      // that asks for a 12-pixel character cell would have it.
      FT_Size_RequestRec request{};
      request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      // FreeType sizes are in 1/64 pixel, so 12 pixels are passed as 768.
      request.height = kCell << 6;
      if (FT_Request_Size(face_, &request) != 0) return false;
    } else {
      if (face_->num_fixed_sizes <= 0) return false;
      // Bitmap fonts cannot be scaled, so the strike nearest to 12 pixels is taken; on a tie, such
      // as 11 and 13, the earlier one stays.
      int best = 0;
      for (int i = 1; i < face_->num_fixed_sizes; ++i) {
        if (std::abs(face_->available_sizes[i].height - kCell) <
            std::abs(face_->available_sizes[best].height - kCell)) {
          best = i;
        }
      }
      if (FT_Select_Size(face_, best) != 0) return false;
    }
    // Rounds the ascent up to whole pixels: 656/64 (10.25) becomes 719 >> 6 = 11.
    ascender_ = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
    return true;
  }

  // Settles which numbering CodeOf must produce. Unicode is preferred, then Shift-JIS; otherwise
  // the first charmap is used and the BDF charset registry tells the JIS sets apart. A font
  // without that property stays Raw.
  void SelectEncoding() {
    if (FT_Select_Charmap(face_, FT_ENCODING_UNICODE) == 0) {
      encoding_ = TEncoding::Unicode;
      return;
    }
    if (FT_Select_Charmap(face_, FT_ENCODING_SJIS) == 0) {
      encoding_ = TEncoding::ShiftJis;
      return;
    }
    if (face_->num_charmaps > 0) FT_Set_Charmap(face_, face_->charmaps[0]);
    encoding_ = TEncoding::Raw;
    const char* registry = nullptr;
    const char* charsetEncoding = nullptr;
    if (FT_Get_BDF_Charset_ID(face_, &charsetEncoding, &registry) == 0 && registry != nullptr) {
      const std::string r = Lower(registry);
      // Only the start is compared, since registry names usually carry a year, as in
      // jisx0208.1983.
      if (r.rfind("jisx0208", 0) == 0) encoding_ = TEncoding::Jis0208;
      if (r.rfind("jisx0201", 0) == 0) encoding_ = TEncoding::Jis0201;
    }
  }

  // Gives the unit's code in the selected charmap, or 0 when the numbering cannot express it, as
  // for a pair in a JIS X 0201 font. The zero makes Render fail, which lets the caller go on to
  // another font.
  uint32_t CodeOf(const uint8_t* unit, size_t length) const {
    if (length == 0) return 0;
    const bool pair = length >= 2;
    switch (encoding_) {
      case TEncoding::Unicode:
        if (!pair && unit[0] < 0x80) return unit[0];
        return FirstCodePoint(
            ShiftJisToUtf8(std::string(reinterpret_cast<const char*>(unit), pair ? 2 : 1)));
      case TEncoding::Jis0201:
        return pair ? 0 : unit[0];
      case TEncoding::Jis0208:
        return pair ? ShiftJisToJis0208(unit[0], unit[1]) : 0;
      case TEncoding::ShiftJis:
      case TEncoding::Raw:
        break;
    }
    // The two bytes are joined with the lead on top: 82 A0 becomes 0x82A0.
    return pair ? (static_cast<uint32_t>(unit[0]) << 8) | unit[1] : unit[0];
  }

  std::optional<TGlyphCell> RenderCode(uint32_t code) {
    const FT_UInt index = FT_Get_Char_Index(face_, code);
    // Index 0 is FreeType's missing glyph; reporting it as absent keeps its placeholder box from
    // being drawn.
    if (index == 0) return std::nullopt;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    if (FT_IS_SCALABLE(face_)) flags |= FT_LOAD_MONOCHROME;
    if (FT_Load_Glyph(face_, index, flags) != 0) return std::nullopt;
    // The slot belongs to the face and is overwritten by the next load, so the pixels are copied
    // into the cell here.
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    TGlyphCell cell;
    const int rows = static_cast<int>(bitmap.rows);
    const int width = static_cast<int>(bitmap.width);
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int r = 0; r < rows; ++r) {
      // Places the bitmap against the baseline: with an ascent of 10 and a top of 9, its first row
      // lands on row 1. Rows and columns outside the cell are dropped, which also keeps the index
      // into Rows in range.
      const int y = ascender_ - slot->bitmap_top + r;
      if (y < 0 || y >= kCell) continue;
      // A negative pitch stores the rows bottom-up.
      const unsigned char* line = bitmap.buffer + (bitmap.pitch < 0 ? rows - 1 - r : r) * pitch;
      for (int c = 0; c < width; ++c) {
        const int x = slot->bitmap_left + c;
        if (x < 0 || x >= kCell) continue;
        bool lit;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
          // FreeType packs the leftmost pixel in the highest bit, so column 10 is bit 5 of byte 1;
          // the cell uses the opposite order, and x = 10 sets 0x400.
          lit = ((line[c >> 3] >> (7 - (c & 7))) & 1) != 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
          lit = line[c] >= 128;
        } else {
          lit = false;
        }
        if (lit) cell.Rows[y] |= static_cast<uint16_t>(1u << x);
      }
    }
    // A glyph without pixels, such as a space, gives a blank cell that still counts as found, so
    // no fallback font is tried.
    return cell;
  }

  FT_Face face_ = nullptr;
  TEncoding encoding_ = TEncoding::Raw;
  // Rows from the top of the cell down to the baseline.
  int ascender_ = 0;
  // Keyed by the font's own code; an empty optional records that no glyph could be rendered.
  // Entries stay until the font is destroyed.
  std::unordered_map<uint32_t, std::optional<TGlyphCell>> cache_;
};

// Tried with a null Font means the search failed and is not to be run again.
struct TFontRasterizer::TFaceFonts {
  bool Tried = false;
  std::unique_ptr<TFont> Font;
};

TFontRasterizer::TFontRasterizer(std::vector<std::string> gameFontFolders,
                                 std::string systemFontFolder)
    : gameFontFolders_(std::move(gameFontFolders)), systemFontFolder_(std::move(systemFontFolder)) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    Warn("cannot start the font rasteriser; text is not drawn");
    library = nullptr;
  }
  // When FreeType did not start this stays null; opening a font then fails and Render returns
  // false.
  library_ = library;
  for (auto& faceFonts : gameFaces_) faceFonts = std::make_unique<TFaceFonts>();
}

TFontRasterizer::~TFontRasterizer() {
  // Faces go before the library that made them.
  systemSingle_.reset();
  systemDouble_.reset();
  for (auto& faceFonts : gameFaces_) faceFonts.reset();
  if (library_ != nullptr) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Searches by folder first and extension second, so a bdf in the first folder wins over a ttf in
// the second. A file that cannot be opened is reported and the search goes on.
TFontRasterizer::TFaceFonts& TFontRasterizer::FontsOf(TFontFace face) {
  TFaceFonts& fonts = *gameFaces_[face == TFontFace::TsFont ? 0 : 1];
  if (fonts.Tried) return fonts;
  fonts.Tried = true;
  const std::string stem = face == TFontFace::TsFont ? "tsfont." : "tsglyph.";
  for (const std::string& folder : gameFontFolders_) {
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    // The error_code forms make a missing or unreadable folder end the listing instead of
    // throwing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      entries.push_back(it->path());
    }
    for (const char* ext : kGameFontExts) {
      for (const auto& path : entries) {
        if (Lower(path.filename().string()) != stem + ext) continue;
        std::string error;
        fonts.Font = TFont::Open(static_cast<FT_Library>(library_), path.string(), error);
        if (fonts.Font) return fonts;
        Warn(error + "; the system font is used instead");
      }
    }
  }
  return fonts;
}

TFontRasterizer::TFont* TFontRasterizer::SystemFont(bool doubleByte) {
  std::unique_ptr<TFont>& font = doubleByte ? systemDouble_ : systemSingle_;
  bool& tried = doubleByte ? systemDoubleTried_ : systemSingleTried_;
  if (!tried) {
    tried = true;
    std::string folder = systemFontFolder_;
    // The file name is appended directly, so the separator must be there; an empty folder is left
    // alone and gives a relative path.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string error;
    font = TFont::Open(static_cast<FT_Library>(library_),
                       folder + (doubleByte ? kSystemDoubleFile : kSystemSingleFile), error);
    if (!font) {
      Warn(error + (doubleByte ? "; double-byte characters are not drawn"
                               : "; single-byte characters are not drawn"));
    }
  }
  return font.get();
}

bool TFontRasterizer::Render(const uint8_t* unit, size_t length, TGlyphCell& cell) {
  cell = TGlyphCell{};
  if (unit == nullptr || length == 0) return false;
  // Bytes after the second are ignored, so the length alone now decides between the single-byte
  // and the double-byte system font.
  length = std::min<size_t>(length, 2);
  if (face_ != TFontFace::System) {
    TFaceFonts& fonts = FontsOf(face_);
    if (fonts.Font && fonts.Font->Render(unit, length, cell)) return true;
  }
  TFont* font = SystemFont(length == 2);
  if (font != nullptr && font->Render(unit, length, cell)) return true;
  cell = TGlyphCell{};
  return false;
}

}  // namespace tessel
