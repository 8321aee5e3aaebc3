#include "scenes/windows/window.h"

#include <algorithm>

#include "database/battle_settings.h"
#include "database/database.h"
#include "media/display/draw.h"
#include "media/input/multi_input.h"
#include "state/system.h"

namespace tessel {
namespace {

// The battle settings' value of the small window layout.
constexpr int32_t kSmallWindowsOn = 1;

// The cursor frame of an inactive cursor, which does not blink.
constexpr int32_t kStillCursorFrame = 1;
// Half-width text cells and their glyph rows, for the direct copy of DrawText.
constexpr int32_t kTextCellWidth = 6;
constexpr int32_t kTextTop = 2;
constexpr int32_t kTextHeight = 13;
// The arrows are 16 pixels wide and 8 high.
constexpr int32_t kArrowHalfWidth = 8;
constexpr int32_t kArrowHeight = 8;

// Windows live while the system state does: its graphic paints them and its scene code
// and the battle settings choose their layout.
TKivSystemGraphic& Skin() {
  return GameSystem->Graphic;
}

bool SmallLayout() {
  return GameSystem->SceneCode == scnBattle && DbBattle->SmallWindows == kSmallWindowsOn;
}

bool TranslucentLayout() {
  const uint8_t scene = GameSystem->SceneCode;
  return DbBattle->TranslucentWindows != 0 && (scene == scnField || scene == scnBattle);
}

// Modulo that stays in 0 .. n - 1 for negative values too.
int32_t Wrap(int32_t value, int32_t n) {
  const int32_t r = value % n;
  return r < 0 ? r + n : r;
}

bool Repeated(int32_t input) {
  return MainInput && (MainInput->Repeat & InputBit(input)) != 0;
}

}  // namespace

TKivWindow::TKivWindow() {
  WindowSheet.Transparent = true;
  ContentsSheet.Transparent = true;
}

TRect TKivWindow::GetItemRect(int32_t index) const {
  const int32_t c = Wrap(index, Columns), r = (index - c) / Columns;
  const int32_t left = c * ColumnWidth + ItemLeft - 4;
  const int32_t top = (r - TopRow) * RowHeight + ItemTop;
  return TRect{left, top, left + ItemWidth + 8, top + ItemHeight};
}

TRect TKivWindow::GetContentsRect(int32_t index) const {
  const int32_t c = Wrap(index, Columns), r = (index - c) / Columns;
  const int32_t left = c * ColumnWidth + ItemLeft - 4;
  const int32_t top = Wrap(r, Rows + 1) * RowHeight + ItemTop;
  return TRect{left, top, left + ItemWidth + 8, top + ItemHeight};
}

void TKivWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  (void)x;
  (void)y;
  (void)index;
}

void TKivWindow::DrawRingItem(int32_t index) {
  const TRect rect = GetContentsRect(index);
  ContentsSheet.FillRect(rect, 0);
  if (index < ItemCount) DrawItem(rect.Left + 4, rect.Top, index);
}

void TKivWindow::ScrollDown() {
  for (int32_t c = 0; c < Columns; ++c) DrawRingItem((TopRow + Rows) * Columns + c);
  ++TopRow;
  ScrollOffset = -RowHeight;
}

void TKivWindow::ScrollUp() {
  for (int32_t c = 0; c < Columns; ++c) DrawRingItem((TopRow - 1) * Columns + c);
  --TopRow;
  ScrollOffset = RowHeight;
}

void TKivWindow::MoveCursor() {
  if (Columns != 1) {
    if (Repeated(kInputDown) &&
        (Index < ItemCount - Columns || (TopRow + Rows) * Columns < ItemCount))
      Index = std::min(ItemCount - 1, Index + Columns);
    if (Repeated(kInputUp) && Index >= Columns) Index = std::max(0, Index - Columns);
    if (Repeated(kInputRight)) Index = std::min(ItemCount - 1, Index + 1);
    if (Repeated(kInputLeft)) Index = std::max(0, Index - 1);
  } else if (CustomCursor) {
    MoveCursorCustom();
  } else if (ItemCount > Rows) {
    if (Repeated(kInputDown)) Index = std::min(ItemCount - 1, Index + 1);
    if (Repeated(kInputUp)) Index = std::max(0, Index - 1);
  } else if (ItemCount > 0) {
    // Every item is visible: the cursor wraps around the list.
    if (Repeated(kInputDown)) Index = (Index + 1) % ItemCount;
    if (Repeated(kInputUp)) Index = (Index + ItemCount - 1) % ItemCount;
  }
  if (Index < 0) Index = 0;
  if (Index < TopRow * Columns)
    ScrollUp();
  else if (Index >= (TopRow + Rows) * Columns)
    ScrollDown();
}

