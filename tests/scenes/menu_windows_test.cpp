/*
 * Opens the menu's windows one at a time, without the scene around them, and checks their places,
 * their texts and their answers to single key presses. Recording windows note each text they draw,
 * so a test looks a text up by content or position, while the faces are read from the screen. The
 * windows work directly on the shared party and heroes, and several own smaller boxes that open
 * and close with them. The equipment and order tests therefore also check that previewing or
 * picking leaves the party unchanged until the decision that confirms it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/item.h"
#include "database/map_tree.h"
#include "database/vocabulary.h"
#include "platform/text/format.h"
#include "scenes/menu/end_window.h"
#include "scenes/menu/equip_window.h"
#include "scenes/menu/menu_status_window.h"
#include "scenes/menu/sort_window.h"
#include "scenes/menu/status_view_window.h"
#include "scenes/menu/teleport_window.h"
#include "state/teleport.h"
#include "tests/scenes/menu_fixture.h"

namespace tessel {
namespace {

using test::TRecordingWindow;
using test::TTextCall;

class MenuWindowTest : public test::MenuGameTest {
 protected:
  // Gives corners, not a size: a window at x 88 that is 232 wide has its right edge at 320.
  static TRect Bounds(const TKivWindow& w) { return {w.X, w.Y, w.X + w.Width, w.Y + w.Height}; }
  // The first call with exactly this text, or null. The pointer leads into `calls` and holds only
  // until that list changes.
  static const TTextCall* Find(const std::vector<TTextCall>& calls, const std::string& text) {
    auto found = std::find_if(calls.begin(), calls.end(),
                              [&](const TTextCall& c) { return c.Text == text; });
    return found == calls.end() ? nullptr : &*found;
  }
  // The last call at the spot wins, because a later text is drawn over an earlier one. Null means
  // nothing was drawn there.
  static const TTextCall* At(const std::vector<TTextCall>& calls, int32_t x, int32_t y) {
    const TTextCall* last = nullptr;
    for (const TTextCall& c : calls)
      if (c.X == x && c.Y == y) last = &c;
    return last;
  }
  // Paints the face of party slot `slot` one opaque colour; returns it as the screen
  // shows it.
  uint16_t PaintFace(int32_t slot) {
    TVellumSheet& face = *party_.FaceSheetAt(slot);
    // Without transparency each pixel of the face reaches the screen, so a single column is enough
    // to find its edge.
    face.Transparent = false;
    face.SetPaletteEntry(1, 250, 10, 10);
    // Colors is derived from the palette and has to be rebuilt after the entry changes, or the
    // returned value would be the old colour.
    face.RebuildColors();
    face.FillRect(face.GetBounds(), 1);
    return face.Colors[1];
  }
  // A weapon with an attack bonus.
  TKivItemItem& Weapon(int32_t id, int32_t attack, const std::string& name) {
    TKivItemItem& item = AddItem(id, itWeapon);
    item.AttackBonus = attack;
    item.Name = name;
    item.Description = name + " help";
    return item;
  }
  // One update of `window` with `input` newly pressed.
  template <class W>
  void PressOn(W& window, int32_t input) {
    Press(input);
    window.Update();
    Release();
  }
};

TEST_F(MenuWindowTest, PartyStatusShowsFacesByRowAndExperienceUpToTheTopLevel) {
  SetParty({1, 2});
  Hero(2).Row = 1;
  // Level 5 of 5 leaves hero 2 without a next level to show, while hero 1 stays below the top.
  DbPlayer->Get(2).MaxLevel = 5;
  Hero(2).Level = 5;
  const uint16_t front = PaintFace(0);
  const uint16_t back = PaintFace(1);

  TRecordingWindow<TKivMenuStatusWindow1> window;
  window.OpenForParty();
  EXPECT_EQ(Bounds(window), (TRect{88, 0, 320, 240}));
  EXPECT_EQ(window.ItemCount, 2);
  EXPECT_EQ(window.RowHeight, 58);
  // Row 1 starts at 8 + 58 = 66 and is 48 high, which leaves a gap of 10 before the next row.
  EXPECT_EQ(window.GetItemRect(1), (TRect{60, 66, 228, 114}));
  ClearScreen();
  window.Draw();
  // Row 0 starts at x 88 + 4, row 1 (back row) 8 further right: one column shows only
  // the front face, one only the back face.
  EXPECT_EQ(ScreenAt(92, 8), front);
  // A face is 48 wide: starting at 92 its last column is 139, and starting at 100 it is 147.
  EXPECT_EQ(ScreenAt(139, 8), front);
  EXPECT_NE(ScreenAt(92 + 4, 66), back);
  EXPECT_EQ(ScreenAt(100, 66), back);
  EXPECT_EQ(ScreenAt(147, 66), back);

  const TKivgPlayerItem& first = Hero(1);
  // Guards the case: at the top level hero 1 would show dashes as well, and the number format
  // would go untested.
  ASSERT_LT(first.GetLevel(), first.MaxReachableLevel());
  const std::string experience = FormatText("%7d/%7d", first.GetExp(), first.ExpForNextLevel());
  // The experience stands 32 below the top of its row, at 8 + 32 = 40 and 66 + 32 = 98. The dashes
  // keep the width of two seven-digit numbers.
  EXPECT_EQ(*At(window.Texts, 64, 8 + 32), (TTextCall{64, 40, experience, 0, true}));
  EXPECT_EQ(*At(window.Texts, 64, 66 + 32), (TTextCall{64, 98, "-------/-------", 0, true}));
}

TEST_F(MenuWindowTest, TargetListOpensBesideItsTwoBoxes) {
  SetParty({1, 2, 3});
  TRecordingWindow<TKivMenuStatusWindow2> window;
  window.OpenForTarget();
  window.Refresh();
  EXPECT_EQ(Bounds(window.NameBox), (TRect{0, 0, 136, 32}));
  EXPECT_EQ(Bounds(window.InfoBox), (TRect{0, 32, 136, 64}));
  EXPECT_EQ(Bounds(window), (TRect{136, 0, 320, 240}));
  EXPECT_EQ(window.ItemCount, 3);
  // Row 2 starts at 8 + 2 x 58 = 124.
  EXPECT_EQ(*Find(window.Texts, "H3"), (TTextCall{64, 124, "H3", 0, true}));
  // The two boxes are windows of their own, so closing the list has to take them along.
  window.Close();
  EXPECT_FALSE(window.NameBox.IsCreated());
  EXPECT_FALSE(window.InfoBox.IsCreated());
}

TEST_F(MenuWindowTest, TeleportListLeavesOutTheEscapePoint) {
  TKivMapTree tree;
  MapTree = &tree;
  tree.FindOrAdd(2)->Name = "Town";
  tree.FindOrAdd(5)->Name = "Cave";
  TKivgTeleport teleports;
  // Map 5 is added before map 2, yet the list shows map 2 first, so it does not follow the order
  // of adding.
  teleports.SetDestination(5, 1, 1, false, 0);
  teleports.SetDestination(2, 3, 3, false, 0);
  // The escape point counts as the third entry although only two destinations were set, so the
  // list has to skip it.
  ASSERT_EQ(teleports.Count(), 3);

  TRecordingWindow<TKivTeleportWindow> window;
  window.OpenList();
  EXPECT_EQ(Bounds(window), (TRect{0, 160, 320, 240}));
  EXPECT_EQ(window.ItemCount, 2);
  EXPECT_TRUE(window.Active);
  // Two columns of 160 each: the second entry stands beside the first, at 8 + 160 = 168.
  EXPECT_EQ(window.Texts,
            (std::vector<TTextCall>{{8, 8, "Town", 0, false}, {168, 8, "Cave", 0, false}}));
  // The tree is a local, so the global pointer is cleared before it goes out of scope.
  MapTree = nullptr;
}

TEST_F(MenuWindowTest, QuitQuestionIsSizedByItsTexts) {
  DbVocabulary->QuitQuestion = "Do you want to quit?";  // 20 bytes
  DbVocabulary->QuitYes = "Yes";
  DbVocabulary->QuitNo = "No way";
  TKivEndWindow window;
  window.OpenQuestion();
  // 20 characters of 6 and a border of 16 make 136, centred on x 160: from 92 to 228.
  EXPECT_EQ(Bounds(window.QuestionBox), (TRect{92, 72, 228, 104}));
  // The longer answer sets the width: six characters give 36 + 16 = 52, which is 26 to either side
  // of the centre.
  EXPECT_EQ(Bounds(window), (TRect{160 - 26, 120, 160 + 26, 168}));
  EXPECT_EQ(window.ItemCount, 2);
  EXPECT_TRUE(window.Active);
  Repeat(kInputDown);
  window.Update();
  EXPECT_EQ(window.Index, 1);
  window.Close();
  EXPECT_FALSE(window.QuestionBox.IsCreated());
}

TEST_F(MenuWindowTest, EquipmentPreviewColoursTheNewValuesAndNeverChangesTheHero) {
  Weapon(1, 20, "Sword");
  Weapon(2, 1, "Stick");
  Weapon(3, 10, "Club");
  party_.GainItem(1, 1);
  party_.GainItem(2, 2);
  TKivgPlayerItem& hero = Hero();
  hero.SetEquipmentRaw(esWeapon, 3);
  // Measured with the club on, so its 10 is part of the value. The sword then gives 20 - 10 = 10
  // more, the stick 9 less and the empty choice 10 less.
  const int32_t attack = hero.GetAttack();

  TRecordingWindow<TKivEquipWindow> window;
  window.OpenFor(1);
  EXPECT_EQ(Bounds(window), (TRect{0, 128, 320, 240}));
  EXPECT_EQ(Bounds(window.ParamBox), (TRect{0, 32, 124, 128}));
  EXPECT_EQ(Bounds(window.SlotBox), (TRect{124, 32, 320, 128}));
  // The slot box has the input first; the list below it is filled but takes no keys until a slot
  // is decided on.
  EXPECT_TRUE(window.SlotBox.Active);
  EXPECT_FALSE(window.Active);
  EXPECT_EQ(window.ItemCount, 3);  // sword, stick and the empty choice
  EXPECT_EQ(*Find(window.Texts, "Stick"), (TTextCall{168, 8, "Stick", 0, false}));
  EXPECT_EQ(*Find(window.Texts, ":  2"), (TTextCall{288, 8, ":  2", 0, false}));
  // The space in the item's description arrives in the help window as byte 1.
  EXPECT_EQ(window.HelpWindow.Text, "Club\x01help");

  PressOn(window, kInputDecision);
  ASSERT_TRUE(window.Active);
  EXPECT_FALSE(window.SlotBox.Active);
  // The preview follows the cursor only in a frame in which the list already has the input, hence
  // the extra update.
  window.Update();
  EXPECT_EQ(window.PreviewIndex, 0);
  EXPECT_EQ(window.HelpWindow.Text, "Sword\x01help");

  // A parameter box of the same screen that notes what it draws.
  TRecordingWindow<TKivEquipSubWindow1> box;
  const std::string old = FormatText("%4d", attack);
  // Colour 2 marks a gain, 3 a loss and 0 an unchanged value.
  const struct {
    int32_t index;
    int32_t attackShown, color;
  } cases[] = {{0, attack + 10, 2}, {1, attack - 9, 3}, {2, attack - 10, 3}};
  for (const auto& c : cases) {
    window.SetIndex(c.index);
    // Emptied for each choice, so that the lookups below find only the texts of the current
    // preview.
    box.Texts.clear();
    box.OpenFor(&window);
    EXPECT_EQ(*At(box.Texts, 56, 24), (TTextCall{56, 24, old, 0, true}));
    EXPECT_EQ(*At(box.Texts, 92, 24),
              (TTextCall{92, 24, FormatText("%4d", c.attackShown), c.color, true}))
        << c.index;
    EXPECT_EQ(At(box.Texts, 92, 40)->Color, 0) << "defence stays";
    EXPECT_EQ(hero.EquipmentAt(esWeapon), 3) << "the preview is never left on";
  }

  // Cancel: the old weapon, the new values erased.
  window.SetIndex(0);
  PressOn(window, kInputCancel);
  EXPECT_TRUE(window.SlotBox.Active);
  EXPECT_FALSE(window.CursorVisible);
  EXPECT_EQ(hero.EquipmentAt(esWeapon), 3);
  EXPECT_EQ(hero.GetAttack(), attack);
  // With the list left there is no choice to preview, so the box must not draw a single new value.
  box.Texts.clear();
  box.ShowNewValues();
  EXPECT_TRUE(box.Texts.empty());

  // Decision: the sword goes on, the club back into the stock.
  PressOn(window, kInputDecision);
  window.Update();
  PressOn(window, kInputDecision);
  // The exchange works in both directions: the sword leaves the stock, and the club, which was put
  // on without ever being in it, comes in as one piece.
  EXPECT_EQ(hero.EquipmentAt(esWeapon), 1);
  EXPECT_EQ(party_.ItemCount(1), 0);
  EXPECT_EQ(party_.ItemCount(3), 1);
  EXPECT_TRUE(window.SlotBox.Active);

  // Cancel on the slot box ends the screen.
  PressOn(window, kInputCancel);
  EXPECT_FALSE(window.IsCreated());
  EXPECT_FALSE(window.SlotBox.IsCreated());
  EXPECT_EQ(audio_.Take(),
            (std::vector<std::string>{"decision", "cancel", "decision", "decision", "cancel"}));
}

TEST_F(MenuWindowTest, LockedCursedAndHeldSlotsRefuseWithTheBuzzer) {
  Weapon(1, 20, "Sword");
  TKivItemItem& cursed = Weapon(3, 1, "Curse");
  cursed.Cursed = 1;
  party_.GainItem(1, 1);
  TKivgPlayerItem& hero = Hero();

  hero.FixedEquipment = 1;
  TKivEquipWindow window;
  window.OpenFor(1);
  EXPECT_EQ(window.ItemCount, 0) << "a locked hero has an empty list";
  for (int32_t slot = 0; slot < 5; ++slot) {
    window.SlotBox.SetIndex(slot);
    // The window notices the new slot only in its update, so this frame comes before the decision;
    // otherwise the decision would be taken for the slot before.
    window.Update();
    PressOn(window, kInputDecision);
    EXPECT_TRUE(window.SlotBox.Active) << slot;
  }
  EXPECT_EQ(audio_.Take(), std::vector<std::string>(5, "buzzer"));

  hero.FixedEquipment = 0;
  hero.SetEquipmentRaw(esWeapon, 3);
  // Opening again rebuilds the list for the hero who is no longer locked.
  window.OpenFor(1);
  // The sword and the empty choice; the worn weapon is not in the stock and so not in the list.
  EXPECT_EQ(window.ItemCount, 2);
  PressOn(window, kInputDecision);
  EXPECT_TRUE(window.SlotBox.Active) << "a cursed weapon stays on";
  window.SlotBox.SetIndex(1);
  window.Update();
  EXPECT_EQ(window.Slot, 1);
  PressOn(window, kInputDecision);
  EXPECT_TRUE(window.Active) << "the shield slot holds nothing cursed";
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"buzzer", "decision"}));
}

TEST_F(MenuWindowTest, SlotLabelsNameTheSecondHandOfATwoWeaponHero) {
  DbVocabulary->WeaponWord = "Weapon";
  DbVocabulary->Slot1Word = "Shield";
  Weapon(1, 5, "Sword");
  TKivgPlayerItem& hero = Hero();
  hero.SetEquipmentRaw(esWeapon, 1);
  for (const uint8_t two : {0, 1}) {
    hero.TwoWeapons = two;
    TKivEquipWindow owner;
    owner.OpenFor(1);
    TRecordingWindow<TKivEquipSubWindow2> slots;
    slots.OpenFor(&owner);
    // Only the label of the second slot, at y 24, depends on the two-weapon flag. The sword in the
    // first slot stays at y 8 in both rounds.
    EXPECT_EQ(*At(slots.Texts, 8, 24), (TTextCall{8, 24, two ? "Weapon" : "Shield", 1, true}));
    EXPECT_EQ(*At(slots.Texts, 68, 8), (TTextCall{68, 8, "Sword", 0, true}));
    EXPECT_EQ(slots.ItemCount, 5);

    TKivStatusViewWindow view;
    TRecordingWindow<TKivStatusViewEquipWindow> equip;
    // The box takes no more than the hero's id from its owner here, so the view itself need not be
    // opened.
    view.HeroId = 1;
    equip.OpenFor(&view);
    EXPECT_EQ(Bounds(equip), (TRect{124, 144, 320, 240}));
    // Both screens have to name the slot alike, down to position and colour.
    EXPECT_EQ(*At(equip.Texts, 8, 24), *At(slots.Texts, 8, 24));
  }
}

TEST_F(MenuWindowTest, StatusViewShowsTheProgramsWordsAndSwitchesHeroes) {
  SetParty({1, 2, 3}, {"Ann", "Bob", "Cid"});
  Hero(2).Row = 1;
  TRecordingWindow<TKivStatusViewWindow> view;
  view.ShowHero(1);
  EXPECT_EQ(Bounds(view), (TRect{0, 0, 124, 208}));
  EXPECT_EQ(Bounds(view.HpBox), (TRect{124, 0, 320, 64}));
  EXPECT_EQ(Bounds(view.AbilityBox), (TRect{124, 64, 320, 144}));
  view.Draw();
  // The labels are the program's own words: the test sets none of them, only the name Ann.
  for (const TTextCall& c : std::vector<TTextCall>{{92, 8, "Frnt", 0, true},
                                                   {8, 56, "Name", 1, true},
                                                   {44, 72, "Ann", 0, true},
                                                   {8, 88, "Class", 1, true},
                                                   {8, 120, "Title", 1, true},
                                                   {8, 152, "Condition", 1, true}})
    EXPECT_EQ(*At(view.Texts, c.X, c.Y), c);

  // Left from the first member wraps to hero 3, and Right from there wraps back to hero 1.
  const struct {
    int32_t input, hero;
  } steps[] = {{kInputLeft, 3}, {kInputRight, 1}, {kInputRight, 2}};
  for (const auto& s : steps) {
    PressOn(view, s.input);
    EXPECT_EQ(view.HeroId, s.hero);
  }
  view.Texts.clear();
  view.Draw();
  EXPECT_EQ(*At(view.Texts, 92, 8), (TTextCall{92, 8, "Back", 0, true}));
  EXPECT_EQ(*At(view.Texts, 44, 72), (TTextCall{44, 72, "Bob", 0, true}));
  EXPECT_EQ(audio_.Take(), std::vector<std::string>(3, "cursor"));

  // A party of one has nobody to switch to, so the key must neither redraw another hero nor play
  // the cursor sound.
  SetParty({1});
  view.ShowHero(1);
  PressOn(view, kInputRight);
  EXPECT_EQ(view.HeroId, 1) << "one member: no switch";
  EXPECT_TRUE(audio_.Take().empty());
}

class SortWindowTest : public MenuWindowTest {
 protected:
  // Four heroes are as many as the order arrays hold, so a finished order leaves no entry unused.
  SortWindowTest() { SetParty({1, 2, 3, 4}, {"A", "B", "C", "D"}); }
  // Moves the cursor to `index` and picks.
  void PickAt(TKivSortWindow& window, int32_t index) {
    window.SetIndex(index);
    PressOn(window, kInputDecision);
  }
};

TEST_F(SortWindowTest, PicksInANewOrderAndConfirms) {
  TRecordingWindow<TKivSortWindow> window;
  window.OpenOrder();
  EXPECT_EQ(Bounds(window), (TRect{68, 48, 156, 128}));
  EXPECT_EQ(Bounds(window.NewOrderBox), (TRect{164, 48, 252, 128}));
  // Indexes are places in the old order and do not close up after a pick: 0, 2, 1 and finally 3
  // give heroes 1, 3, 2, 4.
  for (int32_t index : {0, 2, 1}) PickAt(window, index);
  PickAt(window, 1);  // already picked
  EXPECT_EQ(window.PickedCount, 3);
  EXPECT_EQ(audio_.Take(),
            (std::vector<std::string>{"decision", "decision", "decision", "buzzer"}));
  // The fourth pick completes the order, and the question opens without a further key.
  PickAt(window, 3);
  EXPECT_FALSE(window.CursorVisible);
  ASSERT_TRUE(window.ConfirmBox.Active);
  EXPECT_EQ(Bounds(window.ConfirmBox), (TRect{120, 144, 200, 192}));
  EXPECT_EQ(window.NewOrder, (std::array<int32_t, 4>{1, 3, 2, 4}));
  EXPECT_EQ(PartyIds(), (std::vector<int32_t>{1, 2, 3, 4})) << "nothing changes before confirming";

  PressOn(window, kInputDecision);
  EXPECT_EQ(window.Done, 1);
  EXPECT_EQ(PartyIds(), (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST_F(SortWindowTest, CancelTakesBackPicksAndLeavesUnchangedWithNothingPicked) {
  TKivSortWindow window;
  window.OpenOrder();
  PickAt(window, 2);
  // With something picked, cancel takes back the pick and puts hero 3 into the old place. Only the
  // next cancel, with nothing picked, ends the screen.
  PressOn(window, kInputCancel);
  EXPECT_EQ(window.PickedCount, 0);
  EXPECT_EQ(window.Remaining, (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(window.Done, 0);
  PressOn(window, kInputCancel);
  EXPECT_EQ(window.Done, 1);
  EXPECT_EQ(PartyIds(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(SortWindowTest, RedoStartsThePickingAgain) {
  TRecordingWindow<TKivSortWindow> window;
  window.OpenOrder();
  // The full reverse order is picked, so that a redo which kept any of it would show in the party
  // or in the list.
  for (int32_t index : {3, 2, 1, 0}) PickAt(window, index);
  ASSERT_TRUE(window.ConfirmBox.Active);
  // The second answer throws the picks away instead of applying them.
  window.ConfirmBox.SetIndex(1);
  PressOn(window, kInputDecision);
  EXPECT_FALSE(window.ConfirmBox.IsCreated());
  EXPECT_EQ(window.PickedCount, 0);
  EXPECT_TRUE(window.Active);
  EXPECT_EQ(window.Index, 0);
  EXPECT_EQ(window.Remaining, (std::array<int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(window.Done, 0);
  // The names stand in the left list again.
  window.Texts.clear();
  window.Update();
  // Row 3 stands at 8 + 3 x 16 = 56. D was the first name picked, so its return shows that the
  // whole list is drawn again.
  EXPECT_EQ(*At(window.Texts, 8, 56), (TTextCall{8, 56, "D", 0, true}));
  EXPECT_EQ(PartyIds(), (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tessel
