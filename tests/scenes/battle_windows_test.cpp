/*
 * Tests the battle scene's windows: the status rows with their gauges and cursor, the enemy list
 * with its condition box, and the message box. The fixtures fill the shared database, party and
 * enemy list, a window then opens itself by the layout settings, and Update and Draw do the rest.
 * Results are read in two ways: recording windows give the text calls in order, and the probe
 * pictures give each source cell its own palette index, so one screen pixel tells which cell was
 * drawn there. Data and layout are therefore set before OpenForLayout in most tests, and changed
 * afterwards where a test is about following a change.
 */
#include "scenes/battle/battle_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "database/database.h"
#include "database/monster.h"
#include "database/vocabulary.h"
#include "platform/exception.h"
#include "scenes/battle/battle_scene.h"
#include "scenes/battle/command_window2.h"
#include "state/battle/enemy.h"
#include "tests/media/graphics_fixtures.h"
#include "tests/scenes/window_fixture.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

using test::TRecordingWindow;
using test::TTextCall;

// The battle's status window that notes its texts.
class TStatusProbe : public TRecordingWindow<TKivBattleStatusWindow> {};

// System2 cells tell where they were drawn from: rows of 16 x 16 cells above y 80 give
// index 1 + 5 x row + column; the digits below give 30 + digit.
constexpr int32_t kDigitIndex = 30;
// A pixel at x 50, y 36 of the picture lies in row 2, column 3 and gives 1 + 10 + 3 = 14. The last
// cell, row 4 and column 4, gives 25, so cell indexes stay below the digits' 30.
int32_t CellIndex(int32_t row, int32_t column) {
  return 1 + 5 * row + column;
}
// Gauge rows of System2 by kind; the fill cells stand in columns 3 (partial) and 4 (full).
constexpr int32_t kGaugeRow = 2;
// A partly filled gauge takes its fill from column 3 and a full one from column 4, so the column
// read back also tells whether the window counted the gauge as full. Column 1 shows where the fill
// ends.
constexpr int32_t kFillColumn = 3;
constexpr int32_t kFullColumn = 4;
constexpr int32_t kBackColumn = 1;

// Base of the window tests: probe graphics loaded, battle vocabulary set, and helpers that build a
// party and a troop. Tests that need a running scene use the derived gauge fixture below.
class BattleWindowsTest : public test::WindowGameTest {
 protected:
  // The pictures must be written before LoadGraphics reads them by name. The vocabulary words are
  // those the text expectations repeat.
  BattleWindowsTest() {
    EnterScene(scnBattle);
    DbVocabulary->HpShort = "HP";
    DbVocabulary->SpShort = "SP";
    DbVocabulary->NormalStatus = "Fine";
    // The picture is 80 x 96: five rows of five cells, then a band from y 80 with ten digits 8
    // pixels wide. The digit 3 covers x 24 to 31 and gives 33.
    Put("System2", "probe2", test::MakePicture(80, 96, [](int x, int y) {
          return y < 80 ? CellIndex(y / 16, x / 16) : kDigitIndex + x / 8;
        }));
    // The values run from 1 to 7 and change from pixel to pixel, so index 0 does not occur in this
    // picture.
    Put("System", "probe",
        test::MakePicture(160, 80, [](int x, int y) { return 1 + (x + y) % 7; }));
    system_.Graphic.LoadGraphics("probe", "probe2", "");
    // Tests that set no layout of their own rely on this one: layout 1 with large windows, whose
    // first text row stands at y 8.
    SetLayout(1, false, false);
  }

