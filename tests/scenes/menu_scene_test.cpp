/*
 * Drives a complete menu scene one frame at a time with simulated key presses and checks the state
 * it reaches, the sounds it plays and what it does to heroes, stock and switches. The helpers
 * build on one another: one runs the set-up frame, one decides on a command row, and the rest
 * place a further cursor and decide there. They share a single scene and the fixture's system,
 * party and heroes, so a test prepares those first and then opens the menu. Map skills get a
 * fixture with destinations and switches, and one test runs a whole game world to see what happens
 * on arrival at another map.
 */
#include "scenes/menu/menu_scene.h"
#include "scenes/save_file_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/condition.h"
#include "database/database.h"
#include "database/item.h"
#include "database/map_tree.h"
#include "database/skill.h"
#include "database/vocabulary.h"
#include "state/map/event.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/teleport.h"
#include "tests/scenes/field_fixture.h"
#include "tests/scenes/menu_fixture.h"
#include "tools/gamekit/game_folder.h"
#include "tools/gamekit/script.h"

namespace tessel {
namespace {

using test::TTextCall;

// The scene is only constructed here; its windows open in OpenMenu. Until then a test can change
// the party, the stock and the words without having to redraw anything.
class MenuSceneTest : public test::MenuGameTest {
 protected:
  MenuSceneTest() {
    // This order fixes the rows the tests count on: save is row 3, the wait toggle row 7, and the
    // quit row follows as row 8.
    gamekit::SetMenu(*DbSystem, {mcmItems, mcmSkills, mcmEquipment, mcmSave, mcmStatus, mcmRow,
                                 mcmOrder, mcmWaitToggle});
    // Saving is allowed by default; tests clear the flag to see the command take colour 3 or be
    // refused.
    system_.SaveAllowed = 1;
  }

  // The menu's first frame: its set-up.
  void OpenMenu() {
    // No key is down during the set-up frame, so nothing but the opening itself happens in it.
    Release();
    scene_.Update();
    // Drops whatever the opening played, so that a later Take holds only the sounds of the test's
    // own steps.
    audio_.Take();
  }
  // One frame with `input` newly pressed.
  void Step(int32_t input) {
    Press(input);
    scene_.Update();
    // Releasing at once lets the next Step count as a new press even when it uses the same key.
    Release();
  }
  // The decision on the command row of `code` (or on the quit row for 0).
  void Choose(int32_t code) {
    // The search starts from the quit row, which comes right after the configured commands. A code
    // that none of them has, such as 0, therefore leaves the quit row chosen: row 8 with the eight
    // commands of this fixture.
    int32_t row = DbSystem->MenuCommandCount;
    for (int32_t p = 0; p < DbSystem->MenuCommandCount; ++p)
      if (DbSystem->GetMenuCommand(p) == code) row = p;
    scene_.MenuCommandWindow.SetIndex(row);
    Step(kInputDecision);
  }
  // The decision on a hero command for the member in `slot`.
  void ChooseForHero(int32_t code, int32_t slot) {
    Choose(code);
    // The slot is set after the command, so that nothing the command does to the party cursor can
    // undo it.
    scene_.PartyWindow.SetIndex(slot);
    Step(kInputDecision);
  }
  // The decision on the item `itemId` of the item list.
  void UseItem(int32_t itemId) {
    Choose(mcmItems);
    // Rows of the item list follow the order of the party's stock, so the row is looked up by item
    // id. An item the party does not have leaves the cursor where it was.
    for (int32_t i = 0; i < party_.ItemKindCount; ++i)
      if (party_.ItemIdAt(i) == itemId) scene_.ItemWindow.SetIndex(i);
    Step(kInputDecision);
  }
  // The decision on the target list's row `slot`.
  void OnTarget(int32_t slot) {
    scene_.MenuTargetWindow.SetIndex(slot);
    Step(kInputDecision);
  }

  // Every pixel of `box`'s contents inside `rect` is what `texts` alone draw on a box of
  // its size.
  static ::testing::AssertionResult Shows(const TKivWindow& box, const TRect& rect,
                                          const std::vector<TTextCall>& texts) {
    // The expected texts go through the same DrawText onto a second window of the same size, so no
    // stored image is needed and font, colour and position are compared together. Empty places
    // inside `rect` count as well: pixels left over from an older label make the check fail.
    TKivWindow reference;
    reference.Open(box.X, box.Y, box.Width, box.Height, false);
    for (const TTextCall& t : texts) reference.DrawText(t.X, t.Y, t.Text, t.Color, false);
    // Right and Bottom are exclusive. The first pixel that differs ends the search and is named in
    // the failure.
    for (int32_t y = rect.Top; y < rect.Bottom; ++y)
      for (int32_t x = rect.Left; x < rect.Right; ++x)
        if (box.ContentsSheet.ScanLine(y)[x] != reference.ContentsSheet.ScanLine(y)[x])
          return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
  }

