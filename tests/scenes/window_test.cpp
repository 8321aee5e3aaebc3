#include "scenes/windows/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/battle_settings.h"
#include "tests/scenes/sound_log.h"
#include "tests/scenes/window_fixture.h"

namespace tessel {
namespace {

// Item k is a solid block of index kItemInk + k filling its contents rectangle.
constexpr uint8_t kItemInk = 100;

class TBlockWindow : public TKivWindow {
 public:
  void DrawItem(int32_t x, int32_t y, int32_t index) override {
    ContentsSheet.FillRect({x, y, x + ItemWidth, y + ItemHeight},
                           static_cast<uint8_t>(kItemInk + index));
    Drawn.push_back(index);
  }
  // Opens fully at once with `count` items, active, cursor on the first.
  void OpenList(int32_t x, int32_t y, int32_t width, int32_t height, int32_t count) {
    Open(x, y, width, height, false);
    ItemCount = count;
    Refresh();
    SetActive(true);
  }
  std::vector<int32_t> Drawn;
};

class WindowTest : public test::WindowGameTest {
 protected:
  // The window sheet's index at (x, y).
  static uint8_t SheetAt(const TVellumSheet& sheet, int32_t x, int32_t y) {
    return sheet.ScanLine(y)[x];
  }
  // The screen rows the window covers in column x.
  std::vector<int32_t> CoveredRows(int32_t x) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < 240; ++y)
      if (ScreenAt(x, y) != kUntouched) rows.push_back(y);
    return rows;
  }
  TBlockWindow window_;
};

TEST_F(WindowTest, LayoutGivesFourRowsAtHeight80InBothRowHeights) {
  const struct {
    uint8_t scene;
    int32_t small;
    int32_t rowHeight, itemTop, itemHeight;
  } cases[] = {
      {scnField, 0, 16, 8, 16},
      {scnField, 1, 16, 8, 16},  // the small layout is the battle's only
      {scnBattle, 0, 16, 8, 16},
      {scnBattle, 1, 15, 3, 14},
  };
  for (const auto& c : cases) {
    EnterScene(c.scene);
    DbBattle->SmallWindows = c.small;
    TKivWindow window;
    window.Columns = 2;
    window.Open(10, 20, 300, 80, true);
    EXPECT_EQ(window.Rows, 4) << int{c.scene} << " " << c.small;
    EXPECT_EQ(window.RowHeight, c.rowHeight);
    EXPECT_EQ(window.ItemTop, c.itemTop);
    EXPECT_EQ(window.ItemHeight, c.itemHeight);
    EXPECT_EQ(window.ColumnWidth, 150);
    EXPECT_EQ(window.ItemWidth, 134);
    EXPECT_EQ(window.ItemCount, 4);
    EXPECT_EQ(window.ContentsSheet.Height(), 80 + c.rowHeight);
    EXPECT_EQ(window.OpenStep, 1);
    EXPECT_TRUE(window.IsCreated());
    EXPECT_FALSE(window.IsOpen());
    // Item 5 is row 2, right column; row 7 lives in ring slot 7 mod 5.
    EXPECT_EQ(window.GetItemRect(5), (TRect{154, 2 * c.rowHeight + c.itemTop, 154 + 142,
                                            2 * c.rowHeight + c.itemTop + c.itemHeight}));
    window.TopRow = 3;
    EXPECT_EQ(window.GetItemRect(14).Top, 4 * c.rowHeight + c.itemTop);
    EXPECT_EQ(window.GetContentsRect(14).Top, 2 * c.rowHeight + c.itemTop);
  }
}