  // Writes to the shared battle settings, so it affects windows opened later. Call it before
  // OpenForLayout, which takes position, size and row height from these values.
  static void SetLayout(int32_t layout, bool small, bool translucent) {
    DbBattle->BattleLayout = layout;
    DbBattle->SmallWindows = small ? 1 : 0;
    DbBattle->TranslucentWindows = translucent ? 1 : 0;
  }
  // A party of heroes 1 .. size named "A", "B", ...: 120 HP and 30 SP, or no SP at all.
  void MakeParty(int32_t size, int32_t maxSp = 30) {
    // A party may be built again within a test, as the gauge fixture starts with two heroes and
    // one of its tests asks for three. That is why the database count, the heroes and the party
    // list are all renewed here.
    DbPlayer->ResetCount(size);
    for (int32_t id = 1; id <= size; ++id) {
      gamekit::SetCurves(DbPlayer->Get(id), {120, maxSp, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
      DbPlayer->Get(id).Name = std::string(1, static_cast<char>('A' + id - 1));
    }
    heroes_.Reset();
    while (party_.MemberCount > 0) party_.RemoveMember(party_.MemberIdAt(0));
    for (int32_t id = 1; id <= size; ++id) party_.AddMember(id);
    for (int32_t slot = 0; slot < size; ++slot) {
      // Filled last, because Member reaches a hero through the party and the maxima come from the
      // curves set above. With maxSp 0 both SP values are 0, which gives the 0 of 0 case of the
      // gauge test.
      Member(slot).Hp = Member(slot).GetMaxHp();
      Member(slot).Sp = Member(slot).GetMaxSp();
    }
  }
  TKivgPlayerItem& Member(int32_t slot) { return *party_.MemberAt(slot); }
  // Enemies of monsters `ids` in troop order (the monster "M<id>", 50 HP).
  void MakeTroop(const std::vector<int32_t>& ids) {
    // Enemies are appended, so a second call enlarges the troop instead of replacing it. Repeated
    // ids give several enemies of one monster, and the other fields of an existing monster, such
    // as its agility, are kept.
    for (int32_t id : ids) {
      TKivMonsterItem& monster = *DbMonster->FindOrAdd(id);
      monster.Name = 'M' + std::to_string(id);
      monster.MaxHp = 50;
      enemies_.Append()->Setup(id);
    }
  }
  int32_t Index(int32_t x, int32_t y) { return test::BoardIndex(Screen(), x, y); }
  // Writes the picture as "<folder>/<name>.png" of the game.
  void Put(const std::string& folder, const std::string& name, const TBitmap& picture) const {
    dir_.Write(folder + "/" + name + ".png", test::PngBytes(picture));
  }
  // Compares the sizes first, since reading b by the measures of a larger a would run past its
  // rows. Then the Width pixels of each row are compared.
  static bool SameSheets(const TVellumSheet& a, const TVellumSheet& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      if (!std::equal(a.ScanLine(y), a.ScanLine(y) + a.Width(), b.ScanLine(y))) return false;
    return true;
  }

  // The tests do not hand this list to the windows, yet the windows show its enemies. As a base
  // class member it also outlives the scene of the derived fixture.
  TKivgMonster enemies_;
};

// --- Status window

TEST_F(BattleWindowsTest, StatusWindowGeometryFollowsTheLayout) {
  MakeParty(3);
  // In all six cases the window ends at the screen's lower right corner: 104 + 216 = 76 + 244 =
  // 320, and 160 + 80 = 172 + 68 = 240. Small windows are 12 pixels lower and have rows of 15
  // instead of 16.
  const struct {
    int32_t layout;
    bool small;
    int32_t x, y, width, height, lineTop, lineHeight;
  } cases[] = {
      {0, false, 104, 160, 216, 80, 8, 16}, {0, true, 104, 172, 216, 68, 2, 15},
      {1, false, 76, 160, 244, 80, 8, 16},  {1, true, 76, 172, 244, 68, 2, 15},
      {2, false, 76, 160, 244, 80, 8, 16},  {2, true, 76, 172, 244, 68, 2, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " small " << c.small);
    SetLayout(c.layout, c.small, false);
    TKivBattleStatusWindow window;
    window.OpenForLayout();
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(window.X, c.x);
    EXPECT_EQ(window.Y, c.y);
    EXPECT_EQ(window.Width, c.width);
    EXPECT_EQ(window.Height, c.height);
    EXPECT_EQ(window.LineTop, c.lineTop);
    EXPECT_EQ(window.LineHeight, c.lineHeight);
    EXPECT_EQ(window.Rows, 3);
    EXPECT_EQ(window.ItemCount, 3);
  }
}

TEST_F(BattleWindowsTest, StatusRowsShowNameConditionHpAndSpByLayout) {
  MakeParty(2);
  Member(1).Hp = 7;
  Member(1).Sp = 4;
  // The part all layouts tested here share: the name at x 8 and the condition at x 84. A hero
  // without a condition shows the vocabulary's normal status.
  const auto row = [](int32_t y, const char* name) {
    return std::vector<TTextCall>{{8, y, name, 0, true}, {84, y, "Fine", 0, true}};
  };
  {
    SCOPED_TRACE("layout 1, small windows");
    SetLayout(1, true, false);
    TStatusProbe window;
    window.OpenForLayout();
    // The comparison covers the order of the calls too: name, condition, both labels, HP, SP, and
    // the HP maximum last. HP is padded to four characters and SP to three. The second row stands
    // at 2 + 15 = 17.
    std::vector<TTextCall> expected = row(2, "A");
    for (const TTextCall& t : std::vector<TTextCall>{{140, 2, "HP", 1, true},
                                                     {206, 2, "SP", 1, true},
                                                     {152, 2, " 120", 0, true},
                                                     {218, 2, " 30", 0, true},
                                                     {176, 2, "/ 120", 0, true}})
      expected.push_back(t);
    for (const TTextCall& t : row(17, "B")) expected.push_back(t);
    // 7 of 120 HP is a quarter or less: colour 4; SP likewise.
    for (const TTextCall& t : std::vector<TTextCall>{{140, 17, "HP", 1, true},
                                                     {206, 17, "SP", 1, true},
                                                     {152, 17, "   7", 4, true},
                                                     {218, 17, "  4", 4, true},
                                                     {176, 17, "/ 120", 0, true}})
      expected.push_back(t);
    EXPECT_EQ(window.Texts, expected);
  }
  {
    SCOPED_TRACE("layout 0");
    SetLayout(0, false, false);
    TStatusProbe window;
    window.OpenForLayout();
    std::vector<TTextCall> expected = row(8, "A");
    // The narrow layout 0 has room for the current HP alone: no labels, no SP and no maximum. The
    // low HP colour applies here as well.
    expected.push_back({140, 8, " 120", 0, true});
    for (const TTextCall& t : row(24, "B")) expected.push_back(t);
    expected.push_back({140, 24, "   7", 4, true});
    EXPECT_EQ(window.Texts, expected);
  }
}

TEST_F(BattleWindowsTest, StatusCursorStopsOnlyOnFullGauges) {
  MakeParty(3);
  TKivBattleStatusWindow window;
  window.CustomCursor = true;
  window.OpenForLayout();
  window.SetActive(true);
  // Each case gives the gauges by slot, the starting slot, the key and the slot expected. The
  // search walks in the key's direction, wraps at the ends and skips heroes whose gauge is even
  // one below full. From slot 0, down with gauges 0, 0, full passes slot 1 and stops at 2.
  const struct {
    std::vector<int32_t> gauges;
    int32_t start, key, end;
  } cases[] = {
      {{0, 0, kGaugeFull}, 0, kInputDown, 2},
      {{0, 0, kGaugeFull}, 2, kInputUp, 2},  // round to itself
      {{0, 0, kGaugeFull}, 2, kInputDown, 2},
      {{kGaugeFull, 0, kGaugeFull}, 2, kInputDown, 0},
      {{kGaugeFull, 0, kGaugeFull}, 0, kInputUp, 2},
      {{kGaugeFull, kGaugeFull, 0}, 1, kInputUp, 0},
      {{0, 0, 0}, 1, kInputDown, 1},  // nobody ready: the cursor stays
      {{0, kGaugeFull - 1, 0}, 0, kInputDown, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " key " << c.key);
    for (int32_t slot = 0; slot < 3; ++slot) Member(slot).Gauge = c.gauges[slot];
    window.Index = c.start;
    Repeat(c.key);
    window.MoveCursorCustom();
    EXPECT_EQ(window.Index, c.end);
  }
  // Down and up together: a hero found by down ends the search.
  for (int32_t slot = 0; slot < 3; ++slot) Member(slot).Gauge = slot == 0 ? 0 : kGaugeFull;
  window.Index = 0;
  input_.Repeat = InputBit(kInputDown) | InputBit(kInputUp);
  window.MoveCursorCustom();
  EXPECT_EQ(window.Index, 1);
  // An empty list does nothing.
  window.ItemCount = 0;
  window.MoveCursorCustom();
  EXPECT_EQ(window.Index, 1);
}

TEST_F(BattleWindowsTest, LayoutTwoDrawsNumbersAndGaugesWithoutTheBox) {
  // A maximum SP of 0 makes the gauge's share 0 of 0, which must come out as an empty gauge and
  // not as a division by zero.
  MakeParty(3, 0);
  SetLayout(2, false, false);
  Member(0).Hp = 9;
  Member(1).Hp = 1000;  // above the curve's maximum: the gauge stays full
  Member(2).Hp = 30;
  Member(2).Gauge = kGaugeFull / 2;
  TKivBattleStatusWindow window;
  window.OpenForLayout();
  window.SetActive(false);
  window.Draw();
  // Column x0 = 76 + 80 i; HP on y1 = 160 + 8 + 16, SP on y2, time gauge on y3.
  const int32_t y1 = 184, y2 = 200, y3 = 216;
  // HP is right-aligned in four digit cells of 8 pixels starting at x0 + 40. So "9" starts at 40 +
  // 24 = 64, "30" at 40 + 16 = 56 and "1000" at 40.
  const struct {
    int32_t x0;
    int32_t hpDigitsX;
    std::string digits;
  } columns[] = {{76, 76 + 64, "9"}, {156, 156 + 40, "1000"}, {236, 236 + 56, "30"}};
  for (const auto& c : columns) {
    SCOPED_TRACE(testing::Message() << "column " << c.x0);
    for (size_t k = 0; k < c.digits.size(); ++k)
      EXPECT_EQ(Index(c.hpDigitsX + 8 * static_cast<int32_t>(k) + 3, y1 + 3),
                kDigitIndex + (c.digits[k] - '0'));
    // The cell before the number shows the gauge under it, not a digit.
    EXPECT_LT(Index(c.hpDigitsX - 5, y1 + 3), kDigitIndex);
    // SP 0 of 0: a zero at x0 + 64 and an empty SP gauge (background cell only).
    EXPECT_EQ(Index(c.x0 + 64 + 3, y2 + 3), kDigitIndex);
    // The gauge begins at x0 + 48, and this pixel lies left of the zero at x0 + 64, so the gauge
    // itself is seen. SP uses the row after HP, time the one after that.
    EXPECT_EQ(Index(c.x0 + 48 + 1, y2 + 3), CellIndex(kGaugeRow + 1, kBackColumn));
  }
  // HP gauges: 9 of 120 fills 1 pixel, 1000 fills all, 30 of 120 six.
  EXPECT_EQ(Index(76 + 48, y1 + 3), CellIndex(kGaugeRow, kFillColumn));
  EXPECT_EQ(Index(76 + 49, y1 + 3), CellIndex(kGaugeRow, kBackColumn));
  // A gauge is 25 pixels wide, so its last one is x0 + 72. The four digits of 1000 cover x0 + 40
  // to x0 + 71, which leaves just this pixel of the full gauge visible.
  EXPECT_EQ(Index(156 + 48 + 24, y1 + 3), CellIndex(kGaugeRow, kFullColumn));
  // 25 x 30 div 120 = 6, so pixels 0 to 5 are filled and pixel 6 shows the background. Both lie
  // left of the digits, which start at x0 + 56.
  EXPECT_EQ(Index(236 + 48 + 5, y1 + 3), CellIndex(kGaugeRow, kFillColumn));
  EXPECT_EQ(Index(236 + 48 + 6, y1 + 3), CellIndex(kGaugeRow, kBackColumn));
  // The time gauge of the third: 150000 div 12000 = 12 pixels.
  EXPECT_EQ(Index(236 + 48 + 11, y3 + 3), CellIndex(kGaugeRow + 2, kFillColumn));
  // Pixels 0 to 11 are filled and this is the first one after them. Half a gauge is 150000, so a
  // full one is 300000, or 25 pixels of 12000 each.
  EXPECT_EQ(Index(236 + 48 + 12, y3 + 3), CellIndex(kGaugeRow + 2, kBackColumn));
  // The box itself is never drawn: its top left corner and first row stay untouched.
  EXPECT_EQ(ScreenAt(76, 160), kUntouched);
  EXPECT_EQ(ScreenAt(200, 170), kUntouched);
}

// There are no expectations here: the test fails if drawing throws or crashes. It runs through the
// extreme and negative values of HP, SP and gauge, layouts outside 0 to 2, and positions far off
// the screen on both sides.
TEST_F(BattleWindowsTest, StatusDrawingStaysOnTheBoardForAnyValues) {
  MakeParty(4);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const int32_t values[][3] = {{kMax, kMax, kMax}, {kMin, kMin, kMin}, {-1, -1, -1}};
  for (const int32_t layout : {-3, 0, 1, 2, 7}) {
    for (const auto& v : values) {
      for (const int32_t x : {-100000, 0, 300, 100000}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout << " value " << v[0] << " x " << x);
        SetLayout(layout, false, layout == 1);
        for (int32_t slot = 0; slot < 4; ++slot) {
          Member(slot).Hp = v[0];
          Member(slot).Sp = v[1];
          Member(slot).Gauge = v[2];
          Member(slot).X = x;
          Member(slot).Y = x;
        }
        TKivBattleStatusWindow window;
        window.OpenForLayout();
        window.SetActive(true);
        // Moved after opening, because OpenForLayout sets X itself and would overwrite the value.
        window.X = x;
        window.Draw();
      }
    }
  }
}

TEST_F(BattleWindowsTest, TimeGaugesStandByLayout) {
  MakeParty(2);
  Member(0).Gauge = kGaugeFull;
  Member(1).Gauge = 24000;  // 2 pixels
  // Lists where the time gauge begins in each layout and which graphic it comes from. Layout 1
  // uses the System2 cells with translucent windows and the blended strip otherwise.
  const struct {
    int32_t layout;
    bool small;
    bool translucent;
    int32_t gaugeX;
    int32_t fromSystem2;  // the gauge is drawn from the kind-2 row (not the strip)
  } cases[] = {
      {0, false, false, 104 + 176, true},
      {0, true, false, 104 + 176, true},
      {1, false, true, 76 + 212, true},
      {1, false, false, 76 + 212, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " small " << c.small
                                    << " translucent " << c.translucent);
    SetLayout(c.layout, c.small, c.translucent);
    // Clears what the previous case drew, so that the pixels read below belong to this window.
    ClearScreen();
    TKivBattleStatusWindow window;
    window.OpenForLayout();
    window.Draw();
    const int32_t top = c.small ? 172 + 2 : 160 + 8, step = c.small ? 15 : 16;
    // Row 1 of a gauge lies above the text of its status row.
    const int32_t full = Index(c.gaugeX + 20, top + 1);
    const int32_t second = Index(c.gaugeX + 1, top + step + 1);
    const int32_t empty = Index(c.gaugeX + 2, top + step + 1);
    if (c.fromSystem2) {
      EXPECT_EQ(full, CellIndex(kGaugeRow + 2, kFullColumn));
      EXPECT_EQ(second, CellIndex(kGaugeRow + 2, kFillColumn));
      EXPECT_EQ(empty, CellIndex(kGaugeRow + 2, kBackColumn));
    } else {
      // The translucent strip blends with what lies under it: no plain index.
      EXPECT_EQ(full, -1);
      // With no index to compare, the strip is recognised by its colour differing from the box
      // just above the row.
      EXPECT_NE(ScreenAt(c.gaugeX + 20, top + 1), ScreenAt(c.gaugeX + 20, top - 2));
    }
  }
}

TEST_F(BattleWindowsTest, StatusRowsFollowChangesEveryEighthFrame) {
  MakeParty(2);
  TStatusProbe window;
  window.OpenForLayout();
  // Opening has already written the rows once. Clearing those texts leaves just the ones that
  // Update causes.
  window.Texts.clear();
  Member(0).Hp = 55;
  // Copies the part of the window sheet that holds the first hero's current HP: x 152 up to 175,
  // ending where the "/ 120" text begins.
  const auto hpPixels = [&] {
    std::vector<uint8_t> pixels;
    for (int32_t y = 10; y < 23; ++y)
      pixels.insert(pixels.end(), window.WindowSheet.ScanLine(y) + 152,
                    window.WindowSheet.ScanLine(y) + 176);
    return pixels;
  };
  const std::vector<uint8_t> before = hpPixels();
  std::vector<int32_t> redrawn;
  for (int32_t frame = 1; frame <= 16; ++frame) {
    window.Update();
    window.Draw();
    if (!window.Texts.empty()) redrawn.push_back(window.FrameCounter);
    if (frame == 7) {
      EXPECT_EQ(hpPixels(), before);
    }
    if (frame == 8) {
      // Both rows are redrawn in order, so the first hero's HP follows his name, condition and two
      // labels at position 4. The check for at least five texts must stop the test, or the next
      // line would read past the end.
      ASSERT_GE(window.Texts.size(), 5u);
      EXPECT_EQ(window.Texts[4], (TTextCall{152, 8, "  55", 0, true}));
    }
    window.Texts.clear();
  }
  EXPECT_EQ(redrawn, (std::vector<int32_t>{8, 16}));
  // The new number shows on the window sheet without a Refresh.
  EXPECT_NE(hpPixels(), before);
}

TEST_F(BattleWindowsTest, ArrowOverTheHeroUnderAnActiveCursor) {
  MakeParty(2);
  Member(1).X = 200;
  Member(1).Y = 120;
  TKivBattleStatusWindow window;
  window.OpenForLayout();
  window.Index = 1;
  window.Draw();
  EXPECT_EQ(ScreenAt(203, 83), kUntouched);  // inactive: no arrow
  window.SetActive(true);
  window.Draw();
  // The hero stands at 200, 120 and the probe point lies 37 pixels above his Y. The arrow comes
  // from the first cell of System2 row 1, index 6.
  EXPECT_EQ(Index(203, 83), CellIndex(1, 0));
}

// --- Gauges

class BattleGaugesTest : public BattleWindowsTest {
 protected:
  // Heroes of agility 50 and 10 against an enemy of agility 40, the status window open
  // and the gauges running (state 1).
  BattleGaugesTest() {
    MakeParty(2);
    // The curves give each hero agility 10, so this makes the first one 50. With 10 and 40 for the
    // others the sum is 100, on which the expected gains rest.
    Member(0).AgilityPlus = 40;
    DbMonster->FindOrAdd(1)->Agility = 40;
    MakeTroop({1});
    scene_.StatusWindow->OpenForLayout();
    scene_.BattleState = bsGauges;
  }
  TKivgMonsterItem& Enemy(int32_t index) { return enemies_.GetAt(index); }
  void Frame() { scene_.StatusWindow->Update(); }
  std::vector<int32_t> Gauges() { return {Member(0).Gauge, Member(1).Gauge, Enemy(0).Gauge}; }