void TKivWindow::DrawContents() {
  WindowSheet.CopyFrom(0, 0, BackgroundSheet.GetBounds(), BackgroundSheet);
  const int32_t ring = (Rows + 1) * RowHeight;
  const int32_t band = Rows * RowHeight;
  const int32_t start = Wrap(Wrap(TopRow, Rows + 1) * RowHeight + ScrollOffset, ring);
  // The band may run past the ring's end; its rest continues from the ring's start.
  const int32_t first = std::min(band, ring - start);
  WindowSheet.CopyFrom(0, ItemTop, TRect{0, ItemTop + start, Width, ItemTop + start + first},
                       ContentsSheet);
  if (first < band)
    WindowSheet.CopyFrom(0, ItemTop + first, TRect{0, ItemTop, Width, ItemTop + band - first},
                         ContentsSheet);
}

void TKivWindow::MoveCursorCustom() {}

void TKivWindow::Refresh() {
  WindowSheet.CopyFrom(0, 0, BackgroundSheet.GetBounds(), BackgroundSheet);
  ContentsSheet.FillRect(ContentsSheet.GetBounds(), 0);
  const int32_t first = TopRow * Columns;
  for (int32_t k = first; k < first + Rows * Columns; ++k) {
    if (k < ItemCount) {
      const TRect rect = GetContentsRect(k);
      DrawItem(rect.Left + 4, rect.Top, k);
    }
    RedrawItem(k, false);
  }
}

void TKivWindow::Close() {
  SetCursorVisible(false);
  OpenStep = 0;
  CloseStep = 0;
  WindowSheet.FreePixels();
  BackgroundSheet.FreePixels();
  ContentsSheet.FreePixels();
  BackSheet.FreePixels();
}

void TKivWindow::StartClose() {
  if (!IsCreated()) return;
  Refresh();
  SetCursorVisible(false);
  OpenStep = 0;
  CloseStep = 1;
}

void TKivWindow::Update() {
  ++FrameCounter;
  if (CloseStep >= 1 && CloseStep < kCloseSteps)
    ++CloseStep;
  else if (OpenStep >= 1 && OpenStep < kOpenSteps)
    ++OpenStep;
  if (CloseStep >= kCloseSteps) {
    // A window reopened during its close stays open once the squash has run out.
    if (OpenStep == 0) Close();
    CloseStep = 0;
  }
  if (!IsOpen() || !CursorVisible) return;

  if (ScrollOffset == 0) {
    if (Active) {
      const int32_t old = Index;
      MoveCursor();
      if (Index != old) {
        GameSystem->PlaySound(GameSystem->GetCursorSound());
        RedrawItem(old, false);
        BlinkCounter = 0;
      }
    }
    if (BlinkCounter % kBlinkFrames == 0) RedrawItem(Index, true);
    ++BlinkCounter;
  }
  if (ScrollOffset != 0) {
    ScrollOffset = ScrollOffset < 0 ? std::min(0, ScrollOffset + kScrollStep)
                                    : std::max(0, ScrollOffset - kScrollStep);
    if (ScrollOffset == 0) {
      DrawContents();
      BlinkCounter = 0;
      RedrawItem(Index, false);
    }
  }
}

TRect TKivWindow::SquashedRect() const {
  // The squash removes Height x f rows at the top and at the bottom, f running from 1/2 (a
  // flat line) to 0 while opening and back while closing. Kept in integers as Height x n
  // div 14 so that exact halves and sevenths never lose a pixel to rounding.
  constexpr int32_t kSteps = kOpenSteps - 1;
  int32_t cut = 0;
  if (CloseStep >= kCloseSteps)
    cut = Height / 2;
  else if (CloseStep >= 1)
    cut = Height * CloseStep / (2 * kSteps);
  else if (OpenStep >= 1)
    cut = Height * (kOpenSteps - OpenStep) / (2 * kSteps);
  return TRect{X, Y + cut, X + Width, Y + Height - cut};
}

void TKivWindow::DrawArrows() {
  if ((FrameCounter / kArrowFrames) % 2 != 0) return;
  TVellumBoard& board = MainDraw->Board();
  const int32_t x = X + Width / 2 - kArrowHalfWidth;
  if (TopRow > 0) Skin().DrawUpArrow(board, x, Y);
  if ((TopRow + Rows) * Columns < ItemCount)
    Skin().DrawDownArrow(board, x, Y + Height - kArrowHeight);
}

void TKivWindow::Draw() {
  if (!IsCreated()) return;
  if (ScrollOffset != 0) DrawContents();
  TVellumBoard& board = MainDraw->Board();
  const TRect dest = SquashedRect();
  if (Transparent == 0) board.StretchDraw(dest, BackSheet, BackSheet.GetBounds());
  board.StretchDraw(dest, WindowSheet, WindowSheet.GetBounds());
  DrawArrows();
}

void TKivWindow::DrawText(int32_t x, int32_t y, const std::string& text, int32_t color,
                          bool direct) {
  Skin().DrawText(ContentsSheet, x, y, text, color);
  if (direct && TopRow == 0) {
    const int32_t width = kTextCellWidth * static_cast<int32_t>(text.size()) + 1;
    const TRect area{x, y + kTextTop, x + width, y + kTextTop + kTextHeight};
    WindowSheet.CopyFrom(area.Left, area.Top, area, ContentsSheet);
  }
}

