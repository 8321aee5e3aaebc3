// The party information: roster, item stock, gold, timers, counters, the item-use rules
// and the party figures, and its record.
#include "state/party_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/database.h"
#include "platform/exception.h"
#include "state/system.h"
#include "state/teleport.h"
#include "tests/state/record_fixture.h"
#include "tools/gamekit/game_folder.h"

namespace tessel {
namespace {

using test::Hex;
using test::LoadBytes;
using test::SavedBytes;
using test::ToHex;

// Shared helpers that read a party only through its index accessors and return plain lists, so a
// test can compare the whole roster or stock at once, order included.
class PartyInfo : public test::MinimalGameTest {
 protected:
  std::vector<int32_t> Members(const TKivgPartyInfo& party) const {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < party.MemberCount; ++i) ids.push_back(party.MemberIdAt(i));
    return ids;
  }
  // Pairs of item id and count in stock order. The length comes from ItemKindCount, so an entry
  // that was not removed, or a count that was not lowered, shows up in the comparison.
  std::vector<std::pair<int32_t, int32_t>> Stock(const TKivgPartyInfo& party) const {
    std::vector<std::pair<int32_t, int32_t>> stock;
    for (int32_t i = 0; i < party.ItemKindCount; ++i)
      stock.emplace_back(party.ItemIdAt(i), party.ItemCountAt(i));
    return stock;
  }
  void AddHeroes(int32_t count) {
    // Starts at 2 because the minimal game already has hero 1; AddHeroes(6) therefore leaves
    // heroes 1 to 6.
    for (int32_t id = 2; id <= count; ++id) DbPlayer->FindOrAdd(id);
  }
};

TEST_F(PartyInfo, ClearedPartyHoldsTheStartPartyAndSavesItsBytes) {
  TKivgPartyInfo party;
  EXPECT_EQ(Members(party), std::vector<int32_t>{1});
  // Tag 1 holds the member count 1, and tag 2 the ids in two bytes each, low byte first, so 01 00
  // is hero 1. Tag 0B is the number of item kinds, and 0C, 0D and 0E are the ids, counts and spent
  // uses, written even when empty. The last 00 ends the record.
  EXPECT_EQ(SavedBytes(party), Hex("01 01 01 02 02 01 00 0B 01 00 0C 00 0D 00 0E 00 00"))
      << ToHex(SavedBytes(party));

  // Ids of no hero are skipped; the order is the database's.
  AddHeroes(3);
  gamekit::SetStartParty(*DbSystem, {3, 9, 1});
  // Clear reads the start party from the database again, so a change there reaches an existing
  // party only through this call.
  party.Clear();
  EXPECT_EQ(Members(party), (std::vector<int32_t>{3, 1}));
}

TEST_F(PartyInfo, RosterTakesFourHeroesOnceAndClosesUpOnRemoval) {
  AddHeroes(6);
  TKivgPartyInfo party;
  // The second 2 is a duplicate, 0, -1, 7 and 70000 name no hero, and 4 fills the last of the four
  // places, so 5 is refused although hero 5 exists.
  for (const int32_t id : {2, 2, 3, 0, -1, 7, 70000, 4, 5}) party.AddMember(id);
  EXPECT_EQ(Members(party), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(party.IsMember(4));
  EXPECT_FALSE(party.IsMember(5));
  EXPECT_EQ(party.MemberIdAt(4), 0);
  EXPECT_EQ(party.MemberIdAt(-1), 0);

  // The later members move up one slot. Slots have no gaps, so a member's index can change with
  // any removal.
  party.RemoveMember(1);
  EXPECT_EQ(Members(party), (std::vector<int32_t>{2, 3, 4}));
  // Removing a hero who is not in the party changes nothing.
  party.RemoveMember(6);
  EXPECT_EQ(party.MemberCount, 3);
  party.AddMember(6);
  EXPECT_EQ(Members(party), (std::vector<int32_t>{2, 3, 4, 6}));

  // Faces are looked up by slot, not by hero id: slot 3 now belongs to hero 6. Slots outside the
  // roster give null, which callers have to expect.
  EXPECT_NE(party.FaceSheetAt(3), nullptr);
  EXPECT_EQ(party.FaceSheetAt(3)->Width(), 48);
  EXPECT_EQ(party.FaceSheetAt(4), nullptr);
  EXPECT_EQ(party.FaceSheetAt(-1), nullptr);
  party.DrawFace(7, 0, 0);  // no slot: nothing
}

TEST_F(PartyInfo, StockKeepsIdOrderAndCountsWithinOneTo99) {
  TKivgPartyInfo party;
  // Items are gained out of order on purpose; a new id is inserted at its sorted place, not
  // appended.
  for (const int32_t id : {5, 2, 9}) party.GainItem(id, 1);
  EXPECT_EQ(Stock(party), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {5, 1}, {9, 1}}));

