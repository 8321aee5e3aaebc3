/*
 * Checks the gold, help, item and skill list windows by what they would put on screen. Most tests
 * fill a small database and party through the fixture, open a window and compare its bounds, its
 * selection and the text calls that TRecordingWindow gathers in Texts. Moving the cursor takes a
 * simulated key followed by Update, which also brings the help line up to date. Positions are in
 * pixels relative to the window, while Bounds gives screen coordinates. Scene, layout and
 * equipment are set before a window is opened, because the checks follow directly on the opening.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/battle_settings.h"
#include "scenes/windows/gold_window.h"
#include "scenes/windows/help_window.h"
#include "scenes/windows/item_window.h"
#include "scenes/windows/skill_window.h"
#include "tests/scenes/window_fixture.h"

namespace tessel {
namespace {

using test::TRecordingWindow;
using test::TTextCall;

class ListWindowTest : public test::WindowGameTest {
 protected:
  // Builds the right and bottom edges from position plus size, so they lie one past the last
  // pixel: a 320 wide window at X 0 gives 0 and 320.
  static TRect Bounds(const TKivWindow& w) { return {w.X, w.Y, w.X + w.Width, w.Y + w.Height}; }
  // The calls that drew `text`.
  static std::vector<TTextCall> CallsOf(const std::vector<TTextCall>& calls,
                                        const std::string& text) {
    std::vector<TTextCall> found;
    // Copying keeps the drawing order, so at(0) is the earliest call with that text and back() the
    // latest. Tests rely on this when two entries draw the same string.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const TTextCall& c) { return c.Text == text; });
    return found;
  }
  TKivItemItem& NamedItem(int32_t id, uint8_t type, const std::string& name,
                          const std::string& description) {
    TKivItemItem& item = AddItem(id, type);
    item.Name = name;
    item.Description = description;
    return item;
  }
  // The description is derived from the name, so a test can work out the expected help text from
  // the name alone: "Bolt" gives "Bolt help", shown as "Bolt\x01help".
  TKivSkillItem& NamedSkill(int32_t id, const std::string& name, uint8_t type = stNormal) {
    TKivSkillItem& skill = AddSkill(id);
    skill.Name = name;
    skill.Description = name + " help";
    skill.Type = type;
    return skill;
  }
};

TEST_F(ListWindowTest, GoldShowsOnceOpenRightAlignedBeforeTheCurrency) {
  const struct {
    int32_t gold;
    const char* shown;
  } cases[] = {{0, "     0"}, {999999, "999999"}, {4250, "  4250"}};
  for (const auto& c : cases) {
    party_.Gold = c.gold;
    TRecordingWindow<TKivGoldWindow> window;
    window.Open(200, 0, 120, 32, true);
    // This refresh comes while the window is still opening and must draw nothing. The text appears
    // with the seventh update, the one that finishes the opening.
    window.Refresh();
    for (int32_t update = 0; update < 6; ++update) window.Update();
    EXPECT_TRUE(window.Texts.empty()) << "nothing while opening";
    window.Update();
    // The currency starts at 120 - 8 - 6 = 106 and the amount at 106 - 36 = 70. Padding to six
    // places makes 4250 end at the same pixel as 999999.
    ASSERT_TRUE(window.IsOpen());
    // Currency "G": one cell, 8 pixels from the right edge; six places before it.
    EXPECT_EQ(window.Texts, (std::vector<TTextCall>{{120 - 8 - 6 - 36, 8, c.shown, 0, true},
                                                    {120 - 8 - 6, 8, "G", 1, true}}));
  }
}

TEST_F(ListWindowTest, HelpTextNarrowsSingleByteSpacesAndRedrawsOnlyOnChange) {
  TRecordingWindow<TKivHelpWindow> help;
  help.Open(0, 0, 320, 32, false);
  const struct {
    std::string given, shown;
  } cases[] = {
      {"Heals a bit",
       "Heals\x01"
       "a\x01"
       "bit"},
      // A double-byte character whose second byte is 0x20 keeps it.
      {"\x81\x20 x", "\x81\x20\x01x"},
      {"\xA6 ", "\xA6\x01"},  // a half-width kana is one byte
      {"", ""},
  };
  for (const auto& c : cases) {
    help.SetText(c.given);
    EXPECT_EQ(help.Text, c.shown);
  }
  // The last case left the text empty, so "Same" counts as a change and draws exactly once.
  // Repeating it below must add no call.
  help.Texts.clear();
  help.SetText("Same");
  ASSERT_EQ(help.Texts.size(), 1u);
  EXPECT_EQ(help.Texts[0], (TTextCall{8, 8, "Same", 0, true}));
  help.SetText("Same");
  EXPECT_EQ(help.Texts.size(), 1u);
  help.Close();
  EXPECT_EQ(help.Text, "");
}

TEST_F(ListWindowTest, MenuItemListShowsStockWithCountsAndUsability) {
  EnterScene(scnMenu);
  NamedItem(1, itMedicine, "Potion", "Heals 50 HP");
  NamedItem(2, itCommon, "Rock", "Just a rock");
  party_.GainItem(1, 3);
  party_.GainItem(2, 12);
  TRecordingWindow<TKivItemWindow> window;
  window.OpenItems(0);
  EXPECT_EQ(Bounds(window), (TRect{0, 32, 320, 240}));
  EXPECT_EQ(Bounds(window.HelpWindow), (TRect{0, 0, 320, 32}));
  EXPECT_TRUE(window.IsOpen());
  EXPECT_TRUE(window.Active);
  EXPECT_EQ(window.Columns, 2);
  EXPECT_EQ(window.ItemCount, 2);
  EXPECT_EQ(window.ListCount, 2);
  // Names at the column's text start, counts 120 further; the rock cannot be used: colour 3.
  EXPECT_EQ(CallsOf(window.Texts, "Potion").at(0), (TTextCall{8, 8, "Potion", 0, false}));
  EXPECT_EQ(CallsOf(window.Texts, ":  3").at(0), (TTextCall{128, 8, ":  3", 0, false}));
  // The second column starts 160 pixels after the first: the name at 8 + 160 = 168, its count at
  // 168 + 120 = 288.
  EXPECT_EQ(CallsOf(window.Texts, "Rock").at(0), (TTextCall{168, 8, "Rock", 3, false}));
  EXPECT_EQ(CallsOf(window.Texts, ": 12").at(0), (TTextCall{288, 8, ": 12", 3, false}));
  EXPECT_EQ(window.SelectedItem(), 1);
  // The literal is split because a hex escape takes in every hex digit after it; "\x0150" would be
  // read as one escape.
  EXPECT_EQ(window.HelpWindow.Text,
            "Heals\x01"
            "50\x01HP");

  Repeat(kInputRight);
  window.Update();
  EXPECT_EQ(window.SelectedItem(), 2);
  EXPECT_TRUE(window.IsValidIndex(2));
  EXPECT_FALSE(window.IsValidIndex(0));
  EXPECT_EQ(window.HelpWindow.Text,
            "Just\x01"
            "a\x01rock");

  window.Close();
  EXPECT_FALSE(window.IsCreated());
  EXPECT_FALSE(window.HelpWindow.IsCreated());
  EXPECT_EQ(window.HelpWindow.Text, "");
}

TEST_F(ListWindowTest, EmptyItemListSelectsNothing) {
  EnterScene(scnMenu);
  TKivItemWindow window;
  window.OpenItems(0);
  EXPECT_EQ(window.ItemCount, 0);
  EXPECT_EQ(window.SelectedItem(), 0);
  EXPECT_FALSE(window.IsValidIndex(window.SelectedItem()));
  EXPECT_EQ(window.HelpWindow.Text, "");
  // With no entries a key press must not move the cursor off index 0.
  Repeat(kInputRight);
  window.Update();
  EXPECT_EQ(window.Index, 0);
  EXPECT_EQ(window.SelectedItem(), 0);
}

TEST_F(ListWindowTest, BattleListsOpenWhereTheLayoutPutsThem) {
  EnterScene(scnBattle);
  NamedItem(1, itMedicine, "Potion", "Heals");
  Hero().AddBattleItem(1, 2);
  const struct {
    int32_t layout, small;
    TRect rect;
    int32_t rows;
  } cases[] = {
      {0, 0, {0, 160, 320, 240}, 4}, {1, 0, {0, 160, 320, 240}, 4}, {2, 0, {0, 64, 320, 144}, 4},
      {0, 1, {0, 172, 320, 240}, 3}, {2, 1, {0, 76, 320, 144}, 3},
  };
  // The small setting lowers the top by 12 pixels and keeps the bottom, so the height falls from
  // 80 to 68 and four rows become three. Layout 2 puts the same window 96 pixels higher.
  for (const auto& c : cases) {
    DbBattle->BattleLayout = c.layout;
    DbBattle->SmallWindows = c.small;
    TRecordingWindow<TKivItemWindow> items;
    items.OpenItems(1);
    EXPECT_EQ(Bounds(items), c.rect) << c.layout << " " << c.small;
    EXPECT_EQ(items.Rows, c.rows) << c.layout << " " << c.small;
    EXPECT_EQ(items.ItemCount, 1);
    EXPECT_EQ(items.SelectedItem(), 1);
    EXPECT_EQ(CallsOf(items.Texts, ":  2").size(), 1u);
    TKivSkillWindow skills;
    skills.OpenSkills(1, 2);
    EXPECT_EQ(Bounds(skills), c.rect) << c.layout << " " << c.small;
  }
}

TEST_F(ListWindowTest, SkillCostsFollowHalvingAndPercentages) {
  EnterScene(scnBattle);
  DbBattle->BattleLayout = 1;
  TKivgPlayerItem& hero = Hero();
  // Adds only the difference to 30, so the percentage costs below do not depend on the hero's own
  // base value.
  hero.MaxSpPlus += 30 - hero.GetMaxSp();
  ASSERT_EQ(hero.GetMaxSp(), 30);
  NamedSkill(1, "Fire").SpCost = 5;
  TKivSkillItem& drain = NamedSkill(2, "Drain");
  // The percentage is taken of the maximum SP, not the current: with 6 SP left the cost is still
  // 30 x 25 div 100 = 7.
  drain.SpCostByPercent = 1;
  drain.SpCostPercent = 25;
  hero.LearnSkill(1);
  hero.LearnSkill(2);
  AddItem(10, itArmorFirst).HalfSpCost = 1;

  const struct {
    bool halved;
    int32_t sp;
    const char *fire, *drain;
    int32_t fireColor, drainColor;
  } cases[] = {
      {false, 30, "-  5", "-  7", 0, 0},
      {true, 30, "-  3", "-  3", 0, 0},  // (5 + 1) div 2; 30 x 25 div 100 = 7, div 2
      {false, 6, "-  5", "-  7", 0, 3},  // not enough SP for 7
  };
  for (const auto& c : cases) {
    // Item 10 halves costs only while worn; 0 empties the slot again, so a case does not inherit
    // the shield of the one before.
    hero.SetEquipmentRaw(esShield, c.halved ? 10 : 0);
    hero.Sp = c.sp;
    TRecordingWindow<TKivSkillWindow> window;
    window.OpenSkills(1, 2);
    EXPECT_EQ(window.ItemCount, 2);
    EXPECT_EQ(CallsOf(window.Texts, "Fire").at(0), (TTextCall{8, 8, "Fire", c.fireColor, false}));
    EXPECT_EQ(CallsOf(window.Texts, c.fire).at(0), (TTextCall{128, 8, c.fire, c.fireColor, false}));
    // When halved, both skills cost "-  3" and CallsOf finds two calls. The first is Fire's at
    // 128, so the last one has to be taken for Drain's at 288.
    EXPECT_EQ(CallsOf(window.Texts, c.drain).back().X, 288) << c.halved;
    EXPECT_EQ(CallsOf(window.Texts, "Drain").at(0).Color, c.drainColor) << c.sp;
  }
}

TEST_F(ListWindowTest, SubsetCommandsListTheirSkillType) {
  EnterScene(scnBattle);
  TKivBattleCMD& commands = DbBattle->Commands;
  // With these three marked as subset commands, 6 lists type 4, 7 lists type 5 and 8 lists type 6.
  for (int32_t id = 6; id <= 8; ++id) commands.FindOrAdd(id)->CommandType = 2;
  // Types 4, 5 and 6 belong to the first, second and third subset command.
  NamedSkill(1, "Cut");
  NamedSkill(3, "Gust", 4);
  NamedSkill(4, "Spark", 5);
  NamedSkill(5, "Bolt", 5);
  NamedSkill(6, "Beam", 3);  // a switch skill, never a subset's
  for (int32_t id : {1, 3, 4, 5, 6}) Hero().LearnSkill(id);

  const struct {
    int32_t command;
    bool subset;
    std::vector<int32_t> list;
  } cases[] = {
      {2, false, {1, 3, 4, 5, 6}},  // an ordinary skill command lists every skill
      {6, true, {3}},
      {7, true, {4, 5}},
      {8, true, {}},
  };
  for (const auto& c : cases) {
    TKivSkillWindow window;
    window.OpenSkills(1, c.command);
    EXPECT_EQ(window.UseSubset, c.subset) << c.command;
    EXPECT_EQ(window.ItemCount, static_cast<int32_t>(c.list.size())) << c.command;
    if (c.subset) {
      EXPECT_EQ(window.SubsetList, c.list) << c.command;
    }
    // An empty subset selects 0, which also keeps the help check below from looking up a skill
    // with id 0.
    const int32_t first = c.list.empty() ? 0 : c.list.front();
    EXPECT_EQ(window.SelectedSkill(), first) << c.command;
    EXPECT_EQ(window.HelpWindow.Text, first ? DbSkill->Get(first).Name + "\x01help" : "");
  }

  TKivSkillWindow window;
  window.OpenSkills(1, 7);
  window.SelectSkill(5);
  EXPECT_EQ(window.SelectedSkill(), 5);
  window.SelectSkill(1);  // not in this subset
  EXPECT_EQ(window.SelectedSkill(), 5);
  // SelectSkill moves the selection at once; the help text is checked only after an update.
  window.Update();
  EXPECT_EQ(window.HelpWindow.Text, "Bolt\x01help");
  EXPECT_THROW(window.OpenSkills(1, 99), Exception);
}

TEST_F(ListWindowTest, MenuSkillListHasAStatusLineAndNoSpBox) {
  EnterScene(scnMenu);
  DbBattle->BattleLayout = 0;
  NamedSkill(1, "Heal");
  Hero().LearnSkill(1);
  TKivSkillWindow window;
  window.OpenSkills(1, 0);
  EXPECT_EQ(Bounds(window.StatusWindow), (TRect{0, 32, 320, 64}));
  EXPECT_EQ(Bounds(window), (TRect{0, 64, 320, 240}));
  EXPECT_EQ(window.ItemCount, 1);
  EXPECT_TRUE(window.SpWindow.IsCreated());
  // The hero's name shows on the status line without a refresh.
  const TVellumSheet& status = window.StatusWindow.WindowSheet;
  bool named = false;
  // Compares the sheet with its bare background over four 6-pixel cells; one differing pixel
  // proves that something was drawn there.
  for (int32_t y = 10; y < 23; ++y)
    for (int32_t x = 8; x < 8 + 6 * 4; ++x)
      named |= status.ScanLine(y)[x] != window.StatusWindow.BackgroundSheet.ScanLine(y)[x];
  EXPECT_TRUE(named);

  // The SP box sits right of the list's top in battle layout 0; the menu leaves it out
  // (its border at (262, 138) would cover the list there).
  ClearScreen();
  window.Draw();
  const TVellumSheet& list = window.WindowSheet;
  // The list starts at screen row 64, so screen row 138 is its row 74. The sheet holds colour
  // indexes, which Colors turns into the value on screen.
  EXPECT_EQ(ScreenAt(262, 138), list.Colors[list.ScanLine(138 - 64)[262]]);
  EnterScene(scnBattle);
  // Reopens the same window without closing it; the layout is still 0, so only the scene and the
  // command differ from the menu case.
  window.OpenSkills(1, 2);
  EXPECT_EQ(Bounds(window.SpWindow), (TRect{260, 136, 320, 168}));
  ClearScreen();
  window.Draw();
  // The box starts at (260, 136), so screen point (262, 138) is its own pixel (2, 2).
  EXPECT_EQ(ScreenAt(262, 138),
            window.SpWindow.WindowSheet.Colors[window.SpWindow.WindowSheet.ScanLine(2)[2]]);
  window.Close();
  EXPECT_FALSE(window.SpWindow.IsCreated());
  EXPECT_FALSE(window.StatusWindow.IsCreated());
}

}  // namespace
}  // namespace tessel