TEST_F(WindowTest, CursorKeysFollowTheLayoutRules) {
  const struct {
    int32_t columns, height, items, start, key;
    int32_t index, topRow;
  } cases[] = {
      // One column, all items visible: wraps both ways.
      {1, 80, 3, 2, kInputDown, 0, 0},
      {1, 80, 3, 0, kInputUp, 2, 0},
      // One column, more items than rows: stops at the ends, scrolls past the view.
      {1, 80, 6, 5, kInputDown, 5, 2},
      {1, 80, 6, 0, kInputUp, 0, 0},
      {1, 80, 6, 3, kInputDown, 4, 1},
      // No items: the cursor stays on 0.
      {1, 80, 0, 0, kInputDown, 0, 0},
      {2, 80, 0, 0, kInputRight, 0, 0},
      // Two columns, 7 items: down from item 5 only while rows are hidden below.
      {2, 80, 7, 5, kInputDown, 5, 0},
      {2, 64, 7, 5, kInputDown, 6, 1},
      {2, 80, 7, 1, kInputDown, 3, 0},
      {2, 80, 7, 1, kInputUp, 1, 0},
      {2, 80, 7, 3, kInputUp, 1, 0},
      {2, 80, 7, 6, kInputRight, 6, 0},
      {2, 80, 7, 3, kInputRight, 4, 0},
      {2, 80, 7, 0, kInputLeft, 0, 0},
      {2, 80, 7, 4, kInputLeft, 3, 0},
  };
  for (const auto& c : cases) {
    TBlockWindow window;
    window.Columns = c.columns;
    window.OpenList(0, 0, 160, c.height, c.items);
    window.SetIndex(c.start);
    Repeat(c.key);
    window.Update();
    EXPECT_EQ(window.Index, c.index)
        << c.columns << " columns, " << c.items << " items from " << c.start << " key " << c.key;
    EXPECT_EQ(window.TopRow, c.topRow)
        << c.columns << " columns, " << c.items << " items from " << c.start << " key " << c.key;
  }
}

TEST_F(WindowTest, CursorSoundPlaysOnlyWhenTheCursorMoves) {
  AddResource("Sound", "tick.wav");
  TKivSound tick;
  tick.FileName = "tick";
  system_.SetCursorSound(tick);
  test::TSoundLog log;
  TKivgAudio* const savedAudio = system_.Audio;
  system_.Audio = &log;
  window_.OpenList(0, 0, 96, 80, 6);
  window_.SetIndex(5);
  Repeat(kInputDown);
  window_.Update();  // already on the last item
  EXPECT_TRUE(log.Played.empty());
  Repeat(kInputUp);
  window_.Update();
  EXPECT_EQ(window_.Index, 4);
  EXPECT_EQ(log.Played.size(), 1u);
  system_.Audio = savedAudio;
}

TEST_F(WindowTest, InactiveOrHiddenCursorIgnoresKeys) {
  window_.OpenList(0, 0, 160, 80, 3);
  Repeat(kInputDown);
  window_.SetActive(false);
  window_.Update();
  EXPECT_EQ(window_.Index, 0);
  EXPECT_TRUE(window_.CursorVisible);
  window_.SetActive(true);
  window_.SetCursorVisible(false);
  EXPECT_FALSE(window_.Active);
  window_.Update();
  EXPECT_EQ(window_.Index, 0);
}

TEST_F(WindowTest, ScrollSlidesTheBandFourPixelsAFrameThroughRingSlotZero) {
  // Rows 4..7 sit in ring slots 4, 0, 1, 2; scrolling down makes row 5 (slot 0) the top and
  // slides row 4 out from the ring's last slot.
  window_.OpenList(40, 50, 64, 80, 10);
  window_.SetIndex(7);
  ASSERT_EQ(window_.TopRow, 4);
  window_.ScrollDown();
  window_.Index = 8;
  const int32_t expected[] = {-16, -12, -8, -4, 0};
  for (int32_t step = 0; step < 5; ++step) {
    const int32_t offset = expected[step];
    ASSERT_EQ(window_.ScrollOffset, offset) << "step " << step;
    ClearScreen();
    window_.Draw();
    // The new top row (5) starts -offset pixels below its place, row 4 just above it.
    const int32_t x = 40 + 20, top = 50 + 8 - offset;
    EXPECT_EQ(ScreenAt(x, top), window_.WindowSheet.Colors[kItemInk + 5]) << "step " << step;
    if (offset != 0) {
      EXPECT_EQ(ScreenAt(x, top - 1), window_.WindowSheet.Colors[kItemInk + 4]) << "step " << step;
    }
    // The band ends on the visible rows; row 8 enters at the bottom.
    EXPECT_EQ(ScreenAt(x, 50 + 8 + 64 - 1),
              window_.WindowSheet.Colors[kItemInk + 8 - (offset == -16)])
        << "step " << step;
    window_.Update();
  }
  EXPECT_EQ(window_.ScrollOffset, 0);
  EXPECT_EQ(window_.BlinkCounter, 1);
}