  party.GainItem(5, 59);
  // 1 + 59 + 50 would be 110 and is held at 99. The next gain adds the largest int to a count of
  // 1, so the limit must be applied without a 32-bit overflow.
  party.GainItem(5, 50);
  EXPECT_EQ(party.ItemCount(5), 99);
  party.GainItem(2, INT32_MAX);
  EXPECT_EQ(party.ItemCount(2), 99);
  party.GainItem(7, 500);
  EXPECT_EQ(party.ItemCount(7), 99);
  // Refused: no count, or an id outside 1..65535.
  for (const auto& [id, n] : std::vector<std::pair<int32_t, int32_t>>{
           {3, 0}, {3, -4}, {3, INT32_MIN}, {0, 1}, {-3, 1}, {65536, 1}, {INT32_MAX, 1}})
    party.GainItem(id, n);
  // The kinds are 2, 5, 7 and 9: none of the refused gains left an entry behind, not even one with
  // count 0.
  EXPECT_EQ(party.ItemKindCount, 4);
  party.GainItem(65535, 1);
  EXPECT_EQ(party.ItemIdAt(4), 65535);

  party.LoseItem(5, 98);
  EXPECT_EQ(party.ItemCount(5), 1);
  // A negative loss is ignored and does not turn into a gain, unlike with gold. The smallest int
  // is tried too, since its sign cannot be flipped in 32 bits.
  party.LoseItem(5, -1);
  party.LoseItem(5, INT32_MIN);
  party.LoseItem(4, 1);  // not in stock
  EXPECT_EQ(party.ItemCount(5), 1);
  // An entry whose count reaches 0 is removed from the stock, whether the loss is exact or larger
  // than what is held.
  party.LoseItem(7, 99);
  party.LoseItem(2, INT32_MAX);
  EXPECT_EQ(Stock(party), (std::vector<std::pair<int32_t, int32_t>>{{5, 1}, {9, 1}, {65535, 1}}));
  EXPECT_EQ(party.ItemIdAt(3), 0);
  EXPECT_EQ(party.ItemCountAt(-1), 0);
  EXPECT_TRUE(party.HasItem(9));
  EXPECT_FALSE(party.HasItem(2));

  TKivgPartyInfo loaded;
  // A save and load must keep the largest id, 65535, which just fits the two bytes an id has in
  // the record.
  LoadBytes(loaded, SavedBytes(party));
  EXPECT_EQ(Stock(loaded), Stock(party));
}

TEST_F(PartyInfo, SpentUsesStayUntilAnItemIsLost) {
  TKivItemItem& potion = *DbItem->FindOrAdd(4);
  potion.Uses = 3;
  TKivgPartyInfo party;
  party.GainItem(4, 2);
  // Uses are counted per kind, not per piece: with 3 uses each, the first two only raise the spent
  // count and both potions remain.
  party.UseItemOnce(4);
  party.UseItemOnce(4);
  EXPECT_EQ(party.SpentUses(4), 2);
  EXPECT_EQ(party.ItemCount(4), 2);
  party.GainItem(4, 1);  // bought again: the spent uses stay
  EXPECT_EQ(party.SpentUses(4), 2);
  // The spent count reaches 3, so one of the three potions goes and the counting starts again from
  // 0.
  party.UseItemOnce(4);  // the third use consumes one
  EXPECT_EQ(party.ItemCount(4), 2);
  EXPECT_EQ(party.SpentUses(4), 0);
  // One use is spent again so that the following loss has something to forget.
  party.UseItemOnce(4);
  party.LoseItem(4, 1);  // any loss forgets the spent uses
  EXPECT_EQ(party.SpentUses(4), 0);

  // Items never used up: no uses, used as a skill, or unknown to the database.
  TKivItemItem& charm = *DbItem->FindOrAdd(5);
  charm.Uses = 0;
  TKivItemItem& sword = *DbItem->FindOrAdd(6);
  sword.UseSkill = 1;
  // Item 40 has no database entry, yet it can be held; using it must leave both its count and its
  // spent uses alone.
  for (const int32_t id : {5, 6, 40}) {
    party.GainItem(id, 1);
    party.UseItemOnce(id);
    EXPECT_EQ(party.ItemCount(id), 1) << id;
    EXPECT_EQ(party.SpentUses(id), 0) << id;
  }
  // A one-use item goes at once.
  DbItem->FindOrAdd(2)->Uses = 1;
  party.GainItem(2, 1);
  party.UseItemOnce(2);
  EXPECT_EQ(party.ItemCount(2), 0);
}

