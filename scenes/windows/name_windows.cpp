/*
 * Runs the two windows of a name entry screen: the name built so far, and a two-page grid of
 * characters to pick from. The grid is expanded once from a compact ASCII table into short
 * strings, and its drawing, cursor width and cursor movement all read them through NameGridEntry.
 * An empty string there means no entry, so nothing is drawn and Update steps past it. Update only
 * moves the cursor; taking CurrentEntry, turning the page and extending the name are left to the
 * caller, through SetPage and SetName.
 */
#include "scenes/windows/name_windows.h"

#include <algorithm>
#include <array>

#include "media/input/multi_input.h"
#include "platform/shift_jis.h"
#include "state/system.h"

namespace tessel {
namespace {

constexpr int32_t kGridSize = kNamePages * kNameRows * kNameColumns;
constexpr char kGlyphMark = '$';
// Characters on the grid start with a lead byte or "$", so the first byte alone tells a label
// apart.
constexpr char kLabelMark = '<';

// Cells of rows 0 to 7 of each page, two characters a cell: "$x" a glyph pair, two blanks
// a blank cell, any other character and a blank the double-byte form of that character.
constexpr std::array<const char*, 8> kPageRows[kNamePages] = {
    {"A B C D E a b c d e ", "F G H I J f g h i j ", "K L M N O k l m n o ", "P Q R S T p q r s t ",
     "U V W X Y u v w x y ", "Z         z         ", "0 1 2 3 4 5 6 7 8 9 ",
     "                    "},
    {"! ? , . / $F$G$H$I$J", ": ; ( ) @ $K$L$M$N  ", "[ ] { } * $O$P$Q$R$S", "+ - ^ % # $T$U$V$W$X",
     "` ~ \" ' = $Y$Z      ", "& | _ \\   $C$o$a$b$c", "$s$t$u$v  $D$E$p$q$r",
     "$w$x$y$z            "},
};
// Each label names the page it leads to, not the one it stands on: page 0 holds the letters and
// shows "<Symbol>".
constexpr const char* kPageLabels[kNamePages] = {"<Symbol>", "<Letter>"};
constexpr const char* kDoneLabel = "<Done>";

struct TWideForm {
  char Ascii;
  uint16_t Code;
};
// The double-byte forms of the grid's punctuation and of the blank.
constexpr TWideForm kWideForms[] = {
    {' ', 0x8140},  {'!', 0x8149}, {'?', 0x8148}, {',', 0x8143}, {'.', 0x8144}, {'/', 0x815E},
    {':', 0x8146},  {';', 0x8147}, {'(', 0x8169}, {')', 0x816A}, {'@', 0x8197}, {'[', 0x816D},
    {']', 0x816E},  {'{', 0x816F}, {'}', 0x8170}, {'*', 0x8196}, {'+', 0x817B}, {'-', 0x817C},
    {'^', 0x814F},  {'%', 0x8193}, {'#', 0x8194}, {'`', 0x814D}, {'~', 0x8160}, {'"', 0x8168},
    {'\'', 0x8166}, {'=', 0x8181}, {'&', 0x8195}, {'|', 0x8162}, {'_', 0x8151}, {'\\', 0x815F},
};
// Lead byte and first trail bytes of the full-width letters and digits.
constexpr uint16_t kWideUpperA = 0x8260;
// Letters and digits each run without a gap, so one base and an offset suffice: 'C' gives 0x8260 +
// 2 = 0x8262.
constexpr uint16_t kWideLowerA = 0x8281;
constexpr uint16_t kWideZero = 0x824F;

// High byte first, the order in which SetName later tests for a lead byte.
std::string TwoBytes(uint16_t code) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string WideForm(char c) {
  if (c >= 'A' && c <= 'Z') return TwoBytes(kWideUpperA + (c - 'A'));
  if (c >= 'a' && c <= 'z') return TwoBytes(kWideLowerA + (c - 'a'));
  if (c >= '0' && c <= '9') return TwoBytes(kWideZero + (c - '0'));
  for (const TWideForm& form : kWideForms)
    if (form.Ascii == c) return TwoBytes(form.Code);
  // Unlisted characters become the blank, which therefore has to stay the first row of kWideForms.
  return TwoBytes(kWideForms[0].Code);
}

// No range check here: page 1, column 8, row 8 gives (1 x 9 + 8) x 10 + 8 = 178, while a column of
// 10 would silently land in the next row.
int32_t GridIndex(int32_t page, int32_t column, int32_t row) {
  return (page * kNameRows + row) * kNameColumns + column;
}

// Columns 7 and 9 of the label row are never assigned and stay empty, which is what marks them as
// places without an entry. Blank cells elsewhere hold a double-byte blank, so the cursor can rest
// on them.
std::array<std::string, kGridSize> BuildGrid() {
  std::array<std::string, kGridSize> grid;
  for (int32_t p = 0; p < kNamePages; ++p) {
    for (int32_t r = 0; r < kNameLabelRow; ++r) {
      const std::string_view row = kPageRows[p][r];
      for (int32_t c = 0; c < kNameColumns; ++c) {
        // Every table row has to be 20 characters long; column 3, for instance, is characters 6
        // and 7.
        const std::string_view cell = row.substr(c * kNameCellBytes, kNameCellBytes);
        grid[GridIndex(p, c, r)] = cell[0] == kGlyphMark ? std::string(cell) : WideForm(cell[0]);
      }
    }
    for (int32_t c = 0; c < kNamePageColumn; ++c)
      grid[GridIndex(p, c, kNameLabelRow)] = WideForm(' ');
    grid[GridIndex(p, kNamePageColumn, kNameLabelRow)] = kPageLabels[p];
    grid[GridIndex(p, kNameDoneColumn, kNameLabelRow)] = kDoneLabel;
  }
  return grid;
}

// A "$" followed by a letter names a glyph of the extended glyph sheet.
bool IsGlyphPair(const std::string& text, size_t at) {
  // The length is tested first, so a "$" as the last byte is rejected without reading past the
  // end.
  if (at + 1 >= text.size() || text[at] != kGlyphMark) return false;
  const char c = text[at + 1];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr int32_t kViewX = 96;
constexpr int32_t kViewY = 40;
constexpr int32_t kViewWidth = 192;
constexpr int32_t kViewHeight = 32;
// Six cells of 16 pixels from here end at 144, where the cursor stands behind a full name.
constexpr int32_t kViewLeft = 48;
constexpr int32_t kViewCellWidth = 16;

constexpr int32_t kGridX = 32;
constexpr int32_t kGridY = 72;
constexpr int32_t kGridWidth = 256;
constexpr int32_t kGridHeight = 160;
constexpr int32_t kGridColumnWidth = 24;
// The right half of the grid sits 6 pixels further right.
constexpr int32_t kGridLeftHalf = 5;
constexpr int32_t kGridRightGap = 6;
constexpr int32_t kCellWidth = 12;
// Wider than the 24-pixel column step, so a label runs over the place to its right, which has no
// entry.
constexpr int32_t kLabelWidth = 36;

int32_t CellX(int32_t column) {
  return column * kGridColumnWidth + TKivWindow::kBorder +
         (column >= kGridLeftHalf ? kGridRightGap : 0);
}

int32_t CellY(int32_t row) {
  return row * TKivWindow::kRowHeight + TKivWindow::kItemTop;
}

bool Repeated(int32_t input) {
  return MainInput && (MainInput->Repeat & InputBit(input)) != 0;
}

// The second addition is for negative values, as % keeps the sign: Wrap(-1, 9) is (-1 + 9) % 9 =
// 8.
int32_t Wrap(int32_t value, int32_t n) {
  return ((value % n) + n) % n;
}

}  // namespace

const std::string& NameGridEntry(int32_t page, int32_t column, int32_t row) {
  // Built on the first call and kept, so the returned references stay valid; `none` is static for
  // the same reason.
  static const std::array<std::string, kGridSize> grid = BuildGrid();
  static const std::string none;
  if (page < 0 || page >= kNamePages || column < 0 || column >= kNameColumns || row < 0 ||
      row >= kNameRows)
    return none;
  return grid[GridIndex(page, column, row)];
}

// --- Name view

void TKivNameViewWindow::OpenView() {
  // Has to precede SetName, whose Refresh returns without drawing while the window is not created.
  Open(kViewX, kViewY, kViewWidth, kViewHeight, false);
  ItemLeft = kViewLeft;
  ItemWidth = kCellWidth;
  ItemCount = 1;
  SetCursorVisible(true);
  SetName({});
}

void TKivNameViewWindow::SetName(const std::string& name) {
  EnteredName = name;
  for (int32_t i = 0; i < kNameCells; ++i) {
    const size_t at = static_cast<size_t>(i) * kNameCellBytes;
    // Ends the check where no whole cell is left, so both bytes of a tested cell exist.
    if (EnteredName.size() < at + kNameCellBytes) break;
    if (!IsLeadByte(static_cast<uint8_t>(EnteredName[at])) && !IsGlyphPair(EnteredName, at)) {
      // Everything from the first bad cell on is dropped: "$Axy" keeps "$A", since 'x' is neither
      // a lead byte nor the mark.
      EnteredName.resize(at);
      break;
    }
  }
  // A name longer than six cells (from elsewhere) keeps the cursor inside the window.
  const int32_t cells =
      static_cast<int32_t>(std::min<size_t>(EnteredName.size() / kNameCellBytes, kNameCells));
  // Two cells put the cursor at 2 x 16 + 48 = 80.
  ItemLeft = cells * kViewCellWidth + kViewLeft;
  BlinkCounter = 0;
  Refresh();
}

void TKivNameViewWindow::Refresh() {
  if (!IsCreated()) return;
  WindowSheet.CopyFrom(0, 0, BackgroundSheet.GetBounds(), BackgroundSheet);
  // Background and contents are both reset first, so a shortened name leaves no old characters
  // behind.
  ContentsSheet.FillRect(ContentsSheet.GetBounds(), 0);
  for (int32_t i = 0; i < kNameCells; ++i) {
    const size_t at = static_cast<size_t>(i) * kNameCellBytes;
    if (at >= EnteredName.size()) break;
    DrawText(kViewLeft + kViewCellWidth * i, kItemTop, EnteredName.substr(at, kNameCellBytes),
             kNormalColor, true);
  }
}

// --- Grid

void TKivNameInputWindow::OpenGrid() {
  Open(kGridX, kGridY, kGridWidth, kGridHeight, false);
  ItemCount = 1;
  // Set before SetCell, which looks up the entry on this page to choose the cursor width.
  GridPage = 0;
  SetActive(true);
  SetCell(0, 0);
  Refresh();
}

void TKivNameInputWindow::SetCell(int32_t column, int32_t row) {
  // Runs while ItemLeft, ItemTop and ItemWidth still describe the old place.
  RedrawItem(0, false);
  GridColumn = column;
  GridRow = row;
  ItemLeft = CellX(column);
  ItemTop = CellY(row);
  // Comes after GridColumn and GridRow are set, because CurrentEntry reads them.
  ItemWidth = CurrentEntry().starts_with(kLabelMark) ? kLabelWidth : kCellWidth;
  BlinkCounter = 0;
}

// The cursor can stay where it is, as labels and empty places sit at the same positions on both
// pages. A page outside 0 and 1 would show an empty grid.
void TKivNameInputWindow::SetPage(int32_t page) {
  GridPage = page;
  Refresh();
}

const std::string& TKivNameInputWindow::CurrentEntry() const {
  return NameGridEntry(GridPage, GridColumn, GridRow);
}

void TKivNameInputWindow::Refresh() {
  if (!IsCreated()) return;
  WindowSheet.CopyFrom(0, 0, BackgroundSheet.GetBounds(), BackgroundSheet);
  ContentsSheet.FillRect(ContentsSheet.GetBounds(), 0);
  for (int32_t r = 0; r < kNameRows; ++r)
    for (int32_t c = 0; c < kNameColumns; ++c) {
      const std::string& entry = NameGridEntry(GridPage, c, r);
      if (!entry.empty()) DrawText(CellX(c), CellY(r), entry, kNormalColor, true);
    }
}

void TKivNameInputWindow::Update() {
  TKivWindow::Update();
  if (!IsOpen() || !Active) return;
  int32_t column = GridColumn, row = GridRow;
  const bool right = Repeated(kInputRight), left = Repeated(kInputLeft);
  if (Repeated(kInputDown)) row = Wrap(row + 1, kNameRows);
  if (Repeated(kInputUp)) row = Wrap(row - 1, kNameRows);
  if (right) column = Wrap(column + 1, kNameColumns);
  if (left) column = Wrap(column - 1, kNameColumns);
  // Captures by reference, so each call tests the column and row as changed so far.
  auto empty = [&] { return NameGridEntry(GridPage, column, row).empty(); };
  if (empty()) {
    // Only the places right of the labels are empty: step over them in the direction of
    // travel, or back onto the label when moving up or down.
    if (right) column = Wrap(column + 1, kNameColumns);
    if (left) column = Wrap(column - 1, kNameColumns);
    // Moving down from column 7 of row 7 meets an empty place with no sideways input, and this
    // lands on the label at column 6.
    if (empty()) column = Wrap(column - 1, kNameColumns);
  }
  // Opposite inputs cancel out, and then neither the sound nor the blink restart happens.
  if (column != GridColumn || row != GridRow) {
    GameSystem->PlaySound(GameSystem->GetCursorSound());
    SetCell(column, row);
  }
}

}  // namespace tessel
