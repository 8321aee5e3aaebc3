/*
 * Runs the script commands that change heroes and checks the heroes, the inventory and the
 * variables afterwards. Most tests send one command through Line, which wraps it in a script for
 * Run; Run executes until idle and requires that the script has ended. The first parameter chooses
 * the target: 0 the whole party, 1 a hero by id, 2 the hero whose id a variable holds, with the id
 * or variable in the second. THeroScenes counts the game-over checks that follow the commands.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "database/database.h"
#include "database/item.h"
#include "database/messages.h"
#include "platform/exception.h"
#include "platform/random.h"
#include "state/script/scripter.h"
#include "tests/state/script_world.h"

namespace tessel::test {
namespace {

using gamekit::TScript;

class THeroScenes : public TScriptScenes {
 public:
  void CheckGameOver() override { ++GameOverChecks; }
  int32_t GameOverChecks = 0;
};

// Items of the equipment tests.
enum : int32_t {
  kSword = 1,
  kDagger = 2,
  kGreatAxe = 3,  // two-handed
  kShield = 4,
  kKey = 5,  // of no equipment type
};

// Heroes 1 to 3, hero 1 with defence 100 and spirit 16 and 500 HP; the party is hero 1 and
// hero 2. Swords, daggers, a great axe, a shield and a key exist.
class HeroCommands : public ::testing::Test {
 protected:
  HeroCommands()
      : world_([](gamekit::TGameFolder&) {
          // These records are filled in while world_ is being built, because the constructor body
          // below already adds members, recovers heroes and hands out items from them.
          gamekit::SetCurves(DbPlayer->Get(1), {500, 40, 80, 100, 16, 10}, {0, 0, 0, 0, 0, 0});
          for (int32_t id = 2; id <= 3; ++id)
            gamekit::SetCurves(*DbPlayer->FindOrAdd(id), {50, 40, 10, 10, 10, 10},
                               {0, 0, 0, 0, 0, 0});
          DbItem->FindOrAdd(kSword)->Type = itWeapon;
          DbItem->FindOrAdd(kDagger)->Type = itWeapon;
          TKivItemItem& axe = *DbItem->FindOrAdd(kGreatAxe);
          axe.Type = itWeapon;
          axe.TwoHanded = 1;
          DbItem->FindOrAdd(kShield)->Type = itArmorFirst;
          DbItem->FindOrAdd(kKey)->Type = itSpecial;
        }),
        link_(scenes_) {
    GamePartyInfo->AddMember(2);
    for (int32_t id = 1; id <= 3; ++id) Hero(id).FullRecovery();
    // Relies on the item ids running without a gap from kSword to kKey. The stock of 5 lets tests
    // see whether an item was taken and given back.
    for (int32_t item = kSword; item <= kKey; ++item) GamePartyInfo->GainItem(item, 5);
  }

  void Run(const TScript& script) {
    world_.Run(script);
    world_.ExecuteUntilIdle();
    // A failed ASSERT leaves only this helper, and the calling test goes on with its next line.
    ASSERT_FALSE(world_.Scripter.IsRunning());
  }
  void Line(int32_t code, std::vector<int32_t> params) {
    Run(TScript().Add(code, std::move(params)));
  }
  static TKivgPlayerItem& Hero(int32_t id) { return GameHeroes->Get(id); }
  static std::array<uint16_t, 5> Equipment(int32_t id) { return Hero(id).Equipment; }

  TScriptWorld world_;
  THeroScenes scenes_;
  // Last of the three, since it refers to scenes_ and must be destroyed before it.
  TKivgSceneLinkGuard link_;
};

constexpr int32_t kDamageCode = 10500;

TEST_F(HeroCommands, TargetsThePartyOneHeroOrTheHeroInAVariable) {
  for (int32_t id = 1; id <= 3; ++id) Hero(id).Hp = 1;
  Line(gamekit::cmFullRecovery, {0});
  EXPECT_EQ(Hero(1).Hp, 500);
  EXPECT_EQ(Hero(2).Hp, 50);
  EXPECT_EQ(Hero(3).Hp, 1);
  // One check for the command, not one for each of the two heroes it reached.
  EXPECT_EQ(scenes_.GameOverChecks, 1);

  Line(gamekit::cmFullRecovery, {1, 3});  // outside the party
  EXPECT_EQ(Hero(3).Hp, 50);
  Hero(3).Hp = 1;
  GameSystem->SetVariable(7, 3);
  Line(gamekit::cmFullRecovery, {2, 7});
  EXPECT_EQ(Hero(3).Hp, 50);
  EXPECT_EQ(scenes_.GameOverChecks, 3);

  // A hero that does not exist raises the hero message.
  world_.Run(TScript().Add(gamekit::cmFullRecovery, {1, 99}));
  try {
    // Called directly so that the exception arrives here. The next line is reached only if nothing
    // was thrown.
    world_.Scripter.ExecuteCommand();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), SHeroMissing);
  }
}

TEST_F(HeroCommands, AnEmptyPartyRunsNoBodyAndNoCheck) {
  GamePartyInfo->RemoveMember(1);
  GamePartyInfo->RemoveMember(2);
  Hero(1).Hp = 1;
  Line(gamekit::cmFullRecovery, {0});
  Line(gamekit::cmHp, {0, 0, 0, 0, 100});
  EXPECT_EQ(Hero(1).Hp, 1);
  EXPECT_EQ(scenes_.GameOverChecks, 0);

  // Away from the field nobody checks.
  GameSystem->SceneCode = scnMenu;
  // Only the check depends on the scene: the recovery itself still works in the menu, as the 500
  // HP show.
  Line(gamekit::cmFullRecovery, {1, 1});
  EXPECT_EQ(Hero(1).Hp, 500);
  EXPECT_EQ(scenes_.GameOverChecks, 0);
}

TEST_F(HeroCommands, HpLossKillsOnlyWhenAllowed) {
  Hero(2).Hp = 5;
  // The third parameter 1 means loss and the last says whether it may kill. 5 - 10 falls below 0,
  // so HP stops at 1 here and at 0 with the flag set.
  Line(gamekit::cmHp, {1, 2, 1, 0, 10, 0});
  EXPECT_EQ(Hero(2).Hp, 1);
  Hero(2).Hp = 5;
  Line(gamekit::cmHp, {1, 2, 1, 0, 10, 1});
  EXPECT_EQ(Hero(2).Hp, 0);
  EXPECT_TRUE(Hero(2).HasCondition(1));
  // Both losses led to a check, including the one that left the hero alive.
  EXPECT_EQ(scenes_.GameOverChecks, 2);

  GameSystem->SetVariable(3, 30);
  Hero(1).Hp = 100;
  Line(gamekit::cmHp, {1, 1, 0, 1, 3});  // recover by a variable
  EXPECT_EQ(Hero(1).Hp, 130);
  Line(gamekit::cmHp, {1, 1, 0, 2, 3});  // no such mode: 0
  EXPECT_EQ(Hero(1).Hp, 130);
}

TEST_F(HeroCommands, DamageFormulaWithVarianceStoresItsResult) {
  // Defence takes defence × factor / 400 off the base and spirit takes spirit × factor / 800: 100
  // - 100 × 200 / 400 = 50, and 100 - 16 × 100 / 800 = 98.
  struct TCase {
    // A Draw of -1 means that no number is scripted. The variance spreads the damage over damage ×
    // variance / 10 points, centred on it: for 50 and variance 10 that is 50 points, so draw 0
    // gives 50 - 25 = 25 and draw 50 gives 75.
    int32_t Base, DefenceFactor, SpiritFactor, Variance, Draw, Expected;
  };
  // Hero 1: defence 100, spirit 16.
  const TCase cases[] = {
      {100, 200, 0, 0, -1, 50},
      {100, 200, 0, 10, 0, 25},
      {100, 200, 0, 10, 50, 75},
      {100, 0, 100, 0, -1, 98},
      {10, 400, 0, 0, -1, 0},                        // below 0 is 0
      {0, 0, 0, 5, 1, 1},                            // the variance is at least 1
      {INT32_MAX, INT32_MIN, 0, 10, 0, 1342177280},  // 64 bits, no overflow
  };
  for (const TCase& c : cases) {
    Hero(1).Hp = 500;
    // No result can be below 0, so -1 shows whether the command wrote the variable at all.
    GameSystem->SetVariable(9, -1);
    TScriptedRandom draws;
    if (c.Draw >= 0) draws.Push(c.Draw);
    Line(kDamageCode, {1, 1, c.Base, c.DefenceFactor, c.SpiritFactor, c.Variance, 1, 9});
    EXPECT_EQ(GameSystem->GetVariable(9), c.Expected) << c.Base << " " << c.DefenceFactor;
    EXPECT_EQ(Hero(1).Hp, std::max(0, 500 - c.Expected)) << c.Base << " " << c.DefenceFactor;
    if (c.Draw >= 0 && c.Base == 100) {
      // The spread of 50 points has 51 values, as both ends can be drawn.
      EXPECT_EQ(draws.Ranges().back(), 51);
    }
  }

  // Without p6 the variable is left alone.
  GameSystem->SetVariable(9, -1);
  Hero(1).Hp = 500;
  Line(kDamageCode, {1, 1, 10, 0, 0, 0, 0, 9});
  EXPECT_EQ(GameSystem->GetVariable(9), -1);
  EXPECT_EQ(Hero(1).Hp, 490);
}

TEST_F(HeroCommands, EquipmentFindsItsSlotAndTheSecondHand) {
  TKivgPlayerItem& hero = Hero(1);
  // Opens slot 1 to a second weapon. Hero 2, who keeps the default, has the sword replaced by the
  // dagger further down.
  hero.TwoWeapons = 1;
  Line(gamekit::cmEquipment, {1, 1, 0, 0, kSword});
  Line(gamekit::cmEquipment, {1, 1, 0, 0, kDagger});  // the second hand
  EXPECT_EQ(Equipment(1), (std::array<uint16_t, 5>{kSword, kDagger, 0, 0, 0}));
  // A two-weapon hero's second hand takes no shield.
  Line(gamekit::cmEquipment, {1, 1, 0, 0, kShield});
  EXPECT_EQ(Equipment(1), (std::array<uint16_t, 5>{kSword, kDagger, 0, 0, 0}));

  // With a two-hander held, a second weapon replaces it in the first hand.
  Line(gamekit::cmEquipment, {1, 1, 1, 5});
  Line(gamekit::cmEquipment, {1, 1, 0, 0, kGreatAxe});
  Line(gamekit::cmEquipment, {1, 1, 0, 0, kDagger});
  EXPECT_EQ(Equipment(1), (std::array<uint16_t, 5>{kDagger, 0, 0, 0, 0}));

  // One hand only: a weapon always goes into slot 0.
  GameSystem->SetVariable(4, kDagger);
  Line(gamekit::cmEquipment, {1, 2, 0, 0, kSword});
  Line(gamekit::cmEquipment, {1, 2, 0, 1, 4});
  EXPECT_EQ(Equipment(2), (std::array<uint16_t, 5>{kDagger, 0, 0, 0, 0}));

  // Items of no equipment type, missing items and item 0 do nothing.
  for (int32_t item : {int32_t{kKey}, 77, 0}) Line(gamekit::cmEquipment, {1, 2, 0, 0, item});
  EXPECT_EQ(Equipment(2), (std::array<uint16_t, 5>{kDagger, 0, 0, 0, 0}));
  EXPECT_EQ(GamePartyInfo->ItemCount(kKey), 5);
}

TEST_F(HeroCommands, RemovingEquipmentBySlotOrAll) {
  Hero(1).TwoWeapons = 1;
  Run(TScript()
          .Add(gamekit::cmEquipment, {0, 0, 0, 0, kSword})
          .Add(gamekit::cmEquipment, {1, 1, 0, 0, kDagger}));
  EXPECT_EQ(Equipment(2), (std::array<uint16_t, 5>{kSword, 0, 0, 0, 0}));
  Line(gamekit::cmEquipment, {1, 1, 1, 0});
  EXPECT_EQ(Equipment(1), (std::array<uint16_t, 5>{0, kDagger, 0, 0, 0}));
  Line(gamekit::cmEquipment, {1, 1, 1, 6});  // no such slot
  EXPECT_EQ(Equipment(1), (std::array<uint16_t, 5>{0, kDagger, 0, 0, 0}));
  // Slots are numbered 0 to 4; 5 stands for all of them, and 6 above names nothing. Target 0
  // strips both party members, and the counts below show that each removed item went back into
  // stock.
  Line(gamekit::cmEquipment, {0, 0, 1, 5});
  EXPECT_EQ(Equipment(1), (std::array<uint16_t, 5>{}));
  EXPECT_EQ(Equipment(2), (std::array<uint16_t, 5>{}));
  EXPECT_EQ(GamePartyInfo->ItemCount(kSword), 5);
  EXPECT_EQ(GamePartyInfo->ItemCount(kDagger), 5);
}

TEST_F(HeroCommands, EachBodyReachesItsHeroOperation) {
  // Hero 3 is not in the party, so the changes below also show that a hero is reached by id alone.
  TKivgPlayerItem& hero = Hero(3);
  GameSystem->SetVariable(2, 5);
  Line(gamekit::cmExperience, {1, 3, 0, 1, 2, 0});
  EXPECT_EQ(hero.GetExp(), 5);
  Line(gamekit::cmExperience, {1, 3, 1, 0, 3});
  EXPECT_EQ(hero.GetExp(), 2);

  const int32_t level = hero.GetLevel();
  Line(gamekit::cmLevel, {1, 3, 0, 0, 2, 0});
  EXPECT_EQ(hero.GetLevel(), level + 2);
  Line(gamekit::cmLevel, {1, 3, 1, 0, 1});
  EXPECT_EQ(hero.GetLevel(), level + 1);

  Line(gamekit::cmParameter, {1, 3, 0, pkAttack, 0, 7});
  EXPECT_EQ(hero.AttackPlus, 7);
  // The 1 before the last number takes the amount from a variable: 7 less variable 2, which holds
  // 5, leaves 2.
  Line(gamekit::cmParameter, {1, 3, 1, pkAttack, 1, 2});
  EXPECT_EQ(hero.AttackPlus, 2);

  hero.Sp = 10;
  Line(gamekit::cmSp, {1, 3, 1, 0, 4});
  EXPECT_EQ(hero.Sp, 6);
  // A gain beyond the maximum is cut off there.
  Line(gamekit::cmSp, {1, 3, 0, 0, 100});
  EXPECT_EQ(hero.Sp, hero.GetMaxSp());

  Line(gamekit::cmCondition, {1, 3, 0, 1});
  EXPECT_TRUE(hero.HasCondition(1));
  Line(gamekit::cmCondition, {1, 3, 1, 1});
  EXPECT_FALSE(hero.HasCondition(1));

  Line(gamekit::cmChangeBattleCommand, {1, 3, 0, 0});  // attack only
  EXPECT_EQ(hero.BattleCommand(0), 0);
  EXPECT_EQ(hero.BattleCommand(1), -1);
  // The third parameter is the command and the fourth adds it. Command 2 then stands in the first
  // position, where 0 was before.
  Line(gamekit::cmChangeBattleCommand, {1, 3, 2, 1});
  EXPECT_EQ(hero.BattleCommand(0), 2);
}

}  // namespace
}  // namespace tessel::test