void TKivWindow::Open(int32_t x, int32_t y, int32_t width, int32_t height, bool animate) {
  X = x;
  Y = y;
  Width = width;
  Height = height;
  const bool small = SmallLayout();
  RowHeight = small ? kSmallRowHeight : kRowHeight;
  ItemTop = small ? kSmallItemTop : kItemTop;
  ItemHeight = small ? kSmallItemHeight : kItemHeight;
  if (Columns < 1) Columns = 1;
  ColumnWidth = Width / Columns;
  // A box lower than its border holds no rows (and the ring keeps one slot).
  Rows = std::max(0, (Height - 2 * kBorder) / RowHeight);
  ItemLeft = kBorder;
  ItemWidth = ColumnWidth - 2 * kBorder;
  ItemCount = Rows;
  Index = 0;
  TopRow = 0;
  ScrollOffset = 0;
  CursorVisible = false;
  Active = false;
  BlinkCounter = 0;
  FrameCounter = 0;
  LineTop = kItemTop;
  LineHeight = kRowHeight;
  Transparent = GameSystem->MessageTransparent;

  WindowSheet.SetSize(Width, Height);
  BackgroundSheet.SetSize(Width, Height);
  BackSheet.SetSize(Width, Height);
  ContentsSheet.SetSize(Width, Height + RowHeight);
  WindowSheet.Transparent = true;

  TKivSystemGraphic& skin = Skin();
  const bool translucent = TranslucentLayout();
  WindowSheet.Palette = skin.SystemSheet().Palette;
  WindowSheet.RebuildColors();
  WindowSheet.FillRect(WindowSheet.GetBounds(), 0);
  if (translucent)
    skin.DrawWindowFrame(WindowSheet, 0, 0, Width, Height);
  else
    skin.DrawWindow(WindowSheet, 0, 0, Width, Height);

  BackgroundSheet.Palette = WindowSheet.Palette;
  BackgroundSheet.RebuildColors();
  BackgroundSheet.CopyFrom(0, 0, WindowSheet.GetBounds(), WindowSheet);
  ContentsSheet.Palette = WindowSheet.Palette;
  ContentsSheet.RebuildColors();
  ContentsSheet.FillRect(ContentsSheet.GetBounds(), 0);
  ContentsSheet.Transparent = true;

  if (translucent) {
    BackSheet.Palette = WindowSheet.Palette;
    BackSheet.Opacity = kBackOpacity;
    BackSheet.RebuildColors();
    skin.DrawWindowBack(BackSheet, 0, 0, Width, Height);
  } else {
    // Never painted outside the translucent mode: index 0 of a black palette, an opaque
    // black box under the skin. Cleared in case an earlier opening painted it.
    BackSheet.Clear();
    BackSheet.Opacity = 255;
  }

  OpenStep = animate ? 1 : kOpenSteps;
  if (CloseStep == 1) CloseStep = 0;
}

void TKivWindow::OpenAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate) {
  Open(x, y, width, height, animate);
  Refresh();
}

bool TKivWindow::IsCreated() const {
  return WindowSheet.Width() > 0;
}

bool TKivWindow::IsOpen() const {
  return IsCreated() && CloseStep == 0 && OpenStep == kOpenSteps;
}

void TKivWindow::RedrawItem(int32_t index, bool withCursor) {
  const TRect rect = GetItemRect(index);
  WindowSheet.CopyFrom(rect.Left, rect.Top, rect, BackgroundSheet);
  if (CursorVisible && withCursor)
    Skin().DrawCursor(WindowSheet, rect,
                      Active ? (BlinkCounter / kBlinkFrames) % 2 : kStillCursorFrame);
  WindowSheet.CopyFrom(rect.Left, rect.Top, GetContentsRect(index), ContentsSheet);
}

void TKivWindow::SetIndex(int32_t index) {
  RedrawItem(Index, false);
  Index = std::min(index, ItemCount - 1);
  // An empty list keeps the cursor on 0 and the list unscrolled.
  if (Index < 0) Index = 0;
  if (TopRow * Columns > Index)
    SetTopRow(Index / Columns);
  else if ((TopRow + Rows) * Columns <= Index)
    SetTopRow(Index / Columns - Rows + 1);
}

void TKivWindow::SetTopRow(int32_t row) {
  TopRow = row;
  Refresh();
}

void TKivWindow::SetCursorVisible(bool visible) {
  CursorVisible = visible;
  if (!visible) Active = false;
  BlinkCounter = 0;
  RedrawItem(Index, true);
}

void TKivWindow::SetActive(bool active) {
  Active = active;
  if (active) CursorVisible = true;
  BlinkCounter = 0;
  RedrawItem(Index, true);
}

}  // namespace tessel