TEST_F(PartyInfo, GoldStaysWithinZeroTo999999ForEitherSign) {
  struct Case {
    int32_t start;
    bool gain;
    int32_t amount;
    int32_t gold;
  };
  // Both calls take either sign: gaining -30 from 10 stops at 0, and losing -5 gives 15. The
  // extreme amounts would overflow a 32-bit sum, as 10 minus the smallest int does, and must end
  // at the nearer limit instead.
  const Case cases[] = {
      {10, true, 5, 15},
      {999000, true, 5000, 999999},
      {999000, true, INT32_MAX, 999999},
      {10, true, -30, 0},
      {10, true, INT32_MIN, 0},
      {10, false, 4, 6},
      {10, false, 30, 0},
      {10, false, INT32_MAX, 0},
      {10, false, -5, 15},
      {10, false, INT32_MIN, 999999},
  };
  for (const Case& c : cases) {
    // A fresh party per case, with the gold set directly, keeps one result from leaking into the
    // next.
    TKivgPartyInfo party;
    party.Gold = c.start;
    if (c.gain)
      party.GainGold(c.amount);
    else
      party.LoseGold(c.amount);
    EXPECT_EQ(party.Gold, c.gold) << c.start << (c.gain ? " + " : " - ") << c.amount;
  }
}

