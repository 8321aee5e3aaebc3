/*
 * Cuts cells out of the System, System2 and Frame pictures and places them as windows, gauges,
 * digits and text. LoadGraphics has to run first, because the drawing methods read their cells
 * from set positions in those sheets. Window, cursor and text methods write palette indices into a
 * target sheet, while the others draw onto a board. Text passes one unit at a time through the
 * shared glyphBoard_: DrawText clears it, RenderUnit or RenderGlyph fills it, and PutGlyph colours
 * the result.
 */
#include "media/graphics/system_graphic.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "database/resource_lookup.h"
#include "media/graphics/resource_sheet.h"
#include "platform/shift_jis.h"

namespace tessel {

namespace {

// A 32-pixel skin cell is four pieces across: a corner at either end and two middle pieces between
// them.
constexpr int32_t kPiece = 8;
constexpr int32_t kSkinCell = 32;
constexpr int32_t kBorderCellX = 32;
constexpr int32_t kCursorCellX = 64;
constexpr int32_t kIconAreaX = 128;
// This pixel and the next are read for their palette index, not drawn: this one is looked up in
// the palette, the next is used as a raw index for text shadows.
constexpr TPoint kBackColorPixel{0, 32};
constexpr TPoint kShadowIndexPixel{16, 32};
constexpr int32_t kTimerDigitX = 32;
constexpr int32_t kTimerDigitY = 32;
constexpr int32_t kTimerColonX = 112;
constexpr int32_t kVehicleShadowX1 = 128;
constexpr int32_t kVehicleShadowX2 = 144;
constexpr int32_t kVehicleShadowY = 32;
constexpr int32_t kTextColorY = 48;
constexpr int32_t kTextColorsPerRow = 10;
constexpr int32_t kGaugeFirstRow = 2;  // gauge kind k uses System2 row k + 2
constexpr int32_t kGaugeStripY = 64;
constexpr int32_t kGaugeStripHeight = 16;
constexpr int32_t kGaugeStripOpacity = 96;
constexpr int32_t kDigitY = 80;
constexpr int32_t kDigitWidth = 8;
constexpr int32_t kDigitHeight = 16;
// Four rows of thirteen 12 x 12 glyphs: 13 * 12 = 156 and 4 * 12 = 48, enough for 26 capitals and
// 26 small letters.
constexpr int32_t kGlyphSheetWidth = 156;
constexpr int32_t kGlyphSheetHeight = 48;
constexpr int32_t kGlyphsPerRow = 13;
constexpr int32_t kBytePixels = 6;    // text advances 6 pixels per byte
constexpr uint8_t kHalfSpace = 0x01;  // a 3-pixel space
constexpr int32_t kHalfSpacePixels = 3;
constexpr int32_t kFramesPerSecond = 60;
constexpr uint16_t kLitPixel = 0xFFFF;

// The remainder in C++ takes the sign of the dividend, so n is added and the result reduced again:
// -1 with n = 20 gives 19.
int32_t PositiveMod(int32_t value, int32_t n) {
  return ((value % n) + n) % n;
}

// Full-width comma and full stop marks, which may end right at the text limit.
bool IsEndPunctuation(uint8_t lead, uint8_t trail) {
  return lead == 0x81 && trail >= 0x41 && trail <= 0x44;
}

// Text may lie partly or wholly outside its sheet (the battle message box draws lines
// below it): every pixel is clipped.
void PutPixel(TVellumSheet& sheet, int64_t x, int64_t y, uint8_t index) {
  // Coordinates stay 64-bit until this test has passed, so the narrowing cast below cannot wrap a
  // far-off pixel back into the sheet.
  if (x < 0 || y < 0 || x >= sheet.Width() || y >= sheet.Height()) return;
  sheet.ScanLine(static_cast<int32_t>(y))[x] = index;
}

std::vector<std::string> DefaultFontFolders() {
  std::vector<std::string> folders;
  if (!GameFolder.empty()) folders.push_back(GameFolder);
  const std::string exe = GetExeFolder();
  // The program's folder is added only when it differs from the game folder, so no folder is
  // listed twice.
  if (!exe.empty() && exe != GameFolder) folders.push_back(exe);
  return folders;
}

}  // namespace

TKivSystemGraphic::TKivSystemGraphic()
    : TKivSystemGraphic(std::make_unique<TFontRasterizer>(DefaultFontFolders())) {}

TKivSystemGraphic::TKivSystemGraphic(std::unique_ptr<TFontRasterizer> fonts)
    : fonts_(std::move(fonts)) {
  system_.SetSize(SystemWidth, SystemHeight);
  glyphs_.SetSize(kGlyphSheetWidth, kGlyphSheetHeight);
  glyphs_.LoadFromResourceName("EXFONT", true);
  glyphBoard_.SetSize(GlyphSize, GlyphSize);
  system2_.SetSize(System2Width, System2Height);
  system2_.Transparent = true;
  // The strip holds one row of System2 in a sheet of its own, so the time gauge can be translucent
  // without changing the opacity of what is drawn from system2_.
  gaugeStrip_.SetSize(System2Width, kGaugeStripHeight);
  gaugeStrip_.Transparent = true;
  gaugeStrip_.Opacity = kGaugeStripOpacity;
  frame_.SetSize(FrameWidth, FrameHeight);
  frame_.Transparent = true;
  // This face stays in use until the first SetFont call, even though fontFlag_ already starts out
  // false.
  fonts_->SetFace(TFontFace::System);
}

// The sheets are replaced one after another, so an error part way leaves the earlier ones already
// changed. An empty System or System2 name clears its sheets, unlike an empty frame name.
void TKivSystemGraphic::LoadGraphics(const std::string& systemName, const std::string& system2Name,
                                     const std::string& frameName) {
  LoadResourceSheet(system_, systemName, "System");
  LoadResourceSheet(system2_, system2Name, "System2");
  LoadResourceSheet(gaugeStrip_, system2Name, "System2", TPoint{0, kGaugeStripY});
  if (!frameName.empty()) LoadResourceSheet(frame_, frameName, "Frame");
}

void TKivSystemGraphic::SetFont(bool flag) {
  fontFlag_ = flag;
  fonts_->SetFace(flag ? TFontFace::TsFont : TFontFace::TsGlyph);
}

TPaletteEntry TKivSystemGraphic::GetBackColor() const {
  return system_.Palette[system_.ScanLine(kBackColorPixel.Y)[kBackColorPixel.X]];
}

void TKivSystemGraphic::DrawWindow(TVellumSheet& sheet, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  // The background covers the whole rectangle, border area included, so it must be drawn before
  // the border.
  DrawWindowBack(sheet, x, y, width, height);
  DrawWindowFrame(sheet, x, y, width, height);
}

void TKivSystemGraphic::DrawWindowBack(TVellumSheet& sheet, int32_t x, int32_t y, int32_t width,
                                       int32_t height) {
  if (width <= 0 || height <= 0) return;
  // Clips the window in its own coordinates: x = -10 and width 100 on a 320-pixel sheet give
  // columns 10 to 99. The sums are 64-bit because negating the smallest int32_t would overflow.
  const int64_t jFirst = std::max<int64_t>(0, -int64_t{x});
  const int64_t jEnd = std::min<int64_t>(width, int64_t{sheet.Width()} - x);
  const int64_t iFirst = std::max<int64_t>(0, -int64_t{y});
  const int64_t iEnd = std::min<int64_t>(height, int64_t{sheet.Height()} - y);
  // Only the columns need this test: a negative count would turn into a huge size in resize below,
  // while an empty row range just skips the loop.
  if (jFirst >= jEnd) return;
  // The skin column of every target column, once per call rather than a division a pixel.
  backColumns_.resize(static_cast<size_t>(jEnd - jFirst));
  // When stretching, j < width keeps the result below 32: with width 64, column 63 reads skin
  // column 31.
  for (int64_t j = jFirst; j < jEnd; ++j)
    backColumns_[static_cast<size_t>(j - jFirst)] =
        static_cast<uint8_t>(BackgroundMode == 0 ? j * kSkinCell / width : j % kSkinCell);
  const uint8_t* columns = backColumns_.data();
  const size_t count = backColumns_.size();
  for (int64_t i = iFirst; i < iEnd; ++i) {
    const int64_t sy = BackgroundMode == 0 ? i * kSkinCell / height : i % kSkinCell;
    const uint8_t* source = system_.ScanLine(static_cast<int32_t>(sy));
    uint8_t* target = sheet.ScanLine(static_cast<int32_t>(y + i)) + (x + jFirst);
    for (size_t k = 0; k < count; ++k) target[k] = source[columns[k]];
  }
}

void TKivSystemGraphic::DrawWindowFrame(TVellumSheet& sheet, int32_t x, int32_t y, int32_t width,
                                        int32_t height) {
  TilePieces(sheet, kBorderCellX, 0, x, y, width, height, false);
}

void TKivSystemGraphic::DrawCursor(TVellumSheet& sheet, const TRect& rect, int32_t frame) {
  TilePieces(sheet, kCursorCellX + kSkinCell * (frame != 0 ? 1 : 0), 0, rect.Left, rect.Top,
             rect.Width(), rect.Height(), true);
}

// Middle pieces are laid from the left and top, but the right and bottom pieces are aligned to the
// far edges. Sides that are not multiples of 8 are therefore made up by overlap, not by cut
// pieces.
void TKivSystemGraphic::TilePieces(TVellumSheet& sheet, int32_t cx, int32_t cy, int32_t x,
                                   int32_t y, int32_t width, int32_t height, bool interior) {
  if (width < kPiece || height < kPiece) return;
  // Piece positions must stay representable; no real window comes near this.
  if (int64_t{x} + width > INT32_MAX || int64_t{y} + height > INT32_MAX) return;
  // The constructor does not set this flag for system_, so each path that needs it sets it before
  // copying; it stays set afterwards.
  system_.Transparent = true;
  auto piece = [&](int32_t px, int32_t py, int32_t dx, int32_t dy) {
    sheet.CopyFrom(dx, dy, RectOfSize(px, py, kPiece, kPiece), system_);
  };
  // Middle pieces alternate between the cell's two inner columns (rows), odd positions
  // taking the second.
  auto middle = [](int64_t i) { return i % 2 == 0 ? kPiece : 2 * kPiece; };
  const int32_t last = kSkinCell - kPiece;
  // Number of pieces rounded up, less the two ends: width 20 gives 27 / 8 - 2 = 1. Width 8 gives
  // -1, which leaves the loops empty.
  const int64_t nw = (int64_t{width} + 7) / kPiece - 2;
  const int64_t nh = (int64_t{height} + 7) / kPiece - 2;
  // Only the middle pieces that reach the sheet are drawn: a window of any size takes as
  // long as one the size of the sheet.
  auto visible = [](int64_t origin, int64_t count, int64_t limit, int64_t& first, int64_t& end) {
    // Integer division truncates toward zero, so one is taken off when the signs differ and a
    // remainder is left: -3 by 8 must give -1, not 0.
    auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
    // With origin -20 the first index is 2: piece 1 ends at -4, while piece 2 covers -4 to 3. With
    // origin 0 and limit 320 the end is 40, as piece 39 is the last to start inside.
    first = std::max<int64_t>(1, floorDiv(-origin - kPiece, kPiece) + 1);
    end = std::min<int64_t>(count + 1, floorDiv(limit - origin + kPiece - 1, kPiece));
  };
  int64_t j0, j1, i0, i1;
  visible(x, nw, sheet.Width(), j0, j1);
  visible(y, nh, sheet.Height(), i0, i1);
  auto at = [](int32_t origin, int64_t i) { return static_cast<int32_t>(origin + kPiece * i); };
  if (interior) {
    for (int64_t i = i0; i < i1; ++i)
      for (int64_t j = j0; j < j1; ++j) piece(cx + middle(j), cy + middle(i), at(x, j), at(y, i));
  }
  for (int64_t i = j0; i < j1; ++i) {
    piece(cx + middle(i), cy, at(x, i), y);
    piece(cx + middle(i), cy + last, at(x, i), y + height - kPiece);
  }
  for (int64_t i = i0; i < i1; ++i) {
    piece(cx, cy + middle(i), x, at(y, i));
    piece(cx + last, cy + middle(i), x + width - kPiece, at(y, i));
  }
  // Corners come last so that they lie over the middle pieces they overlap: at width 20 the right
  // corner starts at 12, while the middle piece runs to 16.
  piece(cx, cy, x, y);
  piece(cx + last, cy, x + width - kPiece, y);
  piece(cx, cy + last, x, y + height - kPiece);
  piece(cx + last, cy + last, x + width - kPiece, y + height - kPiece);
}

// Expects an ASCII letter, which DrawText has checked. Capitals take indices 0 to 25 and small
// letters 26 to 51: 'b' is 27, the cell at (12, 24).
void TKivSystemGraphic::RenderGlyph(uint8_t letter) {
  int32_t index;
  if (letter >= 'A' && letter <= 'Z') {
    index = letter - 'A';
  } else {
    index = letter - 'a' + 2 * kGlyphsPerRow;
  }
  const int32_t gx = (index % kGlyphsPerRow) * GlyphSize;
  const int32_t gy = (index / kGlyphsPerRow) * GlyphSize;
  glyphBoard_.Draw(0, 0, RectOfSize(gx, gy, GlyphSize, GlyphSize), glyphs_);
}

void TKivSystemGraphic::RenderUnit(const uint8_t* unit, size_t length) {
  TGlyphCell cell;
  fonts_->Render(unit, length, cell);
  for (int32_t i = 0; i < GlyphSize; ++i) {
    uint16_t* row = glyphBoard_.ScanLine(i);
    // Only lit pixels are written, so the board must have been cleared or the previous unit would
    // show through.
    for (int32_t j = 0; j < GlyphSize; ++j)
      if (cell.Lit(j, i)) row[j] = kLitPixel;
  }
}

void TKivSystemGraphic::PutGlyph(TVellumSheet& sheet, int64_t x, int64_t y, int32_t x0, int32_t y0,
                                 uint8_t shadow) {
  // Row by row, left to right: a glyph pixel is written after the shadow of its upper-left
  // neighbour and so always wins over it.
  for (int32_t i = 0; i < GlyphSize; ++i) {
    const uint16_t* row = glyphBoard_.ScanLine(i);
    // The glyph acts as a mask over the 12 x 12 area at (2, 4) of the 16 x 16 colour cell. Each
    // pixel takes the index at its own place there, so a colour may be a pattern or gradient.
    const uint8_t* colors = system_.ScanLine(y0 + 4 + i);
    for (int32_t j = 0; j < GlyphSize; ++j) {
      if (row[j] == 0) continue;
      // A shadow index of 0 turns the shadow off.
      if (shadow != 0) PutPixel(sheet, x + 1 + j, y + 3 + i, shadow);
      PutPixel(sheet, x + j, y + 2 + i, colors[x0 + 2 + j]);
    }
  }
}

void TKivSystemGraphic::DrawText(TVellumSheet& sheet, int32_t x, int32_t y, const std::string& text,
                                 int32_t color) {
  // Colour cells stand in two rows of ten: colour 13 has its cell at (48, 64), and -1 wraps to 19.
  const int32_t c = PositiveMod(color, TextColorCount);
  const int32_t x0 = (c % kTextColorsPerRow) * 16;
  const int32_t y0 = kTextColorY + (c / kTextColorsPerRow) * 16;
  const uint8_t shadow = system_.ScanLine(kShadowIndexPixel.Y)[kShadowIndexPixel.X];
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  int64_t px = x;  // a long text must not overflow the pen
  for (size_t p = 0; p < size;) {
    const uint8_t b = bytes[p];
    if (b == kHalfSpace) {
      ++p;
      px += kHalfSpacePixels;
      continue;
    }
    enum class TKind { Font, Glyph, Blank } kind = TKind::Font;
    size_t n = 1;
    // A negative advance means not yet chosen; it then becomes 6 pixels for each byte of the unit.
    int64_t advance = -1;
    const uint8_t* unit = bytes + p;
    size_t unitLength = 1;
    const bool hasNext = p + 1 < size;
    // Lead bytes are tested first and take their trail along, because a Shift_JIS trail byte can
    // have the value of an ASCII letter.
    if (IsLeadByte(b)) {
      if (hasNext) {
        n = unitLength = 2;
      } else {
        kind = TKind::Blank;  // a lead byte without its trail shows as a space
      }
    } else if (b == '$' && hasNext && IsAsciiLetter(bytes[p + 1])) {
      kind = TKind::Glyph;
      n = 2;
    } else if (b == '$' && hasNext && bytes[p + 1] == '$') {
      // Both bytes are consumed, but unit still points at one '$' with length 1, so a single sign
      // is drawn and the pen moves 6 pixels.
      n = 2;
      advance = kBytePixels;
    }
    if (advance < 0) advance = kBytePixels * static_cast<int64_t>(n);
    // On a 320-pixel sheet a one-byte unit must start before 308 and a two-byte unit before 302;
    // an end mark may also start at 302 itself.
    const int64_t limit = int64_t{sheet.Width()} - kBytePixels * static_cast<int64_t>(n) - 6;
    const bool fits =
        px < limit || (px == limit && n == 2 && IsEndPunctuation(bytes[p], bytes[p + 1]));
    if (fits && kind != TKind::Blank) {
      glyphBoard_.Clear();
      if (kind == TKind::Glyph) {
        RenderGlyph(bytes[p + 1]);
      } else {
        RenderUnit(unit, unitLength);
      }
      PutGlyph(sheet, px, y, x0, y0, shadow);
    }
    // A unit that did not fit still moves the pen, so a narrower one cannot slip in after it: a
    // two-byte unit refused at 302 leaves the pen at 314, past the one-byte limit of 308.
    p += n;
    px += advance;
  }
}

void TKivSystemGraphic::DrawSystemCell(TVellumBoard& board, int32_t x, int32_t y,
                                       const TRect& cell) {
  system_.Transparent = true;
  board.Draw(x, y, cell, system_);
}

void TKivSystemGraphic::DrawUpArrow(TVellumBoard& board, int32_t x, int32_t y) {
  // Both arrows lie in the middle of the border cell, the 16 x 16 area that DrawWindowFrame leaves
  // out by passing interior as false.
  DrawSystemCell(board, x, y, RectOfSize(40, 8, 16, 8));
}

void TKivSystemGraphic::DrawDownArrow(TVellumBoard& board, int32_t x, int32_t y) {
  DrawSystemCell(board, x, y, RectOfSize(40, 16, 16, 8));
}

void TKivSystemGraphic::DrawSmallIcon(TVellumBoard& board, int32_t x, int32_t y, int32_t row,
                                      int32_t column) {
  // Row 3, column 2 is the cell at (144, 24). The products are 64-bit so that large arguments
  // cannot overflow.
  DrawSystemCell(board, x, y,
                 RectOfSize(Clamp32(kIconAreaX + int64_t{kPiece} * column),
                            Clamp32(int64_t{kPiece} * row), kPiece, kPiece));
}

void TKivSystemGraphic::DrawShadow(TVellumBoard& board, int32_t x, int32_t y, int32_t level) {
  // Opacity belongs to the shared system_ sheet, so it must go back to 255 afterwards or arrows,
  // icons and digits would turn faint too. Level 255 gives 63.
  system_.Opacity = std::max(0, level / 4);
  // Two cells are laid over each other at the same place, each at the reduced opacity.
  DrawSystemCell(board, x, y, RectOfSize(kVehicleShadowX1, kVehicleShadowY, 16, 16));
  DrawSystemCell(board, x, y, RectOfSize(kVehicleShadowX2, kVehicleShadowY, 16, 16));
  system_.Opacity = 255;
}

void TKivSystemGraphic::DrawTimer(TVellumBoard& board, int32_t x, int32_t y, int32_t frames) {
  const int32_t seconds = frames / kFramesPerSecond;
  char text[32];
  // Each part has at least two digits, so positions 0 to 4 always exist: 3725 frames are 62
  // seconds, "01:02". The loop leaves out position 2, where the blinking colon goes.
  std::snprintf(text, sizeof text, "%.2d:%.2d", seconds / 60, seconds % 60);
  for (int32_t position : {0, 1, 3, 4}) {
    // At 100 minutes the text is "100:05", with ':' at position 3. It follows '9' in ASCII, so ch
    // - '0' is 10 and the cell's x is 32 + 80 = 112, the colon cell.
    const char ch = text[position];
    // Past 99 minutes the colon moves into a digit place and shows as the colon cell.
    if ((ch < '0' || ch > '9') && ch != ':') continue;
    DrawSystemCell(board, Clamp32(int64_t{x} + kDigitWidth * position), y,
                   RectOfSize(kTimerDigitX + kDigitWidth * (ch - '0'), kTimerDigitY, kDigitWidth,
                              kDigitHeight));
  }
  if (frames % kFramesPerSecond >= kFramesPerSecond / 2) {
    DrawSystemCell(board, Clamp32(int64_t{x} + 2 * kDigitWidth), y,
                   RectOfSize(kTimerColonX, kTimerDigitY, kDigitWidth, kDigitHeight));
  }
}

namespace {

// Here row is a pixel y, not a row number. Cells from left to right are left cap, empty bar, right
// cap, partial fill and full fill. For x = 100 the caps go to 84 and 125 with the bar between
// them.
void DrawGaugeFrom(TVellumBoard& board, TVellumSheet& sheet, int32_t row, int32_t x, int32_t y,
                   int32_t length) {
  constexpr int32_t cell = 16;
  const int32_t full = TKivSystemGraphic::GaugeLength;
  const int32_t bottom = Clamp32(int64_t{y} + cell);
  board.Draw(Clamp32(int64_t{x} - cell), y, RectOfSize(0, row, cell, cell), sheet);
  board.StretchDraw(TRect{x, y, Clamp32(int64_t{x} + full), bottom}, sheet,
                    RectOfSize(cell, row, cell, cell));
  board.Draw(Clamp32(int64_t{x} + full), y, RectOfSize(2 * cell, row, cell, cell), sheet);
  // The fill goes over the empty bar, so it is drawn after it; a length of 0 or less leaves the
  // gauge empty.
  if (length > 0) {
    const int32_t fill = length >= full ? 4 * cell : 3 * cell;
    board.StretchDraw(TRect{x, y, Clamp32(int64_t{x} + length), bottom}, sheet,
                      RectOfSize(fill, row, cell, cell));
  }
}

}  // namespace

void TKivSystemGraphic::DrawGauge(TVellumBoard& board, int32_t x, int32_t y, int32_t length,
                                  int32_t kind) {
  // Kind 1 reads the row at y 48; kind 2 reads y 64, the row that gaugeStrip_ also holds.
  DrawGaugeFrom(board, system2_, Clamp32((int64_t{kind} + kGaugeFirstRow) * 16), x, y, length);
}

void TKivSystemGraphic::DrawTimeGauge(TVellumBoard& board, int32_t x, int32_t y, int32_t length,
                                      int32_t /*kind*/) {
  // The strip was loaded from y 64 of System2, so its cells start at row 0.
  DrawGaugeFrom(board, gaugeStrip_, 0, x, y, length);
}

namespace {

int32_t BattleArrowCell(int32_t counter) {
  constexpr int32_t cells[4] = {0, 1, 2, 1};
  // The cycle takes 80 counts: 45 / 20 = 2 shows cell 2, and 60 to 79 show cell 1 again.
  // PositiveMod keeps the array index valid for negative counters.
  return cells[PositiveMod(counter / 20, 4)];
}

}  // namespace

void TKivSystemGraphic::DrawBattleArrowA(TVellumBoard& board, int32_t x, int32_t y,
                                         int32_t counter) {
  board.Draw(x, y, RectOfSize(16 * BattleArrowCell(counter), 0, 16, 16), system2_);
}

void TKivSystemGraphic::DrawBattleArrowB(TVellumBoard& board, int32_t x, int32_t y,
                                         int32_t counter) {
  board.Draw(x, y, RectOfSize(16 * BattleArrowCell(counter), 16, 16, 16), system2_);
}

void TKivSystemGraphic::DrawNumber(TVellumBoard& board, int32_t x, int32_t y, int32_t number) {
  // Digits run rightward from x, so the number is left-aligned: -25 puts 2 at x + 8 and 5 at x +
  // 16.
  const std::string digits = std::to_string(number);
  for (size_t k = 0; k < digits.size(); ++k) {
    if (digits[k] < '0' || digits[k] > '9') continue;  // the minus sign's place stays empty
    board.Draw(Clamp32(int64_t{x} + kDigitWidth * static_cast<int64_t>(k)), y,
               RectOfSize(kDigitWidth * (digits[k] - '0'), kDigitY, kDigitWidth, kDigitHeight),
               system2_);
  }
}

void TKivSystemGraphic::DrawFrame(TVellumBoard& board) {
  // Covers the full 320 x 240 area, so it belongs after whatever should appear beneath the frame.
  board.Draw(0, 0, RectOfSize(0, 0, FrameWidth, FrameHeight), frame_);
}

}  // namespace tessel