  // Tests add scope, recovery or conditions through the returned reference before the menu opens.
  // With one use per piece, each successful use takes one from the stock.
  TKivItemItem& Medicine(int32_t id, const std::string& name) {
    TKivItemItem& item = AddItem(id, itMedicine);
    item.Name = name;
    item.Uses = 1;
    return item;
  }
  // A healing skill for allies with a fixed effect.
  TKivSkillItem& HealSkill(int32_t id, uint8_t scope, int32_t power) {
    TKivSkillItem& skill = AddSkill(id);
    skill.Name = "Heal" + std::to_string(id);
    skill.Scope = scope;
    skill.AffectHp = 1;
    skill.BasePower = power;
    // With both influences and the variance at zero the effect is exactly `power`: a power of 10
    // takes a hero from 1 HP to 11.
    skill.AttackInfluence = skill.SpiritInfluence = skill.Variance = 0;
    skill.SpCost = 0;
    return skill;
  }
  // Sets the HP that remain rather than taking `hp` away, and leaves conditions alone.
  void Hurt(TKivgPlayerItem& hero, int32_t hp) { hero.Hp = hp; }

  // As a member of the derived fixture the scene is destroyed before the display, the audio and
  // the party of the base classes.
  TKivMenuScene scene_;
};

TEST_F(MenuSceneTest, StartShowsTheCommandsTheGoldAndTheParty) {
  OpenMenu();
  EXPECT_EQ(scene_.MenuStarted, 1);
  EXPECT_EQ(scene_.MenuState, msMainCommands);
  const TKivWindow& commands = scene_.MenuCommandWindow;
  // TRect serves only as four comparable numbers here: position and size, not corners. The height
  // of 160 is nine rows of 16, the quit row included, with 8 above and 8 below.
  EXPECT_EQ((TRect{commands.X, commands.Y, commands.Width, commands.Height}),
            (TRect{0, 0, 88, 16 * 8 + 32}));
  EXPECT_EQ(commands.ItemCount, 9) << "eight commands and the quit row";
  EXPECT_TRUE(commands.Active);
  EXPECT_EQ(scene_.GoldWindow.Y, 208);
  EXPECT_TRUE(scene_.PartyWindow.IsCreated());
  // A single Update is enough for the fade in, which runs to its end inside the call.
  EXPECT_EQ(MainDraw->Board().Brightness, 100);
  // Row r starts at y 8 + 16 x r, which puts the quit row, number 8, at 136.
  EXPECT_TRUE(Shows(commands, {8, 8, 80, 24}, {{8, 8, DbVocabulary->ItemsCommand, 0, false}}));
  EXPECT_TRUE(Shows(commands, {8, 136, 80, 152}, {{8, 136, DbVocabulary->QuitCommand, 0, false}}));

  // Cancel on the command list leaves the menu altogether. The started flag has to drop with it,
  // because that is what makes the next entry set everything up again.
  Step(kInputCancel);
  EXPECT_EQ(system_.SceneCode, scnField);
  EXPECT_EQ(scene_.MenuStarted, 0);
  EXPECT_FALSE(scene_.MenuCommandWindow.IsCreated());
  EXPECT_EQ(audio_.Take(), std::vector<std::string>{"cancel"});
}

// Colour and refusal have to agree: a command drawn in colour 3 must also be turned down with the
// buzzer and leave the focus on the command list.
TEST_F(MenuSceneTest, AnEmptyPartyLeavesOnlySaveWaitModeAndQuit) {
  SetParty({});
  // Two different words are needed, since equal ones would let the pixel checks pass without any
  // redraw.
  DbVocabulary->WaitOnCommand = "Wait";
  DbVocabulary->WaitOffCommand = "Active";
  OpenMenu();
  const struct {
    int32_t code, color;
  } colors[] = {{mcmItems, 3},  {mcmSkills, 3}, {mcmEquipment, 3}, {mcmSave, 0},
                {mcmStatus, 3}, {mcmRow, 3},    {mcmOrder, 3},     {mcmWaitToggle, 0}};
  for (const auto& c : colors) EXPECT_EQ(TKivMenuScene::CommandColor(c.code), c.color) << c.code;
  // Save needs no party but depends on this flag. Clearing it puts save among the refused commands
  // of the loop below, which makes seven buzzers.
  system_.SaveAllowed = 0;
  EXPECT_EQ(TKivMenuScene::CommandColor(mcmSave), 3);

  for (int32_t code : {mcmItems, mcmSkills, mcmEquipment, mcmSave, mcmStatus, mcmRow, mcmOrder}) {
    Choose(code);
    EXPECT_EQ(scene_.MenuState, msMainCommands) << code;
    EXPECT_TRUE(scene_.MenuCommandWindow.Active) << code;
    EXPECT_EQ(system_.SceneCode, scnMenu) << code;
  }
  EXPECT_EQ(audio_.Take(), std::vector<std::string>(7, "buzzer"));

  // The wait mode label changes at once, in row 7.
  const TRect row8{8, 120, 80, 136};
  // Writing the flag redraws nothing, so the next check also tells that the menu was opened with
  // the wait mode off.
  system_.GaugeWaitMode = 0;
  EXPECT_TRUE(Shows(scene_.MenuCommandWindow, row8, {{8, 120, "Active", 0, false}}));
  Choose(mcmWaitToggle);
  EXPECT_EQ(system_.GaugeWaitMode, 1);
  EXPECT_EQ(*TKivMenuScene::CommandLabel(mcmWaitToggle), "Wait");
  EXPECT_TRUE(Shows(scene_.MenuCommandWindow, row8, {{8, 120, "Wait", 0, false}}));
  Choose(mcmWaitToggle);
  EXPECT_TRUE(Shows(scene_.MenuCommandWindow, row8, {{8, 120, "Active", 0, false}}));
  EXPECT_EQ(audio_.Take(), std::vector<std::string>(2, "decision"));
}

TEST_F(MenuSceneTest, TheLastFrontRowHeroCannotMoveBack) {
  SetParty({1, 2});
  OpenMenu();
  const struct {
    int32_t slot, row1, row2;
  } steps[] = {
      {1, 0, 1},  // two in front: hero 2 moves back
      {0, 0, 1},  // hero 1 is the last in front and stays
      {1, 0, 0},  // with one hero in front every chosen hero comes forward
      {0, 1, 0},
  };
  // Each step starts from the rows the one before left, so the order of the table matters. The
  // third step brings both heroes to the front, and only that allows hero 1 to move back in the
  // fourth.
  for (const auto& s : steps) {
    ChooseForHero(mcmRow, s.slot);
    EXPECT_EQ(Hero(1).Row, s.row1) << s.slot;
    EXPECT_EQ(Hero(2).Row, s.row2) << s.slot;
    // The pending row has to follow the row in the same step, or the two would disagree once the
    // menu is left.
    EXPECT_EQ(Hero(2).PendingRow, s.row2) << s.slot;
    // The focus is back on the commands after a refused move too, and the next Choose depends on
    // that.
    EXPECT_TRUE(scene_.MenuCommandWindow.Active);
    EXPECT_FALSE(scene_.PartyWindow.CursorVisible);
  }
}

TEST_F(MenuSceneTest, TheSkillBoxShowsAndChargesTheCostTheHeroPays) {
  TKivgPlayerItem& hero = Hero();
  // Shifts the bonus by the difference, so that the maximum is exactly 30 whatever the hero's own
  // curve gives. The percentage costs below are taken from this number.
  hero.MaxSpPlus += 30 - hero.GetMaxSp();
  AddItem(5, itArmorFirst).HalfSpCost = 1;
  DbVocabulary->SpCostLabel = "Cost";
  const struct {
    bool halved;
    int32_t spCost, percent;
    std::string shown;
    // A fixed cost takes three places from x 110. A percentage cost takes two from there, or three
    // from x 104 once the percentage is above 99. At 6 pixels a character the percentage costs end
    // at the same column: 110 + 12 = 104 + 18 = 122.
    int32_t x, paid;
  } cases[] = {
      {true, 5, 0, "  3", 110, 3},  // (5 + 1) div 2
      {true, 0, 25, " 3", 110, 3},  // 30 x 25 div 100 = 7, div 2
      {false, 0, 25, " 7", 110, 7},
      {false, 0, 100, " 30", 104, 30},  // a percentage above 99 takes three places
  };
  for (const auto& c : cases) {
    TKivSkillItem& skill = HealSkill(1, ssOneAlly, 10);
    skill.SpCost = c.spCost;
    // A percentage of 0 in the table marks a case with a fixed cost.
    skill.SpCostByPercent = c.percent > 0;
    skill.SpCostPercent = c.percent;
    hero.LearnSkill(1);
    // Id 0 empties the slot, so the halving shield of an earlier case does not carry over into the
    // next one.
    hero.SetEquipmentRaw(esShield, c.halved ? 5 : 0);
    // The cast of the round before changed both SP and HP, so both are set again. The dearest case
    // spends all 30.
    hero.Sp = 30;
    Hurt(hero, 1);
    OpenMenu();
    ChooseForHero(mcmSkills, 0);
    ASSERT_EQ(scene_.MenuState, msSkillList);
    Step(kInputDecision);
    ASSERT_EQ(scene_.MenuState, msSkillTarget);
    const TKivWindow& info = scene_.MenuTargetWindow.InfoBox;
    EXPECT_TRUE(
        Shows(info, {8, 8, 128, 24}, {{8, 8, "Cost", 1, false}, {c.x, 8, c.shown, 0, false}}))
        << c.shown;
    OnTarget(0);
    EXPECT_EQ(hero.Sp, 30 - c.paid) << c.shown;
    EXPECT_EQ(hero.Hp, 11);
    // The scene still stands on the target list. Resetting it makes the next OpenMenu a real
    // set-up that draws the new cost.
    scene_.Reset();
  }
}

// Hero 1 has nothing to recover and hero 2 has, so the same skill meets both outcomes in turn:
// refused with the SP kept, then 3 + 10 = 13 HP for 4 SP.
TEST_F(MenuSceneTest, ASkillThatDoesNothingIsRefusedAndCostsNothing) {
  SetParty({1, 2});
  HealSkill(1, ssOneAlly, 10).SpCost = 4;
  Hero(1).LearnSkill(1);
  Hero(1).Sp = Hero(1).GetMaxSp();
  Hurt(Hero(2), 3);
  OpenMenu();
  ChooseForHero(mcmSkills, 0);
  Step(kInputDecision);
  ASSERT_EQ(scene_.MenuState, msSkillTarget);
  audio_.Take();
  const int32_t sp = Hero(1).Sp;
  OnTarget(0);  // at full health
  EXPECT_EQ(Hero(1).Sp, sp);
  OnTarget(1);
  EXPECT_EQ(Hero(2).Hp, 13);
  EXPECT_EQ(Hero(1).Sp, sp - 4);
  // The refusal makes the one sound noted here. The heal that works adds none, unlike an item,
  // which plays its use sound.
  EXPECT_EQ(audio_.Take(), std::vector<std::string>{"buzzer"});
  // A successful cast stays on the target list, so the skill can be cast again without going back.
  EXPECT_EQ(scene_.MenuState, msSkillTarget);

  Step(kInputCancel);
  EXPECT_EQ(scene_.MenuState, msSkillList);
  EXPECT_EQ(scene_.SkillWindow.HeroId, 1);
}

TEST_F(MenuSceneTest, AWholePartyMedicineIsUsedWhenAnyMemberRecovers) {
  SetParty({1, 2, 3});
  TKivItemItem& potion = Medicine(1, "Tonic");
  // Scope 1 makes the medicine work on the whole party, which is why the target list offers one
  // choice instead of three.
  potion.Scope = 1;
  potion.HpRecovery = 10;
  party_.GainItem(1, 2);
  Hurt(Hero(2), 5);
  OpenMenu();
  UseItem(1);
  ASSERT_EQ(scene_.MenuState, msItemTarget);
  EXPECT_EQ(scene_.MenuTargetWindow.ItemCount, 1);
  // Rows are 58 apart while a row's cursor is 48 high, so the gap of 10 after the last row is left
  // out: 3 x 58 - 10 = 164.
  EXPECT_EQ(scene_.MenuTargetWindow.ItemHeight, 3 * 58 - 10) << "one cursor over the party";
  audio_.Take();

  // One member who gains is enough: hero 2 goes from 5 to 15 HP and one of the two potions is
  // spent.
  OnTarget(0);
  EXPECT_EQ(Hero(2).Hp, 15);
  EXPECT_EQ(party_.ItemCount(1), 1);
  // Now nobody can gain. A potion is still in stock, so the refusal that follows is not for want
  // of one.
  Hero(2).Hp = Hero(2).GetMaxHp();
  OnTarget(0);
  EXPECT_EQ(party_.ItemCount(1), 1) << "nobody recovers: kept";
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"itemuse", "buzzer"}));
  EXPECT_EQ(scene_.MenuState, msItemTarget);
}