TEST_F(WindowTest, ScrollUpEntersFromAbove) {
  window_.OpenList(0, 0, 64, 80, 10);
  window_.SetIndex(9);
  ASSERT_EQ(window_.TopRow, 6);
  window_.SetIndex(6);
  Repeat(kInputUp);
  window_.Update();
  EXPECT_EQ(window_.Index, 5);
  EXPECT_EQ(window_.TopRow, 5);
  EXPECT_EQ(window_.ScrollOffset, 12);
  window_.Draw();
  // Row 5 comes down from above: its last 4 pixels show at the top of the band.
  EXPECT_EQ(SheetAt(window_.WindowSheet, 20, 8), kItemInk + 5);
  EXPECT_EQ(SheetAt(window_.WindowSheet, 20, 8 + 4), kItemInk + 6);
}

TEST_F(WindowTest, SetIndexClampsAndScrollsTheCursorIntoView) {
  window_.OpenList(0, 0, 64, 80, 10);
  window_.SetIndex(50);
  EXPECT_EQ(window_.Index, 9);
  EXPECT_EQ(window_.TopRow, 6);  // the last item on the last visible row
  window_.SetIndex(2);
  EXPECT_EQ(window_.TopRow, 2);
  window_.SetIndex(4);
  EXPECT_EQ(window_.TopRow, 2);
  // An empty list keeps the cursor on 0 and the list unscrolled.
  window_.SetIndex(8);
  window_.ItemCount = 0;
  window_.SetIndex(3);
  EXPECT_EQ(window_.Index, 0);
  EXPECT_EQ(window_.TopRow, 0);
  // Refresh draws only the items in the list.
  window_.ItemCount = 2;
  window_.Drawn.clear();
  window_.Refresh();
  EXPECT_EQ(window_.Drawn, (std::vector<int32_t>{0, 1}));
}

TEST_F(WindowTest, OpeningAndClosingSquashTheBox) {
  // Height 80 loses Height x f rows top and bottom: f runs 1/2 .. 0 opening, 1/14 .. 1/2
  // closing.
  const struct {
    int32_t openStep, closeStep, top, height;
  } cases[] = {
      {1, 0, 40, 0}, {2, 0, 34, 12}, {3, 0, 28, 24}, {4, 0, 22, 36}, {5, 0, 17, 46}, {6, 0, 11, 58},
      {7, 0, 5, 70}, {8, 0, 0, 80},  {0, 1, 5, 70},  {0, 4, 22, 36}, {0, 7, 40, 0},  {0, 8, 40, 0},
  };
  window_.Open(100, 60, 96, 80, true);
  for (const auto& c : cases) {
    window_.OpenStep = c.openStep;
    window_.CloseStep = c.closeStep;
    EXPECT_EQ(window_.SquashedRect(), (TRect{100, 60 + c.top, 196, 60 + c.top + c.height}))
        << c.openStep << " " << c.closeStep;
    ClearScreen();
    window_.Draw();
    const std::vector<int32_t> rows = CoveredRows(148);
    ASSERT_EQ(static_cast<int32_t>(rows.size()), c.height) << c.openStep << " " << c.closeStep;
    if (c.height > 0) {
      EXPECT_EQ(rows.front(), 60 + c.top);
      EXPECT_EQ(rows.back(), 60 + c.top + c.height - 1);
    }
  }
}

TEST_F(WindowTest, OpenAnimationTakesSevenUpdates) {
  window_.Open(0, 0, 96, 80, true);
  for (int32_t update = 1; update <= 7; ++update) {
    EXPECT_FALSE(window_.IsOpen()) << update;
    window_.Update();
    EXPECT_EQ(window_.OpenStep, 1 + update);
  }
  EXPECT_TRUE(window_.IsOpen());
  window_.Update();
  EXPECT_EQ(window_.OpenStep, 8);
}

