#pragma once

#include <cstdint>
#include <string>

#include "media/sheet.h"
#include "platform/geometry.h"

namespace tessel {

// The source unit that assertions of the windows name.
inline constexpr const char* kWindowsAssertUnit = "GameWindows";

// The base of every window of the game: a box painted with the system graphic's window
// skin, a grid of items in one or more columns, a blinking selection cursor moved by the
// arrow keys, scrolling by whole rows that slides over four frames, blinking up and down
// arrows while rows are hidden, and an open and close animation that squashes the box
// vertically.
//
// The base draws nothing inside the items: a derived window draws each item into the
// contents sheet (DrawItem) and the base composes it with the skin and the cursor. Row r of
// the list lives in slot r mod (Rows + 1) of the contents ring, so the visible rows and the
// row scrolling in or out fit at once.
//
// All four sheets hold colour indices of the system graphic's palette (GameSystem's
// Graphic). Windows run on the main thread, updated and drawn from their scene. No
// operation raises for the window's own reasons; item indices outside 0 .. ItemCount - 1
// are never drawn.
class TKivWindow {
 public:
  // Pixels of the border around the items.
  static constexpr int32_t kBorder = 8;
  // Row height and item placement of the normal and the small battle layout.
  static constexpr int32_t kRowHeight = 16;
  static constexpr int32_t kSmallRowHeight = 15;
  static constexpr int32_t kItemTop = 8;
  static constexpr int32_t kSmallItemTop = 3;
  static constexpr int32_t kItemHeight = 16;
  static constexpr int32_t kSmallItemHeight = 14;
  // OpenStep of a fully open window; CloseStep of a finished close.
  static constexpr int32_t kOpenSteps = 8;
  static constexpr int32_t kCloseSteps = 8;
  // Frames per cursor blink phase; pixels the scroll band moves a frame; frames per arrow
  // blink phase.
  static constexpr int32_t kBlinkFrames = 10;
  static constexpr int32_t kScrollStep = 4;
  static constexpr int32_t kArrowFrames = 20;
  // Opacity of the translucent background.
  static constexpr int32_t kBackOpacity = 160;
  // Text colours of the system graphic that every window uses: normal text, labels and
  // entries that cannot be chosen now.
  static constexpr int32_t kNormalColor = 0;
  static constexpr int32_t kLabelColor = 1;
  static constexpr int32_t kDisabledColor = 3;

  // Creates the four sheets, empty; Columns 1. The window is closed (no pixels).
  TKivWindow();
  virtual ~TKivWindow() = default;
  TKivWindow(const TKivWindow&) = delete;
  TKivWindow& operator=(const TKivWindow&) = delete;

  // --- Overridable operations, in the order derived windows know them by.

  // Item rectangle of item `index` on the window sheet (the cursor's place); left, top,
  // right, bottom with right and bottom exclusive.
  virtual TRect GetItemRect(int32_t index) const;
  // Rectangle of item `index` inside the contents ring.
  virtual TRect GetContentsRect(int32_t index) const;
  // Draws item `index` with its top left at (x, y) of the contents sheet. Base: nothing.
  virtual void DrawItem(int32_t x, int32_t y, int32_t index);
  // Draws the row below the visible ones into the ring, moves TopRow down one and starts
  // the band sliding up from -RowHeight.
  virtual void ScrollDown();
  // Draws the row above into the ring, moves TopRow up one and starts the band sliding
  // down from +RowHeight.
  virtual void ScrollUp();
  // Applies this frame's repeated arrow keys to Index by the window's layout rules and
  // scrolls when the cursor leaves the visible rows.
  virtual void MoveCursor();
  // Recomposes the window sheet from the skin and the visible band of the contents ring,
  // displaced by ScrollOffset. The cursor is not drawn here.
  virtual void DrawContents();
  // Cursor keys of a one-column window with CustomCursor set. Base: nothing.
  virtual void MoveCursorCustom();
  // Redraws every visible item into a fresh contents ring and the window sheet.
  virtual void Refresh();
  // Hides the window at once and releases its pixels.
  virtual void Close();
  // Starts the close animation; the window closes on the 7th following update. Nothing
  // unless the window is created.
  virtual void StartClose();
  // Once a frame: the open and close animations, and while open with the cursor visible
  // the cursor keys (when active), the cursor blink and the scroll slide.
  virtual void Update();
  // Draws the window onto the screen board, squashed while opening or closing, with the
  // arrows while rows are hidden.
  virtual void Draw();
  // Text in colour 0..19 into the contents sheet at (x, y). With `direct` and TopRow 0 the
  // text's area is also copied onto the window sheet, so it shows without a Refresh.
  virtual void DrawText(int32_t x, int32_t y, const std::string& text, int32_t color, bool direct);