TEST_F(MenuSceneTest, RevivalGivesTheRateOfMaximumHpAndNoMore) {
  SetParty({1, 2});
  TKivItemItem& feather = Medicine(1, "Feather");
  feather.DeadOnly = 1;
  feather.HpRecoveryRate = 50;
  // The list of flags has to reach up to the condition's number before the flag can be set. Ids
  // count from 1 and flags from 0, hence the index one lower.
  feather.SetConditionCount(kDeathCondition);
  feather.ConditionFlags[kDeathCondition - 1] = 1;
  party_.GainItem(1, 3);
  TKivgPlayerItem& dead = Hero(2);
  // HP and condition are set separately, so that the hero is down in both respects before the menu
  // opens.
  dead.Hp = 0;
  dead.SetConditionTurns(kDeathCondition, 1);
  OpenMenu();
  UseItem(1);
  audio_.Take();
  OnTarget(0);  // alive: refused
  EXPECT_EQ(party_.ItemCount(1), 3);
  OnTarget(1);
  // Equality matters: a single extra HP gained from lifting the death condition would break it.
  // The division rounds down.
  EXPECT_EQ(dead.Hp, dead.GetMaxHp() * 50 / 100);
  EXPECT_FALSE(dead.HasCondition(kDeathCondition));
  EXPECT_EQ(party_.ItemCount(1), 2);
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"buzzer", "itemuse"}));
}