TEST_F(WindowTest, CloseTakesEffectOnTheSeventhUpdate) {
  window_.OpenList(0, 0, 96, 80, 3);
  window_.StartClose();
  EXPECT_FALSE(window_.CursorVisible);
  EXPECT_FALSE(window_.IsOpen());
  for (int32_t update = 1; update <= 6; ++update) {
    window_.Update();
    EXPECT_TRUE(window_.IsCreated()) << update;
    EXPECT_EQ(window_.CloseStep, 1 + update);
  }
  window_.Update();
  EXPECT_FALSE(window_.IsCreated());
  EXPECT_EQ(window_.CloseStep, 0);
  ClearScreen();
  window_.Draw();
  EXPECT_TRUE(CoveredRows(48).empty());

  // Not opened: nothing to close.
  TBlockWindow never;
  never.StartClose();
  EXPECT_EQ(never.CloseStep, 0);
  EXPECT_FALSE(never.IsCreated());
}

TEST_F(WindowTest, ReopeningDuringACloseCancelsItOnlyBeforeItsFirstUpdate) {
  window_.OpenList(0, 0, 96, 80, 3);
  window_.StartClose();
  window_.Open(0, 0, 96, 80, true);
  EXPECT_EQ(window_.CloseStep, 0);

  window_.StartClose();
  window_.Update();
  window_.Update();
  window_.Open(0, 0, 96, 80, true);
  EXPECT_EQ(window_.CloseStep, 3);
  for (int32_t update = 0; update < 5; ++update) window_.Update();
  // The squash ran out, the window stays and opens from there.
  EXPECT_EQ(window_.CloseStep, 0);
  EXPECT_TRUE(window_.IsCreated());
  EXPECT_EQ(window_.OpenStep, 1);
  for (int32_t update = 0; update < 7; ++update) window_.Update();
  EXPECT_TRUE(window_.IsOpen());
}

TEST_F(WindowTest, ArrowsShowWhileRowsAreHiddenAndBlinkEvery20Updates) {
  // Arrow areas: 16 x 8 centred at the top and the bottom edge.
  const auto arrowPixels = [this](int32_t y) {
    std::vector<uint16_t> pixels;
    for (int32_t dy = 0; dy < 8; ++dy)
      for (int32_t dx = 0; dx < 16; ++dx) pixels.push_back(ScreenAt(40 + dx, y + dy));
    return pixels;
  };
  const struct {
    int32_t items, index, frame;
    bool up, down;
  } cases[] = {
      {4, 0, 0, false, false},    // everything visible
      {10, 0, 0, false, true},    // more below
      {10, 0, 19, false, true},   // still the first blink phase
      {10, 0, 20, false, false},  // off for 20 updates
      {10, 0, 40, false, true},  {10, 9, 0, true, false}, {10, 5, 0, true, true},
  };
  for (const auto& c : cases) {
    TBlockWindow window;
    window.OpenList(0, 0, 96, 80, c.items);
    window.SetIndex(c.index);
    window.FrameCounter = c.frame;
    ClearScreen();
    window.Draw();
    const std::vector<uint16_t> top = arrowPixels(0), bottom = arrowPixels(72);
    // Reference: the window without arrows (all rows visible, nothing above).
    const int32_t topRow = window.TopRow;
    window.ItemCount = window.Rows;
    window.TopRow = 0;
    ClearScreen();
    window.Draw();
    window.TopRow = topRow;
    EXPECT_EQ(top != arrowPixels(0), c.up) << c.items << " " << c.index << " " << c.frame;
    EXPECT_EQ(bottom != arrowPixels(72), c.down) << c.items << " " << c.index << " " << c.frame;
  }
}