  // Built after the base fixture has loaded the graphics and set the layout, but before the party
  // exists, since that is made in the constructor's body.
  TKivBattleScene scene_;
};

TEST_F(BattleGaugesTest, GaugesGrowByAgilityShareInTheRightStates) {
  // S = 100: 300000 div (10000 div 51), div (10000 div 11), div (10000 div 41).
  const struct {
    uint8_t state;
    bool waitMode;
    std::vector<int32_t> gauges;
  } cases[] = {
      {bsGauges, false, {1530, 330, 1234}},      {bsGauges, true, {1530, 330, 1234}},
      {bsHeroCommand, false, {1530, 330, 1234}}, {bsHeroCommand, true, {0, 0, 0}},
      {bsPartyCommand, false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int{c.state} << " wait " << c.waitMode);
    for (int32_t slot = 0; slot < 2; ++slot) Member(slot).Gauge = 0;
    Enemy(0).Gauge = 0;
    scene_.BattleState = c.state;
    system_.GaugeWaitMode = c.waitMode;
    Frame();
    EXPECT_EQ(Gauges(), c.gauges);
  }
  // The hero target window shares the class but never runs the gauges.
  scene_.BattleState = bsGauges;
  system_.GaugeWaitMode = 0;
  // The last case left all three gauges at 0, so growth caused by this window would show.
  scene_.TargetWindow->OpenForLayout();
  scene_.TargetWindow->Update();
  EXPECT_EQ(Gauges(), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(BattleGaugesTest, FullGaugesQueueHeroesAndOneEnemyAFrame) {
  MakeTroop({1});  // S = 140: an enemy gains 300000 div (14000 div 41) = 879

  // The hero gains 300000 div (14000 div 51) = 1094 in this frame, far more than the 100 missing,
  // so the cap is what sets the result.
  Member(0).Gauge = kGaugeFull - 100;
  Frame();
  EXPECT_EQ(Member(0).Gauge, kGaugeFull);  // capped
  EXPECT_EQ(scene_.ReadyQueue[0], 0);
  Frame();
  EXPECT_EQ(scene_.ReadyQueue[1], -1);  // queued once

  // Enemies are not capped: while they may not act their gauges keep growing.
  scene_.EnemiesMayAct = 0;
  Enemy(0).Gauge = Enemy(1).Gauge = kGaugeFull;
  Frame();
  EXPECT_EQ(Enemy(0).Gauge, kGaugeFull + 879);
  EXPECT_TRUE(scene_.ActionQueue.empty());
  // Adding 879 here would overflow a 32-bit integer. The gauge has to stop at the largest value,
  // since a wrapped negative one would cost the enemy its turn.
  Enemy(1).Gauge = std::numeric_limits<int32_t>::max() - 10;
  Frame();
  EXPECT_EQ(Enemy(1).Gauge, std::numeric_limits<int32_t>::max());

  scene_.EnemiesMayAct = 1;
  // Set to a real hero id so that the reset to -1 by the enemy's turn can be seen.
  scene_.LastCommandHeroId = 2;
  Frame();
  EXPECT_EQ(Enemy(0).Gauge, 0);
  EXPECT_EQ(Enemy(0).ActState, 1);
  EXPECT_EQ(scene_.LastCommandHeroId, -1);
  ASSERT_EQ(scene_.ActionQueue.size(), 1u);
  // Both enemies are ready, but one is queued per frame, in troop order. Its gauge goes back to 0
  // at once, so it is not queued again in the next frame.
  EXPECT_EQ(scene_.ActionQueue[0], &Enemy(0));
  EXPECT_EQ(Enemy(1).Gauge, std::numeric_limits<int32_t>::max());  // its turn comes next frame
  Frame();
  ASSERT_EQ(scene_.ActionQueue.size(), 2u);
  EXPECT_EQ(scene_.ActionQueue[1], &Enemy(1));
}

TEST_F(BattleGaugesTest, NothingMovesWhileAnAnimationPlaysOrACancelWaits) {
  enemies_.ShowBattleAnimation(0, 0, 0);
  Frame();
  EXPECT_EQ(Gauges(), (std::vector<int32_t>{0, 0, 0}));
  enemies_.ClearBattleAnimation();

  // A cancel in the gauge state is recorded for the scene; until it acts the gauges wait.
  input_.Trigger = InputBit(kInputCancel);
  Frame();
  input_.Trigger = 0;
  EXPECT_TRUE(scene_.StatusWindow->CancelPending);
  EXPECT_EQ(Gauges(), (std::vector<int32_t>{0, 0, 0}));
  // The scene does not run here, so the test clears the mark itself; left standing, it would hold
  // the gauges in the next part too.
  scene_.StatusWindow->CancelPending = false;

  // The narrow layout has no party command to return to.
  DbBattle->BattleLayout = 0;
  input_.Trigger = InputBit(kInputCancel);
  Frame();
  EXPECT_FALSE(scene_.StatusWindow->CancelPending);
  EXPECT_EQ(Gauges(), (std::vector<int32_t>{1530, 330, 1234}));
}

TEST_F(BattleGaugesTest, MovingTheCursorShowsTheCommandsOfTheHeroUnderIt) {
  for (int32_t slot = 0; slot < 2; ++slot) Member(slot).Gauge = kGaugeFull;
  // The queue holds party slots in the order they became ready, with -1 for free places. The
  // command window is asked for hero ids instead, so slot 0 shows as hero 1.
  scene_.ReadyQueue = {0, 1, -1, -1, -1};
  Frame();  // the status cursor comes to the first ready hero and shows its commands
  TKivBattleStatusWindow& window = *scene_.StatusWindow;
  EXPECT_TRUE(window.Active);
  EXPECT_EQ(window.Index, 0);
  EXPECT_EQ(scene_.CommandWindow->HeroId, 1);
  Repeat(kInputDown);
  Frame();
  Repeat(-1);
  EXPECT_EQ(window.Index, 1);
  EXPECT_EQ(scene_.CommandWindow->HeroId, 2);
  EXPECT_EQ(scene_.BattleState, bsGauges);  // nobody commanded yet
}

TEST_F(BattleGaugesTest, FirstAutomaticHeroIsTheFirstReadyOneActingAlone) {
  MakeParty(3);
  // The queue decides the order, while the automatic flags go by slot. In the first case slots 0
  // and 1 are both automatic, but 1 was ready earlier and is returned. In the fourth, slots 0 and
  // 1 are automatic but not queued, and the queued slot 2 is not automatic, so the result is -1.
  const struct {
    std::vector<int32_t> queue;
    std::vector<uint8_t> automatic;
    int32_t deadSlot;
    int32_t result;
  } cases[] = {
      {{1, 0, -1}, {1, 1, 0}, -1, 1},   {{1, 0, -1}, {1, 0, 0}, -1, 0},
      {{1, 0, -1}, {1, 1, 0}, 1, 0},  // a dead hero acts not
      {{2, -1, -1}, {1, 1, 0}, -1, -1}, {{-1, -1, -1}, {1, 1, 1}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case result " << c.result);
    for (int32_t i = 0; i < 3; ++i) {
      scene_.ReadyQueue[i] = c.queue[i];
      Member(i).AutoThisBattle = c.automatic[i];
      Member(i).Hp = i == c.deadSlot ? 0 : Member(i).GetMaxHp();
    }
    EXPECT_EQ(scene_.StatusWindow->FirstAutomaticHero(), c.result);
  }
}

TEST_F(BattleGaugesTest, HeroUnderTheCursorFlashesOnArrivalAndEveryThirtyFrames) {
  TKivBattleStatusWindow& window = *scene_.StatusWindow;
  window.SetActive(true);
  std::vector<int32_t> flashes;
  // Over 61 frames the faster hero gains 61 x 1530 = 93330 of 300000, so nobody gets ready and
  // moves the cursor during the test.
  for (int32_t frame = 1; frame <= 61; ++frame) {
    // The flash counters are cleared before each frame, so a value above 0 afterwards means that
    // the flash began in this frame.
    Member(0).FlashFrames = Member(1).FlashFrames = 0;
    if (frame == 40) window.Index = 1;
    Frame();
    if (Member(0).FlashFrames > 0) flashes.push_back(frame);
    if (Member(1).FlashFrames > 0) flashes.push_back(100 + frame);
  }
  // Entries above 100 belong to the second hero. He flashes on arrival in frame 40 and again in
  // frame 60, not 70: the thirty frames are counted by the window's own rhythm and do not start
  // anew when the cursor moves.
  EXPECT_EQ(flashes, (std::vector<int32_t>{1, 30, 140, 160}));
  EXPECT_EQ(Member(1).FlashFrames, 0);
  // The counter was cleared in frame 61, but colour and strength remain from the flash of frame
  // 60.
  EXPECT_EQ(Member(1).FlashRed, 31);
  EXPECT_DOUBLE_EQ(Member(1).FlashStrength, 24);
}

// --- Enemy list

TEST_F(BattleWindowsTest, EnemyListGeometryByLayout) {
  MakeTroop({1});
  // These rectangles hold right and bottom edges. In layout 0 the list ends at x 104, where the
  // status window begins; in the others it is still open and active but lies below the 240 rows of
  // the screen.
  const struct {
    int32_t layout;
    bool small;
    TRect rect;
  } cases[] = {
      {0, false, {0, 160, 104, 240}},
      {0, true, {0, 172, 104, 240}},
      {1, false, {0, 256, 32, 336}},  // below the screen, never seen
      {2, true, {0, 256, 32, 336}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " small " << c.small);
    SetLayout(c.layout, c.small, false);
    TKivBattleMonsterWindow window;
    window.OpenForLayout();
    EXPECT_EQ((TRect{window.X, window.Y, window.X + window.Width, window.Y + window.Height}),
              c.rect);
    EXPECT_EQ((TRect{window.ConditionWindow.X, window.ConditionWindow.Y,
                     window.ConditionWindow.Width, window.ConditionWindow.Height}),
              (TRect{0, 0, 320, 32}));
    EXPECT_TRUE(window.ConditionWindow.IsOpen());
    EXPECT_TRUE(window.Active);
    // Closing the list must also free the condition box, which it opened along with itself.
    window.Close();
    EXPECT_FALSE(window.ConditionWindow.IsCreated());
    EXPECT_FALSE(window.IsCreated());
  }
}

TEST_F(BattleWindowsTest, EnemyListHoldsTheLivingPresentEnemiesInTroopOrder) {
  MakeTroop({1, 2, 3, 4});
  // Two different reasons to be left out: the second enemy is alive but not present, the third is
  // present but has no HP.
  enemies_.GetAt(1).Present = 0;
  enemies_.GetAt(2).Hp = 0;
  TRecordingWindow<TKivBattleMonsterWindow> window;
  SetLayout(0, false, false);
  window.OpenForLayout();
  EXPECT_EQ(window.ItemCount, 2);
  // A row number is not a troop index: rows 0 and 1 stand for enemies 0 and 3. SelectedEnemy
  // translates through this table, so the choice still names the right enemy when some are
  // missing.
  EXPECT_EQ(window.EnemyIndexes[0], 0);
  EXPECT_EQ(window.EnemyIndexes[1], 3);
  EXPECT_EQ(window.Texts,
            (std::vector<TTextCall>{{8, 8, "M1", 0, false}, {8, 24, "M4", 0, false}}));
  EXPECT_EQ(window.SelectedEnemy(), 0);
  window.SetIndex(1);
  EXPECT_EQ(window.SelectedEnemy(), 3);

  // While the player chooses, the list does not change; once inactive it follows.
  enemies_.GetAt(0).Hp = 0;
  window.Rebuild();
  EXPECT_EQ(window.ItemCount, 2);
  window.SetActive(false);
  window.Rebuild();
  EXPECT_EQ(window.ItemCount, 1);
  EXPECT_EQ(window.EnemyIndexes[0], 3);
  window.Index = 0;
  EXPECT_EQ(window.SelectedEnemy(), 3);
}

TEST_F(BattleWindowsTest, EnemyListKeepsTenEnemies) {
  MakeTroop({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  TKivBattleMonsterWindow window;
  window.OpenForLayout();
  EXPECT_EQ(window.ItemCount, TKivBattleMonsterWindow::kMaxEnemies);
  EXPECT_EQ(window.EnemyIndexes[9], 9);
  // Twelve enemies exist but row 11 does not. The selection is held at the last row, 9, instead of
  // reading past the table.
  window.SetIndex(11);
  EXPECT_EQ(window.SelectedEnemy(), 9);
}

TEST_F(BattleWindowsTest, ConditionsOfTheSelectedEnemyReplaceTheMessageBox) {
  // Name, colour and priority all derive from the id, so a wrong order or a mixed-up colour
  // changes the picture. Condition 6 is the strongest and has colour 8.
  for (int32_t id = 1; id <= 6; ++id) {
    TKivStatusItem& c = *DbStatus->FindOrAdd(id);
    c.Name = 'C' + std::to_string(id);
    c.Color = id + 2;
    c.Priority = 10 * id;
  }
  MakeTroop({1, 2});
  TRecordingWindow<TKivBattleMonsterWindow> list;
  SetLayout(1, false, false);
  list.OpenForLayout();
  EXPECT_FALSE(list.SelectedHasConditions());

  // Six conditions on the second enemy: five listed, strongest first, 54 pixels apart.
  for (int32_t id = 1; id <= 6; ++id) enemies_.GetAt(1).SetConditionTurns(id, 1);
  // An active list does not rebuild, so it is made inactive for the moment in which it has to take
  // up the new conditions.
  list.SetActive(false);
  list.Rebuild();
  list.SetActive(true);
  list.SetIndex(1);
  EXPECT_TRUE(list.SelectedHasConditions());
  ClearScreen();
  list.DrawConditions();
  // The same names written by hand where they belong.
  TKivWindow expected;
  expected.Open(0, 0, 320, 32, false);
  // The names go from C6 down to C2 with colours 8 to 4, at x 8, 62, 116, 170 and 224. C1 has the
  // lowest priority and is left out.
  for (int32_t c = 0; c < 5; ++c)
    expected.DrawText(c * 54 + 8, 8, 'C' + std::to_string(6 - c), 8 - c, true);
  EXPECT_TRUE(SameSheets(list.ConditionWindow.WindowSheet, expected.WindowSheet));
  // The box was drawn onto the screen.
  EXPECT_NE(ScreenAt(10, 10), kUntouched);
  ClearScreen();
  list.SetIndex(0);
  list.DrawConditions();
  EXPECT_EQ(ScreenAt(10, 10), kUntouched);  // nothing held: no box
}

// --- Message box

TEST_F(BattleWindowsTest, MessageBoxHoldsFourLinesAndChecksTheLine) {
  TRecordingWindow<TKivBattleMessageWindow> box;
  box.OpenLines();
  EXPECT_EQ((TRect{box.X, box.Y, box.Width, box.Height}), (TRect{0, 0, 320, 32}));
  EXPECT_TRUE(box.IsOpen());
  box.Texts.clear();
  box.SetLine(0, "Slime appears!");
  box.SetLine(2, "below");
  EXPECT_EQ(box.Texts.back(), (TTextCall{8, 56, "", 0, true}));
  const std::vector<TTextCall> last(box.Texts.end() - 4, box.Texts.end());
  EXPECT_EQ(last, (std::vector<TTextCall>{{8, 8, "Slime appears!", 0, true},
                                          {8, 24, "", 0, true},
                                          {8, 40, "below", 0, true},
                                          {8, 56, "", 0, true}}));
  // Covers both sides of the valid range 0 to 3. The exception's message must contain both pieces
  // of text checked below, so its wording is part of the behaviour.
  for (int32_t bad : {-1, 4, 1000}) {
    try {
      box.SetLine(bad, "x");
      ADD_FAILURE() << "line " << bad << " was accepted";
    } catch (const EAssertionFailed& e) {
      EXPECT_NE(std::string(e.what()).find("SC_Battle"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("1388"), std::string::npos) << e.what();
    }
  }
  // Opening the box a second time empties its lines, so a new message does not start with old
  // text.
  box.OpenLines();
  EXPECT_EQ(box.Lines[0], "");
  EXPECT_EQ(box.Lines[2], "");
}

}  // namespace
}  // namespace tessel