TEST_F(MenuSceneTest, AConditionThatArmourHoldsIsNotCured) {
  constexpr int32_t kPoison = 2;
  AddCondition(kPoison, 10).Persistent = 1;
  TKivItemItem& cure = Medicine(1, "Cure");
  cure.SetConditionCount(kPoison);
  cure.ConditionFlags[kPoison - 1] = 1;
  TKivItemItem& mail = AddItem(5, itArmorFirst + 1);
  // Reversed, the armour's flags no longer ward a condition off but keep it on the wearer.
  mail.ConditionReverse = 1;
  mail.SetConditionCount(kPoison);
  mail.ConditionFlags[kPoison - 1] = 1;
  party_.GainItem(1, 1);
  TKivgPlayerItem& hero = Hero();
  hero.SetEquipmentRaw(esArmour, 5);
  hero.SetConditionTurns(kPoison, 1);
  // Guards the set-up. If the mail did not hold the condition, the refusal below would prove
  // nothing about armour.
  ASSERT_TRUE(hero.ArmourHoldsCondition(kPoison));
  OpenMenu();
  UseItem(1);
  audio_.Take();
  OnTarget(0);
  EXPECT_TRUE(hero.HasCondition(kPoison));
  EXPECT_EQ(party_.ItemCount(1), 1);
  EXPECT_EQ(audio_.Take(), std::vector<std::string>{"buzzer"});

  // With the mail off, the same cure works on the same hero, so the armour alone was the reason
  // for the refusal.
  hero.SetEquipmentRaw(esArmour, 0);
  OnTarget(0);
  EXPECT_FALSE(hero.HasCondition(kPoison));
  EXPECT_EQ(party_.ItemCount(1), 0);
}

