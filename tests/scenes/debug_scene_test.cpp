/*
 * Drives the debug scene one update at a time with simulated input and checks its range list, its
 * row list and its number editor. A test puts a mode and a group into the globals, runs one idle
 * update to start the scene, then sends inputs and reads back the windows, the stored switches and
 * variables, and the sound log. The globals DebugMode, DebugSwitchGroup, DebugVariableGroup and
 * DebugListIndex live outside the scene, so they must be set before the update that starts it.
 * Group g covers ids g * 10 + 1 to g * 10 + 10, and ten groups make a page.
 */
#include "scenes/debug_scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "database/switch_variable.h"
#include "state/battle/enemy.h"
#include "tests/scenes/sound_log.h"
#include "tests/scenes/window_fixture.h"

namespace tessel {
namespace {

using test::TRecordingWindow;
using test::TTextCall;

// 250 switches fill groups 0 to 24, so the last page, 2, is only half full.
constexpr int32_t kSwitches = 250;
// 120 variables fill groups 0 to 11, which makes page 1 the last one.
constexpr int32_t kVariables = 120;

class DebugSceneTest : public test::WindowGameTest {
 protected:
  DebugSceneTest()
      : sounds_(system_, log_, [this](const std::string& f) { AddResource("Sound", f); }) {
    EnterScene(scnDebug);
    for (int32_t id = 1; id <= kSwitches; ++id) DbSwitch->FindOrAdd(id);
    for (int32_t id = 1; id <= kVariables; ++id) DbVariable->FindOrAdd(id);
    DbSwitch->Get(3).Name = "Door";
    DbVariable->Get(2).Name = "Coins";
    // The globals would otherwise carry over from one test to the next in the same process.
    DebugMode = dmSwitches;
    DebugSwitchGroup = DebugVariableGroup = DebugListIndex = 0;
  }

  void Frame(int32_t input = -1) {
    Press(input);
    scene_.Update();
    Release();
  }
  void Move(int32_t input) {
    // Moves go through the repeat state instead of a press, and it is cleared afterwards so that a
    // later update does not move again.
    Repeat(input);
    scene_.Update();
    Repeat(-1);
  }
  // Starts the scene with the range list's cursor on `row` of the page of `group`.
  void StartOn(uint8_t mode, int32_t group) {
    DebugMode = mode;
    (mode == dmSwitches ? DebugSwitchGroup : DebugVariableGroup) = group;
    Frame();
  }