TEST_F(WindowTest, CursorBlinksEveryTenUpdatesWhileActive) {
  window_.OpenList(0, 0, 96, 80, 3);
  const TRect rect = window_.GetItemRect(0);
  const auto cursorPixels = [&] {
    std::vector<uint8_t> pixels;
    for (int32_t y = rect.Top; y < rect.Bottom; ++y)
      for (int32_t x = rect.Left; x < rect.Left + 4; ++x)  // left of the item's own pixels
        pixels.push_back(SheetAt(window_.WindowSheet, x, y));
    return pixels;
  };
  const auto skinPixels = [&] {
    std::vector<uint8_t> pixels;
    for (int32_t y = rect.Top; y < rect.Bottom; ++y)
      for (int32_t x = rect.Left; x < rect.Left + 4; ++x)
        pixels.push_back(SheetAt(window_.BackgroundSheet, x, y));
    return pixels;
  };
  Repeat(-1);
  window_.Update();  // blink step 0: frame 0
  const std::vector<uint8_t> frame0 = cursorPixels();
  EXPECT_NE(frame0, skinPixels());
  for (int32_t update = 0; update < 10; ++update) window_.Update();
  const std::vector<uint8_t> frame1 = cursorPixels();
  EXPECT_NE(frame1, frame0);
  EXPECT_NE(frame1, skinPixels());
  for (int32_t update = 0; update < 10; ++update) window_.Update();
  EXPECT_EQ(cursorPixels(), frame0);

  // An inactive cursor stays on frame 1; a hidden one leaves the skin.
  window_.SetActive(false);
  EXPECT_EQ(cursorPixels(), frame1);
  window_.SetCursorVisible(false);
  EXPECT_EQ(cursorPixels(), skinPixels());
}

TEST_F(WindowTest, DirectTextShowsWithoutARefreshOnlyOnTheFirstRows) {
  TKivWindow plain;  // draws no items of its own
  plain.Open(0, 0, 160, 80, false);
  const auto differs = [&plain] {
    const TVellumSheet& sheet = plain.WindowSheet;
    for (int32_t y = 10; y < 23; ++y)
      for (int32_t x = 8; x < 8 + 6 * 3 + 1; ++x)
        if (sheet.ScanLine(y)[x] != plain.BackgroundSheet.ScanLine(y)[x]) return true;
    return false;
  };
  plain.DrawText(8, 8, "ABC", 0, false);
  EXPECT_FALSE(differs());
  plain.DrawText(8, 8, "ABC", 0, true);
  EXPECT_TRUE(differs());
  plain.Refresh();
  EXPECT_FALSE(differs());
  plain.TopRow = 1;
  plain.DrawText(8, 8, "ABC", 0, true);
  EXPECT_FALSE(differs());
}

TEST_F(WindowTest, BackgroundIsBlackOpaqueTranslucentOrNone) {
  // Inside the frame, away from the border: (48, 40) of a 96 x 80 box at the origin.
  const auto interior = [this] { return ScreenAt(48, 40); };
  EnterScene(scnField);
  window_.Open(0, 0, 96, 80, false);
  window_.Draw();
  const uint16_t opaque = interior();
  EXPECT_EQ(opaque, window_.WindowSheet.Colors[window_.WindowSheet.ScanLine(40)[48]]);

  // Translucent: only the frame on the window sheet, the background at opacity 160 under it.
  DbBattle->TranslucentWindows = 1;
  window_.Open(0, 0, 96, 80, false);
  EXPECT_EQ(window_.WindowSheet.ScanLine(40)[48], 0);
  EXPECT_EQ(window_.BackSheet.Opacity, 160);
  ClearScreen();
  window_.Draw();
  EXPECT_NE(interior(), kUntouched);
  EXPECT_NE(interior(), opaque);

  // The message transparency leaves the background out.
  system_.MessageTransparent = 1;
  window_.Open(0, 0, 96, 80, false);
  ClearScreen();
  window_.Draw();
  EXPECT_EQ(interior(), kUntouched);

  // Outside the field and battle the translucent setting does not apply: an opaque box.
  system_.MessageTransparent = 0;
  EnterScene(scnMenu);
  window_.Open(0, 0, 96, 80, false);
  ClearScreen();
  window_.Draw();
  EXPECT_EQ(interior(), opaque);
}

}  // namespace
}  // namespace tessel