TEST_F(MenuSceneTest, AKnownSkillBookIsRefusedAndKept) {
  SetParty({1, 2});
  HealSkill(1, ssOneAlly, 10);
  TKivItemItem& book = AddItem(1, itSkillBook);
  book.SkillId = 1;
  book.Uses = 1;
  party_.GainItem(1, 1);
  // Hero 1 knows the skill and hero 2 does not, so the one book is first refused and kept, then
  // used up on the second target.
  Hero(1).LearnSkill(1);
  OpenMenu();
  UseItem(1);
  audio_.Take();
  OnTarget(0);
  EXPECT_EQ(party_.ItemCount(1), 1);
  OnTarget(1);
  EXPECT_TRUE(Hero(2).HasSkill(1));
  EXPECT_EQ(party_.ItemCount(1), 0);
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"buzzer", "itemuse"}));
}

TEST_F(MenuSceneTest, AnItemCastOnItsUserHighlightsAndHealsTheHighestLevelMember) {
  SetParty({1, 2, 3});
  Hero(2).Level = 3;
  Hero(3).Level = 3;  // equal levels: the first of them
  // Everyone could use the healing, so a cast on the wrong member would show in the HP.
  for (int32_t id : {1, 2, 3}) Hurt(Hero(id), 1);
  HealSkill(1, ssUser, 20);
  // The item has no effect of its own but casts skill 1. Nobody in particular uses an item from
  // the menu, so the highest-level member counts as the user of a skill that works on its user.
  TKivItemItem& charm = AddItem(1, itSpecial);
  charm.SkillId = 1;
  charm.Uses = 1;
  party_.GainItem(1, 1);
  OpenMenu();
  UseItem(1);
  ASSERT_EQ(scene_.MenuState, msItemTarget);
  EXPECT_EQ(scene_.MenuTargetWindow.ItemTop, 1 * 58 + 8) << "the cursor on hero 2's row";
  EXPECT_EQ(scene_.MenuTargetWindow.ItemCount, 1);
  // The list has been cut to one choice, so index 0 means the highlighted hero 2 and not party
  // slot 0.
  OnTarget(0);
  EXPECT_EQ(Hero(2).Hp, 21);
  EXPECT_EQ(Hero(1).Hp, 1);
  EXPECT_EQ(Hero(3).Hp, 1);
  EXPECT_EQ(party_.ItemCount(1), 0);
}