  // Must stay ahead of sounds_, which is constructed with it; members are built in declaration
  // order.
  test::TSoundLog log_;
  test::TMenuSounds sounds_;
  TKivDebugScene scene_;
};

TEST_F(DebugSceneTest, PagesPassIntoTheOtherModeOnTheSameRowOrTheLastPage) {
  // The row within the page survives the change of mode. Group 25 is page 2, row 5; going right
  // passes the last page and lands on page 0 of the variables, group 5. Group 3 going left lands
  // on their page 1, group 13, although its ids 131 to 140 lie past the 120 variables.
  const struct {
    uint8_t mode;
    int32_t group, input;
    uint8_t toMode;
    int32_t toGroup;
  } cases[] = {
      {dmSwitches, 5, kInputRight, dmSwitches, 15},  {dmSwitches, 15, kInputRight, dmSwitches, 25},
      {dmSwitches, 25, kInputRight, dmVariables, 5},  // page 2 is the last of 250
      {dmSwitches, 3, kInputLeft, dmVariables, 13},   // the variables' last page is 1
      {dmVariables, 13, kInputRight, dmSwitches, 3}, {dmVariables, 4, kInputLeft, dmSwitches, 24},
      {dmSwitches, 17, kInputLeft, dmSwitches, 7},
  };
  for (const auto& c : cases) {
    scene_.Reset();
    StartOn(c.mode, c.group);
    Move(c.input);
    EXPECT_EQ(DebugMode, c.toMode) << int{c.mode} << " " << c.group << " " << c.input;
    EXPECT_EQ(c.toMode == dmSwitches ? DebugSwitchGroup : DebugVariableGroup, c.toGroup)
        << int{c.mode} << " " << c.group << " " << c.input;
    EXPECT_EQ(scene_.LeftWindow.Index, c.toGroup % 10);
    EXPECT_TRUE(scene_.LeftWindow.Active);
    EXPECT_EQ(log_.Last(), "cursor");
  }
}

TEST_F(DebugSceneTest, MovingTheRangeCursorChoosesTheGroup) {
  StartOn(dmSwitches, 12);
  EXPECT_EQ(scene_.LeftWindow.Index, 2);
  Move(kInputDown);
  EXPECT_EQ(DebugSwitchGroup, 13);
  EXPECT_EQ(scene_.RightWindow.Group, 13);
}

TEST_F(DebugSceneTest, DecisionTogglesASwitchAndRowsPastTheLastSwitchIgnoreIt) {
  StartOn(dmSwitches, 0);
  Frame(kInputDecision);
  ASSERT_TRUE(scene_.RightWindow.Active);
  // Row 2 of group 0 is switch 0 * 10 + 2 + 1 = 3.
  scene_.RightWindow.SetIndex(2);
  Frame(kInputDecision);
  EXPECT_EQ(GameSystem->GetSwitch(3), 1);
  Frame(kInputDecision);
  EXPECT_EQ(GameSystem->GetSwitch(3), 0);
  EXPECT_EQ(log_.Last(), "decision");

  Frame(kInputCancel);
  EXPECT_TRUE(scene_.LeftWindow.Active);
  EXPECT_FALSE(scene_.RightWindow.CursorVisible);
  DebugSwitchGroup = 25;  // ids 251 to 260
  scene_.Reset();
  Frame();
  Frame(kInputDecision);
  // Emptied so that the refused decision can be told by its silence.
  log_.Played.clear();
  Frame(kInputDecision);
  EXPECT_TRUE(log_.Played.empty());
  EXPECT_EQ(GameSystem->GetSwitch(253), 0);
  EXPECT_TRUE(scene_.RightWindow.Active);
}

TEST_F(DebugSceneTest, RowTexts) {
  GameSystem->SetSwitch(3, 1);
  GameSystem->SetVariable(2, -42);
  TRecordingWindow<TKivDebugLeftWindow> left;
  left.Mode = dmVariables;
  left.Group = 13;
  left.Open(0, 32, 96, 176, false);
  left.Refresh();
  ASSERT_EQ(left.Texts.size(), 10u);
  // Group 13 is on page 1, whose rows are groups 10 to 19, hence 101 to 110 first and 191 to 200
  // last. An octal escape takes at most three digits, so the byte 1 ends before the digits of the
  // range.
  EXPECT_EQ(left.Texts[0], (TTextCall{8, 8, "V\001[\0010101-0110\001]", 0, false}));
  EXPECT_EQ(left.Texts[9].Text, "V\001[\0010191-0200\001]");

  TRecordingWindow<TKivDebugRightWindow> right;
  right.Open(96, 32, 224, 176, false);
  right.Refresh();
  // Each row adds two texts, the name and then the value, so row 2 owns entries 4 and 5 and sits
  // at y = 8 + 2 * 16.
  EXPECT_EQ(right.Texts[4], (TTextCall{8, 40, "0003:Door", 0, false}));
  EXPECT_EQ(right.Texts[5], (TTextCall{180, 40, "[ ON ]", 0, false}));
  EXPECT_EQ(right.Texts[7].Text, "[\001OFF\001]");
  right.Texts.clear();
  right.Mode = dmVariables;
  right.Refresh();
  EXPECT_EQ(right.Texts[2], (TTextCall{8, 24, "0002:Coins", 0, false}));
  EXPECT_EQ(right.Texts[3], (TTextCall{168, 24, "     -42", 0, false}));
  right.Texts.clear();
  right.Group = 24;  // 241 to 250 shown, nothing more
  right.Mode = dmSwitches;
  right.Refresh();
  EXPECT_EQ(right.Texts.size(), 20u);
  right.Texts.clear();
  right.Group = 25;
  right.Refresh();
  EXPECT_TRUE(right.Texts.empty());
}

TEST_F(DebugSceneTest, ValueEditorDigitsAndSign) {
  // Item 0 is the sign and items 1 to 7 the digits from the highest down. A digit wraps without a
  // carry, so 19 with its last digit raised gives 10, and zero keeps its plus sign. Starting
  // values are clamped to seven digits, INT_MIN included.
  const struct {
    int32_t start, item, input;
    std::string text;
  } cases[] = {
      {0, 0, kInputDown, "+0000000"},     {19, 7, kInputUp, "+0000010"},
      {19, 7, kInputDown, "+0000018"},    {-5, 6, kInputUp, "-0000015"},
      {12345678, 7, -1, "+9999999"},      {INT_MIN, 7, -1, "-9999999"},
      {9999999, 1, kInputUp, "+0999999"}, {7, 0, kInputUp, "-0000007"},
  };
  for (const auto& c : cases) {
    TKivDebugValueWindow editor;
    editor.OpenEditor(c.start);
    EXPECT_EQ(editor.Index, 7);
    editor.SetIndex(c.item);
    Repeat(c.input);
    editor.Update();
    EXPECT_EQ(editor.ValueText(), c.text) << c.start << " " << c.item << " " << c.input;
    editor.Draw();
  }
}

TEST_F(DebugSceneTest, EditedValueIsStoredAndCancelDropsIt) {
  DebugVariableGroup = 0;
  StartOn(dmVariables, 0);
  Frame(kInputDecision);
  scene_.RightWindow.SetIndex(1);
  GameSystem->SetVariable(2, 12345678);
  Frame(kInputDecision);
  ASSERT_TRUE(scene_.ValueWindow.Active);
  EXPECT_EQ(scene_.ValueWindow.Value, 9999999);
  // Changes the editor's copy only; after the cancel the variable still holds 12345678, not even
  // the clamped value.
  Move(kInputUp);
  Frame(kInputCancel);
  EXPECT_EQ(GameSystem->GetVariable(2), 12345678);
  EXPECT_TRUE(scene_.RightWindow.Active);
  Frame(kInputDecision);
  Move(kInputUp);
  Frame(kInputDecision);
  // The clamped 9999999 with its last digit wrapped from 9 to 0.
  EXPECT_EQ(GameSystem->GetVariable(2), 9999990);
  EXPECT_FALSE(scene_.ValueWindow.IsCreated());
  EXPECT_TRUE(scene_.RightWindow.Active);
}

TEST_F(DebugSceneTest, LeavingKeepsTheListCursorAcrossResets) {
  StartOn(dmSwitches, 0);
  Frame(kInputDecision);
  scene_.RightWindow.SetIndex(4);
  // The first cancel goes back to the range list, the second leaves the scene.
  Frame(kInputCancel);
  Frame(kInputCancel);
  EXPECT_EQ(log_.Last(), "cancel");
  EXPECT_EQ(DebugListIndex, 4);
  EXPECT_EQ(GameSystem->SceneCode, scnField);
  EXPECT_FALSE(scene_.Started());
  scene_.Reset();
  EnterScene(scnDebug);
  Frame();
  EXPECT_EQ(scene_.RightWindow.Index, 4);
}

TEST_F(DebugSceneTest, LeavingReturnsToTheBattleWhileEnemiesArePresent) {
  TKivgMonster enemies;
  // One enemy is enough to turn the way out from scnField to scnBattle.
  enemies.Append();
  StartOn(dmSwitches, 0);
  Frame(kInputCancel);
  EXPECT_EQ(GameSystem->SceneCode, scnBattle);
}

}  // namespace
}  // namespace tessel