  // --- Fixed operations

  // Lays the window out at (x, y), width x height on the screen and paints the skin; the
  // cursor is hidden, Index and TopRow 0, ItemCount Rows. `animate` false shows the window
  // fully open at once. A close that has not had its first update yet is cancelled.
  void Open(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
  // Open over a screen rectangle.
  void Open(const TRect& rect, bool animate) {
    Open(rect.Left, rect.Top, rect.Width(), rect.Height(), animate);
  }
  // Open, then Refresh.
  void OpenAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
  // True from Open until Close (the window sheet has pixels).
  bool IsCreated() const;
  // Created, fully open and not closing.
  bool IsOpen() const;
  // Restores item `index` from the skin, with the cursor under it when `withCursor` and the
  // cursor is visible (blinking when active), then the item's contents over it.
  void RedrawItem(int32_t index, bool withCursor);
  // Moves the cursor to `index` (at most the last item; on an empty list 0) and scrolls so
  // that it is visible. The cursor reappears at the next blink step.
  void SetIndex(int32_t index);
  // Makes `row` the first visible row and redraws.
  void SetTopRow(int32_t row);
  // Shows or hides the cursor; hiding also deactivates. Restarts the blink.
  void SetCursorVisible(bool visible);
  // Makes the window take cursor keys or not; activating also shows the cursor. Restarts
  // the blink.
  void SetActive(bool active);
  // The screen rectangle the window is stretched onto: the whole box when open, squashed
  // toward its middle row while opening or closing.
  TRect SquashedRect() const;
  // The up arrow while TopRow > 0 and the down arrow while rows below are hidden, both
  // blinking every 20 updates, at full size onto the screen board.
  void DrawArrows();

  // --- Fields, set by Open and read and tuned by derived windows.

  // Item columns; derived windows set 2 or more before Open.
  int32_t Columns = 1;
  // The composed window (skin, items, cursor), drawn to the screen; index 0 not drawn.
  TVellumSheet WindowSheet;
  // The painted skin, to erase items and the cursor.
  TVellumSheet BackgroundSheet;
  // The contents ring: Width x (Height + RowHeight), Rows + 1 item rows; index 0 not drawn.
  TVellumSheet ContentsSheet;
  // Position on the 320 x 240 screen and size in pixels.
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t ColumnWidth = 0;  // Width div Columns
  int32_t RowHeight = kRowHeight;
  int32_t Rows = 0;  // visible rows: (Height - 16) div RowHeight
  int32_t ItemLeft = kBorder;
  int32_t ItemTop = kItemTop;
  int32_t ItemWidth = 0;  // ColumnWidth - 16
  int32_t ItemHeight = kItemHeight;
  int32_t ItemCount = 0;
  int32_t Index = 0;   // item under the cursor
  int32_t TopRow = 0;  // first visible row
  // Pixels by which the visible rows are still displaced while scrolling: -RowHeight after
  // scrolling down, +RowHeight after scrolling up, moving to 0 by 4 a frame.
  int32_t ScrollOffset = 0;
  bool CursorVisible = false;
  bool Active = false;       // takes cursor keys; an active cursor blinks
  int32_t BlinkCounter = 0;  // frames since the cursor was last restarted
  int32_t OpenStep = 0;      // 0 closed, 1..7 opening, 8 open
  int32_t CloseStep = 0;     // 0 not closing, 1..7 closing
  int32_t FrameCounter = 0;  // updates since creation; paces the arrows
  // The skin background alone at opacity 160, for the translucent background mode.
  TVellumSheet BackSheet;
  // Free layout values for derived windows; 8 and 16 after Open.
  int32_t LineTop = kItemTop;
  int32_t LineHeight = kRowHeight;
  // The system state's message transparency, taken at Open; not 0: no back sheet drawn.
  int32_t Transparent = 0;
  // A one-column window hands cursor keys to MoveCursorCustom instead of the base rules.
  bool CustomCursor = false;

 protected:
  // Fills item `index`'s contents rectangle with index 0 and draws the item there when it
  // is in the list: the row entering the ring during a scroll.
  void DrawRingItem(int32_t index);
};

}  // namespace tessel