// Gives the menu places to travel to: two destinations and an escape point. Each turns on a switch
// of its own, and that tells a test which trip was made.
class MenuMapSkillTest : public MenuSceneTest {
 protected:
  MenuMapSkillTest() {
    MapTree = &tree_;
    tree_.FindOrAdd(2)->Name = "Town";
    tree_.FindOrAdd(3)->Name = "Cave";
    teleports_.SetDestination(2, 1, 1, true, kTownSwitch);
    teleports_.SetDestination(3, 1, 1, true, kCaveSwitch);
    TKivgTeleportItem& escape = teleports_.EscapePoint();
    escape.TeleportMap = 2;
    escape.TeleportSetsSwitch = 1;
    escape.TeleportSwitch = kEscapeSwitch;
    system_.TeleportAllowed = system_.EscapeAllowed = 1;
    Hero().Sp = Hero().GetMaxSp();
  }
  // The global pointer must not outlive the tree. The destructor's body runs before members are
  // destroyed, so it is cleared in time.
  ~MenuMapSkillTest() override { MapTree = nullptr; }
  // Skill 1 of `type`, costing 2 SP, learned by hero 1.
  TKivSkillItem& MapSkill(uint8_t type) {
    TKivSkillItem& skill = AddSkill(1);
    skill.Type = type;
    skill.SpCost = 2;
    skill.SwitchId = kSkillSwitch;
    skill.SwitchOnField = 1;
    Hero().LearnSkill(1);
    return skill;
  }
  // Ends with the decision on the list's first entry, skill 1. What follows depends on its type: a
  // teleport opens the list of destinations, while escape and switch skills act at once.
  void CastFromList() {
    OpenMenu();
    ChooseForHero(mcmSkills, 0);
    Step(kInputDecision);
  }

  static constexpr int32_t kTownSwitch = 11, kCaveSwitch = 12, kEscapeSwitch = 13,
                           kSkillSwitch = 14;
  TKivMapTree tree_;
  TKivgTeleport teleports_;
};

TEST_F(MenuMapSkillTest, TeleportListsTheDestinationsAndTravels) {
  MapSkill(stTeleport);
  const int32_t sp = Hero().Sp;
  CastFromList();
  ASSERT_EQ(scene_.MenuState, msTeleportList);
  EXPECT_EQ(scene_.TeleportWindow.ItemCount, 2);
  Step(kInputCancel);
  EXPECT_EQ(scene_.MenuState, msSkillList) << "cancel goes back to the skills";
  Step(kInputDecision);
  scene_.TeleportWindow.SetIndex(1);
  Step(kInputDecision);
  EXPECT_EQ(system_.SceneCode, scnField);
  EXPECT_EQ(system_.GetSwitch(kCaveSwitch), 1);
  EXPECT_EQ(system_.GetSwitch(kTownSwitch), 0);
  // The SP were noted before both tries, so a difference of 2 shows that the cancelled one was
  // free.
  EXPECT_EQ(Hero().Sp, sp - 2);
  EXPECT_EQ(scene_.MenuStarted, 0);
}