TEST_F(PartyInfo, TimersCountDownAndStopAtZeroSeconds) {
  TKivgPartyInfo party;
  // Frames are seconds x 60 + 59, so that a full second is shown before the first number drops.
  // The result is held within 0 to 359999, that is 5999 seconds: 10000 seconds would be 600059
  // frames. With -5 the sum is -241, which gives 0 and not 59.
  const std::pair<int32_t, int32_t> settings[] = {
      {0, 59}, {1, 119}, {10000, 359999}, {-5, 0}, {INT32_MAX, 359999}, {INT32_MIN, 0}};
  for (const auto& [seconds, frames] : settings) {
    party.SetTimer(0, seconds);
    EXPECT_EQ(party.Timer1Frames, frames) << seconds;
  }

  // A timer set to 0 seconds stops at its first update, and disappears.
  party.SetTimer(0, 0);
  party.StartTimer(0, true, true);
  EXPECT_EQ(party.Timer1Running, 1);
  EXPECT_EQ(party.Timer1InBattle, 1);
  // One update takes 59 to 58. Since that is still 0 whole seconds, the timer stops with frames
  // left over and clears its running, visible and battle flags together.
  party.UpdateTimers();
  EXPECT_EQ(party.Timer1Frames, 58);
  EXPECT_EQ(party.Timer1Running, 0);
  EXPECT_EQ(party.Timer1Visible, 0);
  EXPECT_EQ(party.Timer1InBattle, 0);

  // Timer 2 shows 2, then 1 second, and stops as it reaches 0; timer 1 stays put.
  party.SetTimer(1, 2);
  // Index 0 means timer 1 and any other value used here means timer 2, so 7 starts the timer that
  // was set with index 1.
  party.StartTimer(7, true, false);
  std::vector<int32_t> shown;
  // Two seconds are 179 frames. The timer stops when fewer than 60 remain, which takes 120
  // updates, so the last one is frame 119. The limit of 200 only ends the loop if the timer fails
  // to stop.
  for (int32_t frame = 0; frame < 200; ++frame) {
    // The seconds are read before the update and noted only when they change. The loop is left
    // before 0 could be noted, which is why the list is 2, 1.
    if (shown.empty() || shown.back() != party.Timer2Seconds())
      shown.push_back(party.Timer2Seconds());
    party.UpdateTimers();
    if (party.Timer2Running == 0) {
      EXPECT_EQ(frame, 119);
      break;
    }
  }
  EXPECT_EQ(shown, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(party.Timer2Seconds(), 0);
  EXPECT_EQ(party.Timer1Frames, 58);

  // Stopping keeps the frames.
  party.SetTimer(0, 5);
  party.StartTimer(0, true, false);
  party.UpdateTimers();
  party.StopTimer(0);
  party.UpdateTimers();
  // Five seconds are 359 frames. The one running update leaves 358, and the update after the stop
  // takes nothing.
  EXPECT_EQ(party.Timer1Frames, 358);
  EXPECT_EQ(party.Timer1Visible, 0);
}

TEST_F(PartyInfo, TurnMatchesEveryNthTurnFromTheFirst) {
  TKivgPartyInfo party;
  // Tries turns 0 to 9 and returns those that match, so that a whole pattern is compared at once.
  const auto matching = [&](int32_t every, int32_t first) {
    std::vector<int32_t> turns;
    for (int32_t turn = 0; turn <= 9; ++turn) {
      party.TurnCount = turn;
      if (party.TurnMatches(every, first)) turns.push_back(turn);
    }
    return turns;
  };
  EXPECT_EQ(matching(3, 2), (std::vector<int32_t>{2, 5, 8}));
  // An interval of 0 means the first turn only; it must be handled before any remainder is taken,
  // as dividing by 0 is undefined.
  EXPECT_EQ(matching(0, 2), (std::vector<int32_t>{2}));
  EXPECT_EQ(matching(1, 0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Values from a hostile file cannot overflow the remainder.
  party.TurnCount = INT32_MIN;
  // The smallest int divided by -1 overflows in 32 bits. The answer is false because the turn lies
  // before the first one.
  EXPECT_FALSE(party.TurnMatches(-1, 0));
  party.TurnCount = INT32_MAX;
  // The distance between these two turns is 2^32 - 1, which needs more than 32 bits. Any distance
  // is a multiple of -1, so the turn matches.
  EXPECT_TRUE(party.TurnMatches(-1, INT32_MIN));

  // The turn count still holds the largest int here, so this increment has to stop at the limit as
  // well before the reset brings it to 0.
  party.IncTurnCount();
  party.ResetTurnCount();
  party.IncStepCount();
  party.IncBattleCount();
  party.IncVictoryCount();
  party.IncVictoryCount();
  EXPECT_EQ(party.TurnCount, 0);
  EXPECT_EQ(party.StepCount, 1);
  EXPECT_EQ(party.VictoryCount, 2);
  party.EscapeCount = INT32_MAX;  // from a damaged save: counting on does not overflow
  party.IncEscapeCount();
  EXPECT_EQ(party.EscapeCount, INT32_MAX);
  TKivgPartyInfo loaded;
  // Battles and victories are part of the record and come back unchanged.
  LoadBytes(loaded, SavedBytes(party));
  EXPECT_EQ(loaded.VictoryCount, 2);
  EXPECT_EQ(loaded.BattleCount, 1);
}

// The figures are static functions of plain sums, so they are tested without a game or a party.
TEST(PartyFigures, ExhaustionFromTheFourSums) {
  struct Case {
    int32_t members;
    int64_t hp, maxHp, sp, maxSp;
    int32_t exhaustion;
  };
  // HP counts twice and SP once: 100 x (2 x HP share + SP share) / 3 is rounded and taken from
  // 100. In the first case 83.3 becomes 83, leaving 17. The case with quarter-range 64-bit sums
  // makes sure that doubling or scaling them does not overflow.
  const Case cases[] = {
      {1, 100, 100, 50, 100, 17},  // (2 + 0.5) x 100 / 3 = 83.3
      {2, 3, 4, 3, 8, 38},         // 62.5 rounds to the even 62
      {1, 100, 100, 100, 100, 0},
      {1, 0, 100, 0, 100, 100},
      {1, 50, 100, 0, 0, 67},    // no SP at all: the maximum counts as 1
      {1, 900, 100, 0, 100, 0},  // more than full stays at 0
      {4, INT64_MAX / 4, INT64_MAX / 4, 0, 1, 33},
      {0, 0, 0, 0, 0, 0},  // nobody to be tired
  };
  for (const Case& c : cases)
    EXPECT_EQ(TKivgPartyInfo::ExhaustionOf(c.members, c.hp, c.maxHp, c.sp, c.maxSp), c.exhaustion)
        << c.hp << "/" << c.maxHp << " " << c.sp << "/" << c.maxSp;

  EXPECT_EQ(TKivgPartyInfo::AverageOf(10, 3), 3);
  // An average is never below 1, and with no members it is 1 as well, without a division by 0. The
  // last check holds a 64-bit sum to the largest 32-bit result.
  EXPECT_EQ(TKivgPartyInfo::AverageOf(2, 3), 1);
  EXPECT_EQ(TKivgPartyInfo::AverageOf(0, 0), 1);
  EXPECT_EQ(TKivgPartyInfo::AverageOf(int64_t{INT32_MAX} * 4, 1), INT32_MAX);
}

TEST_F(PartyInfo, ItemUseFollowsTheSceneAndTheItemKind) {
  // CanUseItem is not handed these two objects, yet its answer depends on them, so they have to
  // stay alive for as long as the party is asked.
  TKivgSystem system;
  TKivgTeleport teleports;
  TKivgPartyInfo party;
  TKivSkillItem& teleport = *DbSkill->FindOrAdd(11);
  teleport.Type = stTeleport;
  TKivSkillItem& escape = *DbSkill->FindOrAdd(12);
  escape.Type = stEscape;
  TKivSkillItem& lever = *DbSkill->FindOrAdd(13);
  lever.Type = stSwitch;
  // Usable in battle but not on the field, so the menu and battle answers differ and show which of
  // the two switches is read.
  lever.SwitchOnField = 0;
  lever.SwitchInBattle = 1;
  TKivSkillItem& heal = *DbSkill->FindOrAdd(14);
  heal.Scope = ssOneAlly;
  heal.AffectHp = 1;
  TKivSkillItem& fire = *DbSkill->FindOrAdd(15);
  fire.Scope = ssOneEnemy;

  using TSetUp = std::function<void(TKivItemItem&)>;
  // Builds the setup step for items that need only a type and a skill. Both values are captured by
  // copy, because the step runs long after this call has returned.
  const auto kind = [](uint8_t type, int32_t skill = 1) {
    return [=](TKivItemItem& item) {
      item.Type = type;
      item.SkillId = skill;
    };
  };
  struct Case {
    const char* name;
    TSetUp setUp;
    std::function<void()> world;
    bool menu;
    bool battle;
  };
  const std::function<void()> asIs = [] {};
  const Case cases[] = {
      {"common item", kind(itCommon), asIs, false, false},
      {"weapon", kind(itWeapon), asIs, false, false},
      {"medicine", kind(itMedicine), asIs, true, true},
      {"field-only medicine",
       [](TKivItemItem& i) {
         i.Type = itMedicine;
         i.FieldOnly = 1;
       },
       asIs, true, false},
      {"skill book", kind(itSkillBook), asIs, true, false},
      {"seed", kind(itSeed), asIs, true, false},
      {"switch item",
       [](TKivItemItem& i) {
         i.Type = itSwitch;
         i.SwitchOnField = 1;
         i.SwitchInBattle = 0;
       },
       asIs, true, false},
      {"battle switch item",
       [](TKivItemItem& i) {
         i.Type = itSwitch;
         i.SwitchOnField = 0;
         i.SwitchInBattle = 1;
       },
       asIs, false, true},
      {"equipment used as an ally skill",
       [](TKivItemItem& i) {
         // With UseSkill set, a weapon stops being mere equipment and follows the rules of its
         // skill: the ally skill works in the menu and in battle, the enemy skill in battle only.
         i.Type = itWeapon;
         i.UseSkill = 1;
         i.SkillId = 14;
       },
       asIs, true, true},
      {"equipment used as an enemy skill",
       [](TKivItemItem& i) {
         i.Type = itWeapon;
         i.UseSkill = 1;
         i.SkillId = 15;
       },
       asIs, false, true},
      {"teleport, no destination", kind(itSpecial, 11), asIs, false, false},
      {"teleport", kind(itSpecial, 11), [&] { teleports.SetDestination(3, 1, 1, false, 0); }, true,
       false},
      {"teleport forbidden", kind(itSpecial, 11),
       [&] {
         // A destination is set here too, so that the missing permission is the only reason left
         // for the refusal.
         teleports.SetDestination(3, 1, 1, false, 0);
         system.TeleportAllowed = 0;
       },
       false, false},
      {"escape, no escape point", kind(itSpecial, 12), asIs, false, false},
      {"escape", kind(itSpecial, 12), [&] { teleports.EscapePoint().TeleportMap = 2; }, true,
       false},
      {"escape forbidden", kind(itSpecial, 12),
       [&] {
         // As with teleport, the escape point exists and only the permission is withdrawn.
         teleports.EscapePoint().TeleportMap = 2;
         system.EscapeAllowed = 0;
       },
       false, false},
      {"battle switch skill", kind(itSpecial, 13), asIs, false, true},
      {"enemy skill", kind(itSpecial, 15), asIs, false, true},
      {"missing skill", kind(itSpecial, 99), asIs, false, false},
  };
  for (const Case& c : cases) {
    TKivItemItem& item = *DbItem->FindOrAdd(20);
    // The same item, system and teleport list serve all cases, so they are reset each time. The
    // order matters: the case's world change comes after the resets, which would otherwise undo a
    // destination or a withdrawn permission.
    item.Clear();
    c.setUp(item);
    system.Clear();
    teleports.Reset();
    c.world();
    system.SceneCode = scnMenu;
    EXPECT_EQ(party.CanUseItem(20), c.menu) << c.name;
    system.SceneCode = scnBattle;
    EXPECT_EQ(party.CanUseItem(20), c.battle) << c.name;
    system.SceneCode = scnField;
    // On the field itself no item can be used; the menu or battle scene has to be active.
    EXPECT_FALSE(party.CanUseItem(20)) << c.name;
  }
  system.SceneCode = scnMenu;
  // Id 0 and an id without a database entry are refused, not looked up blindly.
  EXPECT_FALSE(party.CanUseItem(0));
  EXPECT_FALSE(party.CanUseItem(999));
}

TEST_F(PartyInfo, LoadedCountsThatDisagreeWithTheirBlocksUseTheSmaller) {
  TKivgPartyInfo party;
  // Four members over one id; three stock entries over two ids, two counts and one use.
  LoadBytes(party, Hex("01 01 04 02 02 01 00 0B 01 03 0C 04 02 00 05 00 0D 02 07 08 0E 01 01 00"));
  EXPECT_EQ(Members(party), std::vector<int32_t>{1});
  // The stock is cut to the shortest of count, ids and counts: three are promised, two are there.
  // The uses block does not limit it; an entry without a use byte has 0 spent uses, as item 5
  // shows.
  EXPECT_EQ(Stock(party), (std::vector<std::pair<int32_t, int32_t>>{{2, 7}, {5, 8}}));
  EXPECT_EQ(party.SpentUses(2), 1);
  EXPECT_EQ(party.SpentUses(5), 0);
  // Gaining an item after such a load checks that the lists have equal lengths again: 3 has to go
  // in between 2 and 5 in each of them.
  party.GainItem(3, 1);
  EXPECT_EQ(party.ItemIdAt(1), 3);

  // A load that breaks off after the counts leaves nothing they promise that is not there.
  EXPECT_THROW(LoadBytes(party, Hex("01 01 03 0B 01 05 0C")), EReadError);
  EXPECT_EQ(Members(party), std::vector<int32_t>{1});  // the start party's block
  EXPECT_EQ(party.ItemKindCount, 0);
  party.GainItem(4, 1);
  EXPECT_EQ(Stock(party), (std::vector<std::pair<int32_t, int32_t>>{{4, 1}}));

  // Counts beyond any party and negative counts.
  LoadBytes(party, Hex("01 01 09 02 0A 01 00 02 00 03 00 04 00 05 00 0B 05 8F FF FF FF 7F 00"));
  EXPECT_EQ(party.MemberCount, 4);
  EXPECT_EQ(party.ItemKindCount, 0);
  EXPECT_TRUE(party.ItemUses.empty());
}

}  // namespace
}  // namespace tessel