TEST_F(MenuMapSkillTest, EscapeAndSwitchSkillsPayAndEndTheMenu) {
  const struct {
    uint8_t type;
    int32_t switchId;
  } cases[] = {{stEscape, kEscapeSwitch}, {stSwitch, kSkillSwitch}};
  for (const auto& c : cases) {
    MapSkill(c.type);
    // The cast of the round before left the scene code on the field, so the menu is put back
    // before it opens again. The SP are read anew for the same reason.
    system_.SceneCode = scnMenu;
    const int32_t sp = Hero().Sp;
    CastFromList();
    EXPECT_EQ(system_.SceneCode, scnField) << int(c.type);
    EXPECT_EQ(system_.GetSwitch(c.switchId), 1) << int(c.type);
    EXPECT_EQ(Hero().Sp, sp - 2) << int(c.type);
  }
}

TEST_F(MenuMapSkillTest, ASwitchItemIsUsedUpAndEndsTheMenu) {
  TKivItemItem& lever = AddItem(1, itSwitch);
  lever.SwitchId = kSkillSwitch;
  lever.SwitchOnField = 1;
  lever.Uses = 1;
  party_.GainItem(1, 2);
  OpenMenu();
  // No target is asked for: the decision in the item list spends one of the two levers, sets the
  // switch and leaves the menu.
  UseItem(1);
  EXPECT_EQ(system_.SceneCode, scnField);
  EXPECT_EQ(system_.GetSwitch(kSkillSwitch), 1);
  EXPECT_EQ(party_.ItemCount(1), 1);
}

// An escape on a whole game: the escape point lands on map 2 and turns switch 13 on, which
// gives the event there its second page; each page's parallel script counts its runs in a
// variable of its own.
constexpr int32_t kRefugeSwitch = 13, kFirstPageRuns = 1, kSecondPageRuns = 2;

// The order of steps within the trip is what counts: the switch goes on first, then the new map
// chooses its event pages, and then the chosen page runs once.
TEST(MenuTravel, TheNewMapsPagesAreSelectedAndTheirEventsTakeOneStep) {
  test::TFieldWorld world([](gamekit::TGameFolder& game) {
    TKivMap& map = game.AddMap(2, "Refuge", 20, 15);
    TKivEventItem& event = game.AddEvent(map, 3, 3, "Watcher");
    TKivEventPageItem& first = *event.Pages.ItemAt(0);
    TKivEventPageItem& second = gamekit::TGameFolder::AddPage(event);
    second.Condition.Flags = ecSwitchA;
    second.Condition.SwitchA = kRefugeSwitch;
    const std::pair<TKivEventPageItem*, int32_t> pages[] = {{&first, kFirstPageRuns},
                                                            {&second, kSecondPageRuns}};
    for (const auto& [page, variable] : pages) {
      page->Trigger = etParallel;
      gamekit::TScript().Variable(variable, 1, 1).Into(*page);
    }
    TKivSkillItem& escape = *DbSkill->FindOrAdd(1);
    escape.Type = stEscape;
  });
  TKivgTeleportItem& point = GameTeleports->EscapePoint();
  point.TeleportMap = 2;
  point.TeleportX = point.TeleportY = 5;
  point.TeleportSetsSwitch = 1;
  point.TeleportSwitch = kRefugeSwitch;
  GamePartyInfo->MemberAt(0)->LearnSkill(1);

  // No menu is opened here, so the scene code and the skill that the windows would have filled in
  // are set by hand before the direct call.
  GameSystem->SceneCode = scnMenu;
  MenuScene->UsedSkillId = 1;
  MenuScene->UseMapSkill();

  EXPECT_EQ(GameSystem->SceneCode, scnField);
  ASSERT_EQ(GameParty->MapId, 2);
  EXPECT_EQ(GameMap->Events.Get(1).ActivePageId(), 2);
  // One run, not zero, shows that the new map's events took their step within the call. The first
  // page's count of 0 shows that none ran before the switch was seen.
  EXPECT_EQ(GameSystem->GetVariable(kSecondPageRuns), 1);
  EXPECT_EQ(GameSystem->GetVariable(kFirstPageRuns), 0);
}

TEST_F(MenuSceneTest, QuittingFadesTheMusicAndResetsTheGame) {
  OpenMenu();
  Choose(0);
  ASSERT_EQ(scene_.MenuState, msQuitQuestion);
  EXPECT_TRUE(scene_.EndWindow.Active);
  // The second choice and cancel go back to the commands.
  scene_.EndWindow.SetIndex(1);
  Step(kInputDecision);
  EXPECT_EQ(scene_.MenuState, msMainCommands);
  Choose(0);
  Step(kInputCancel);
  EXPECT_EQ(scene_.MenuState, msMainCommands);
  EXPECT_EQ(audio_.Take(),
            (std::vector<std::string>{"decision", "decision", "decision", "cancel"}));

  Choose(0);
  scene_.EndWindow.SetIndex(0);
  // Step would not reach its Release here, because this Update ends with an exception.
  Press(kInputDecision);
  // Quitting leaves the frame by an exception, so everything has to be done before the throw: the
  // checks below find the music fading over 400 ms, the menu closed and the screen dark.
  EXPECT_THROW(scene_.Update(), EVellumDrawReset);
  EXPECT_EQ(audio_.Take(), (std::vector<std::string>{"decision", "decision", "fade out 400"}));
  EXPECT_EQ(scene_.MenuStarted, 0);
  EXPECT_EQ(MainDraw->Board().Brightness, 0);
}

TEST_F(MenuSceneTest, SaveHandsOverToTheSaveScreen) {
  // The test never hands this object to the menu; constructing it is enough for the menu to find
  // it.
  TKivSaveFileScene saveScreen;
  saveScreen.SaveMode = false;  // as a load from the title leaves it
  OpenMenu();
  Choose(mcmSave);
  EXPECT_EQ(system_.SceneCode, scnSaveLoad);
  EXPECT_TRUE(saveScreen.SaveMode);
  EXPECT_TRUE(saveScreen.FromMenu);
  EXPECT_EQ(scene_.MenuStarted, 0);
  EXPECT_EQ(audio_.Take(), std::vector<std::string>{"decision"});
  // Back from the save screen, the menu starts anew on its first command.
  system_.SceneCode = scnMenu;
  // This is a set-up frame again, so the cursor stands on row 0 and not on the save row that was
  // chosen before.
  scene_.Update();
  EXPECT_EQ(scene_.MenuStarted, 1);
  EXPECT_EQ(scene_.MenuCommandWindow.Index, 0);
  EXPECT_TRUE(scene_.MenuCommandWindow.Active);

  // The flag is cleared while the menu is open, so it has to be read at the decision and not
  // remembered from the set-up.
  system_.SaveAllowed = 0;
  Choose(mcmSave);
  EXPECT_EQ(system_.SceneCode, scnMenu);
  EXPECT_EQ(audio_.Take(), std::vector<std::string>{"buzzer"});
}

TEST_F(MenuSceneTest, SubScreensOpenAndComeBack) {
  SetParty({1, 2});
  OpenMenu();
  const struct {
    int32_t code;
    uint8_t state;
  } cases[] = {{mcmEquipment, msEquipment}, {mcmStatus, msStatusView}};
  for (const auto& c : cases) {
    ChooseForHero(c.code, 1);
    EXPECT_EQ(scene_.MenuState, c.state);
    // The command window stays active under a sub-screen, so MenuState and not this flag tells
    // which screen has the input.
    EXPECT_TRUE(scene_.MenuCommandWindow.Active);
    // Right switches to the next member (cyclically), with a fade of the whole menu.
    Step(kInputRight);
    EXPECT_EQ(c.state == msEquipment ? scene_.EquipWindow.HeroId : scene_.StatusViewWindow.HeroId,
              1);
    EXPECT_EQ(MainDraw->Board().Brightness, 100);
    Step(kInputCancel);
    EXPECT_EQ(scene_.MenuState, msMainCommands) << c.code;
    EXPECT_EQ(scene_.GoldWindow.Width, 88);
  }
  Choose(mcmOrder);
  EXPECT_EQ(scene_.MenuState, msPartyOrder);
  Step(kInputCancel);
  EXPECT_EQ(scene_.MenuState, msMainCommands);
  EXPECT_EQ(scene_.PartyWindow.ItemCount, 2);
  // Clearing first makes sure that the pixel read below comes from this Draw.
  ClearScreen();
  scene_.Draw();
  const TPaletteEntry back = system_.Graphic.GetBackColor();
  // A board of one pixel turns the palette colour into the screen's own pixel format, so the
  // comparison does not depend on that format.
  TVellumBoard expected;
  expected.SetSize(1, 1);
  expected.FillRect({0, 0, 1, 1}, back.Red, back.Green, back.Blue);
  // The point lies between the command window, which ends at y 160, and the gold window, which
  // starts at 208.
  EXPECT_EQ(ScreenAt(40, 180), expected.GetBits()[0]) << "background below the windows";
}

}  // namespace
}  // namespace tessel
