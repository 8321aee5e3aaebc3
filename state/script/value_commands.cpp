// The counters of the game: switches, variables (the scripts' arithmetic, whose operands
// read nearly every part of the running game), the two timers, gold, the item stock and
// the party roster. A change that page conditions can see re-selects every event's page.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "media/sound/tonalis.h"
#include "platform/random.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/map/character.h"
#include "state/map/map.h"
#include "state/map/party.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/script/scripter.h"
#include "state/system.h"

namespace tessel {

namespace {

// Keys under which RegisterValueCommands enters the handlers in the command table.
enum TValueCode : int32_t {
  ecSwitches = 10210,
  ecVariables = 10220,
  ecTimer = 10230,
  ecGold = 10310,
  ecItems = 10320,
  ecPartyMembers = 10330,
};

// Which ids a switch or variable command changes (p0).
enum TTargetKind : int32_t {
  tkSingle = 0,
  tkRange = 1,
  tkIndirect = 2,
};

// The numbers are compared directly with p3 of the switch command, so renumbering them would
// change what existing scripts do. A value outside them matches no branch in CommandSwitches and
// leaves the switches as they are.
enum TSwitchOperation : int32_t {
  soOn = 0,
  soOff = 1,
  soToggle = 2,
};

// Operations in p3 of the variable command, carried out by Operate. Any other number gives back
// the old value.
enum TVariableOperation : int32_t {
  voSet = 0,
  voAdd = 1,
  voSubtract = 2,
  voMultiply = 3,
  voDivide = 4,
  voRemainder = 5,
};

// Operand kinds of the variable command (p4).
enum TOperandKind : int32_t {
  okConstant = 0,
  okVariable = 1,
  okIndirect = 2,
  okRandom = 3,
  okItem = 4,
  okHero = 5,
  okCharacter = 6,
  okOther = 7,
  okEnemy = 8,
};

// Hero values of operand kind 5 (p6); 10 .. 14 are the equipment slots.
enum THeroValue : int32_t {
  hvLevel = 0,
  hvExp = 1,
  hvHp = 2,
  hvSp = 3,
  hvMaxHp = 4,
  hvMaxSp = 5,
  hvAttack = 6,
  hvDefence = 7,
  hvSpirit = 8,
  hvAgility = 9,
  hvFirstSlot = 10,
};

// Character values of operand kind 6, picked by p6.
enum TCharacterValue : int32_t {
  cvMapId = 0,
  cvX = 1,
  cvY = 2,
  cvFacing = 3,
  cvScreenX = 4,
  cvScreenY = 5,
};

// Values of operand kind 7. They are picked by p5, since this kind has no id to name first. The
// two timers are not neighbours: 1 and 9.
enum TOtherValue : int32_t {
  ovGold = 0,
  ovTimer1 = 1,
  ovPartySize = 2,
  ovTimesSaved = 3,
  ovBattles = 4,
  ovVictories = 5,
  ovDefeats = 6,
  ovEscapes = 7,
  ovMusicTicks = 8,
  ovTimer2 = 9,
};

// Enemy values of operand kind 8 (p6). They run in the order of the hero values but without level
// and experience, so each number is two lower: attack is 6 for a hero and 4 for an enemy.
enum TEnemyValue : int32_t {
  evHp = 0,
  evSp = 1,
  evMaxHp = 2,
  evMaxSp = 3,
  evAttack = 4,
  evDefence = 5,
  evSpirit = 6,
  evAgility = 7,
};

// Operations in p0 of the timer command.
enum TTimerOperation : int32_t {
  toSet = 0,
  toStart = 1,
  toStop = 2,
};

// Direction in p0, shared by the gold, item and party commands. Another value changes nothing in
// the stock, the purse or the roster.
enum TChange : int32_t {
  chGain = 0,
  chLose = 1,
};

// Variables hold values within +-9999999.
constexpr int64_t kVariableLimit = 9999999;
// The battle's ready queue has five entries.
constexpr int32_t kReadyQueueSize = 5;
// Marks an empty entry of the ready queue, and in CommandPartyMembers also a queue place that
// named no hero.
constexpr int32_t kNoPartyIndex = -1;
// Facings as the digits of a number keypad, by facing 0 up .. 7 up-left.
constexpr std::array<int32_t, 8> kKeypadFacing = {8, 6, 2, 4, 9, 3, 1, 7};

// Does nothing while no map exists, so the commands can call it without a check.
void RefreshPages() {
  if (GameMap) GameMap->Events.RefreshPages();
}

// False while there is no system object, whatever the scene code asked for.
bool InScene(uint8_t code) {
  return GameSystem && GameSystem->SceneCode == code;
}

// The first and last id of a switch or variable command, cut to the ids that exist so a
// range of 2^31 ids cannot stall the frame.
struct TIdRange {
  int32_t First;
  int32_t Last;
};

// An impossible target comes out as an empty range rather than an error. A range of -5 to 3
// becomes 1 to 3; an indirect target whose variable holds 0 becomes 1 to 0, and a single id of
// maxId + 1 keeps its First but gets maxId as Last, so neither loop runs. The indirect variable is
// read once here, before a command starts to change variables.
TIdRange TargetRange(const TKivgCommand& c, int32_t maxId) {
  const int32_t first = c.Param(0) == tkIndirect ? VariableValue(c.Param(1)) : c.Param(1);
  const int32_t last = c.Param(0) == tkRange ? c.Param(2) : first;
  return {std::max(first, 1), std::min(last, maxId)};
}

void CommandSwitches(const TKivgCommand& c) {
  const TIdRange range = TargetRange(c, kMaxSwitchId);
  const int32_t operation = c.Param(3);
  if (GameSystem) {
    for (int32_t id = range.First; id <= range.Last; ++id) {
      // The operation is tested inside the loop, and a toggle reads each switch by itself, so a
      // range of mixed switches is inverted one by one and not set to a common state.
      if (operation == soOn) GameSystem->SetSwitch(id, 1);
      if (operation == soOff) GameSystem->SetSwitch(id, 0);
      if (operation == soToggle) GameSystem->SetSwitch(id, GameSystem->GetSwitch(id) ? 0 : 1);
    }
  }
  // Once after the whole range, not per switch, since selecting pages goes over the map's events.
  RefreshPages();
}

// The bounds may come in either order and both belong to the range: 6 and 1 give low 1 and span 6,
// so the draw is added to 1.
int32_t RandomBetween(int32_t a, int32_t b) {
  const int64_t low = std::min(a, b);
  // Computed in 64 bits, because the bounds are free operands and the span of the full 32-bit
  // range does not fit in 32. A span too large for Random's argument is cut to the largest
  // int32_t.
  const int64_t span = int64_t{std::max(a, b)} - low + 1;
  const int64_t draw =
      Random(static_cast<int32_t>(std::min<int64_t>(span, std::numeric_limits<int32_t>::max())));
  return static_cast<int32_t>(low + draw);
}

// Reads the hero's current state; the getters are asked at the moment of the command, so nothing
// is cached between targets.
int32_t HeroValue(int32_t heroId, int32_t which) {
  if (!GameHeroes) return 0;
  const TKivgPlayerItem& hero = GameHeroes->Get(heroId);
  switch (which) {
    case hvLevel:
      return hero.GetLevel();
    case hvExp:
      return hero.GetExp();
    case hvHp:
      return hero.Hp;
    case hvSp:
      return hero.Sp;
    case hvMaxHp:
      return hero.GetMaxHp();
    case hvMaxSp:
      return hero.GetMaxSp();
    case hvAttack:
      return hero.GetAttack();
    case hvDefence:
      return hero.GetDefence();
    case hvSpirit:
      return hero.GetSpirit();
    case hvAgility:
      return hero.GetAgility();
    default:
      // Value 12, for instance, reads equipment slot 2. The upper bound keeps larger operands from
      // indexing past the slots.
      if (which >= hvFirstSlot && which < hvFirstSlot + kEquipmentSlots)
        return hero.EquipmentAt(which - hvFirstSlot);
      return 0;
  }
}

// Finds the character through the scripter with the command's own frame. If there is none, the
// value is 0, so the command still runs.
int32_t CharacterValue(const TKivgCommand& c, int32_t characterId, int32_t which) {
  const TKivgCharacter* character = c.Scripter.GetCharacter(characterId, c.Frame);
  if (!character) return 0;
  switch (which) {
    case cvMapId:
      return character->MapId;
    case cvX:
      return character->X;
    case cvY:
      return character->Y;
    case cvFacing:
      // Facing 1 gives 6 and facing 7 gives 7. A facing outside the table gives 0, which is no
      // direction on the keypad.
      return character->Facing < kKeypadFacing.size() ? kKeypadFacing[character->Facing] : 0;
    case cvScreenX:
      return character->ScreenX();
    case cvScreenY:
      return character->ScreenY();
    default:
      return 0;
  }
}

int32_t OtherValue(int32_t which) {
  const TKivgPartyInfo* info = GamePartyInfo;
  // The music position and the save count do not come from the party info, so they are answered
  // before the check that returns 0 without one.
  if (which == ovMusicTicks) return TonalisGetMidiTick();
  if (which == ovTimesSaved) return GameSystem ? GameSystem->TimesSaved : 0;
  if (!info) return 0;
  switch (which) {
    case ovGold:
      return info->Gold;
    case ovTimer1:
      return info->Timer1Seconds();
    case ovPartySize:
      return info->MemberCount;
    case ovBattles:
      return info->BattleCount;
    case ovVictories:
      return info->VictoryCount;
    case ovDefeats:
      return info->DefeatCount;
    case ovEscapes:
      return info->EscapeCount;
    case ovTimer2:
      return info->Timer2Seconds();
    default:
      return 0;
  }
}

int32_t EnemyValue(int32_t index, int32_t which) {
  // With no enemy list or no enemy at this index the operand is 0, so a script may ask outside a
  // battle.
  const TKivgMonsterItem* enemy = GameEnemies ? GameEnemies->ItemAt(index) : nullptr;
  if (!enemy) return 0;
  switch (which) {
    case evHp:
      return enemy->Hp;
    case evSp:
      return enemy->Sp;
    case evMaxHp:
      return enemy->GetMaxHp();
    case evMaxSp:
      return enemy->GetMaxSp();
    case evAttack:
      return enemy->GetAttack();
    case evDefence:
      return enemy->GetDefence();
    case evSpirit:
      return enemy->GetSpirit();
    case evAgility:
      return enemy->GetAgility();
    default:
      return 0;
  }
}

// The variable command's operand, evaluated anew for every target.
int32_t Operand(const TKivgCommand& c) {
  const int32_t p5 = c.Param(5);
  const int32_t p6 = c.Param(6);
  switch (c.Param(4)) {
    case okConstant:
      return p5;
    case okVariable:
      return VariableValue(p5);
    case okIndirect:
      // Two steps: with p5 = 5, variable 5 holding 12 and variable 12 holding 30, the operand is
      // 30.
      return VariableValue(VariableValue(p5));
    case okRandom:
      return RandomBetween(p5, p6);
    case okItem:
      if (!GamePartyInfo) return 0;
      // p6 chooses between the stock (0) and the pieces the heroes wear (1); the two counts are
      // not added.
      if (p6 == 0) return GamePartyInfo->ItemCount(p5);
      if (p6 == 1) return GamePartyInfo->EquippedCount(p5);
      return 0;
    case okHero:
      return HeroValue(p5, p6);
    case okCharacter:
      return CharacterValue(c, p5, p6);
    case okOther:
      return OtherValue(p5);
    case okEnemy:
      return EnemyValue(p5, p6);
    default:
      return 0;
  }
}

// Works in 64 bits, so the product of two 32-bit values cannot overflow before the caller clamps
// it. Division cuts toward zero and the remainder takes the sign of v: -7 and 2 give -3 and -1.
// The caller must not pass x = 0 for these two.
int64_t Operate(int32_t operation, int64_t v, int64_t x) {
  switch (operation) {
    case voSet:
      return x;
    case voAdd:
      return v + x;
    case voSubtract:
      return v - x;
    case voMultiply:
      return v * x;
    case voDivide:
      return v / x;
    case voRemainder:
      return v % x;
    default:
      return v;
  }
}

void CommandVariables(const TKivgCommand& c) {
  const TIdRange range = TargetRange(c, kMaxVariableId);
  const int32_t operation = c.Param(3);
  if (GameSystem) {
    for (int32_t id = range.First; id <= range.Last; ++id) {
      // Because the operand is read again after each write, a range that contains its own source
      // sees the new value. Adding variable 2 to variables 1 to 3 holding 1, 2, 3 gives 3, 4 and
      // then 3 + 4 = 7. A random operand is likewise drawn for each target.
      int64_t x = Operand(c);
      // A zero divisor counts as 1: division leaves the variable as it was and the remainder
      // becomes 0.
      if (x == 0 && (operation == voDivide || operation == voRemainder)) x = 1;
      // The result is clamped, not wrapped: 5000000 times 3 is stored as 9999999.
      const int64_t result = Operate(operation, GameSystem->GetVariable(id), x);
      GameSystem->SetVariable(
          id, static_cast<int32_t>(std::clamp(result, -kVariableLimit, kVariableLimit)));
    }
  }
  RefreshPages();
}

// p5 names the timer for all three operations; p0 picks the operation.
void CommandTimer(const TKivgCommand& c) {
  const int32_t which = c.Param(5);
  if (GamePartyInfo) {
    switch (c.Param(0)) {
      case toSet:
        // Only a constant or a variable is accepted as the source of the time; any other mode
        // leaves the timer alone.
        if (c.Param(1) == vmConstant || c.Param(1) == vmVariable)
          GamePartyInfo->SetTimer(which, c.ValueByMode(1));
        break;
      case toStart:
        GamePartyInfo->StartTimer(which, c.Param(3) != 0, c.Param(4) != 0);
        break;
      case toStop:
        GamePartyInfo->StopTimer(which);
        break;
      default:
        break;
    }
  }
  RefreshPages();
}

// Gold is not a page condition, so pages stay as they are.
void CommandGold(const TKivgCommand& c) {
  if (!GamePartyInfo) return;
  const int32_t amount = c.ValueByMode(1);
  if (c.Param(0) == chGain) GamePartyInfo->GainGold(amount);
  if (c.Param(0) == chLose) GamePartyInfo->LoseGold(amount);
}

// Item id and count are each given with a mode of their own, so either can come from a variable.
void CommandItems(const TKivgCommand& c) {
  if (GamePartyInfo) {
    const int32_t itemId = c.ValueByMode(1);
    const int32_t count = c.ValueByMode(3);
    if (c.Param(0) == chGain) GamePartyInfo->GainItem(itemId, count);
    if (c.Param(0) == chLose) GamePartyInfo->LoseItem(itemId, count);
  }
  RefreshPages();
}

// Looks only at the first MemberCount places. The caller must have checked GamePartyInfo, as
// CommandPartyMembers does.
int32_t PartyIndexOf(int32_t heroId) {
  for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
    if (GamePartyInfo->MemberIdAt(i) == heroId) return i;
  return kNoPartyIndex;
}

// The ready queue named heroes by party index; after a member left, the heroes still in
// the party move up in their order with their new indices. Entries past the last one
// written are emptied too, so no index beyond the smaller party stays behind.
void RebuildReadyQueue(const std::array<int32_t, kReadyQueueSize>& heroIds) {
  TKivgSceneLink& scenes = Scenes();
  int32_t next = 0;
  for (int32_t heroId : heroIds) {
    const int32_t index = heroId > 0 ? PartyIndexOf(heroId) : kNoPartyIndex;
    // A hero who has left writes the empty mark without moving next on, so the following hero
    // overwrites it. With queued heroes 7, 3, 5 and a party now of 5 and 7, the queue becomes 1, 0
    // and then three empty entries.
    scenes.SetReadyQueueAt(next, index);
    if (index != kNoPartyIndex) ++next;
  }
  for (; next < kReadyQueueSize; ++next) scenes.SetReadyQueueAt(next, kNoPartyIndex);
}

void CommandPartyMembers(const TKivgCommand& c) {
  if (!GamePartyInfo) return;
  TKivgSceneLink& scenes = Scenes();
  const bool inBattle = InScene(scnBattle);
  // Hero ids are noted before the roster changes, because the queue's party indices would name
  // other heroes, or nobody, once a member has left. Outside battle the notes stay empty and are
  // not used.
  std::array<int32_t, kReadyQueueSize> queuedHeroes{};
  for (int32_t i = 0; i < kReadyQueueSize; ++i) {
    const int32_t heroId = inBattle ? GamePartyInfo->MemberIdAt(scenes.ReadyQueueAt(i)) : 0;
    queuedHeroes[i] = heroId > 0 ? heroId : kNoPartyIndex;
  }

  const int32_t heroId = c.ValueByMode(1);
  // The count before the change shows afterwards whether the roster really grew or shrank.
  const int32_t before = GamePartyInfo->MemberCount;
  if (c.Param(0) == chGain) {
    GamePartyInfo->AddMember(heroId);
    // Only when the count rose, so an addition that had no effect does not place the heroes again.
    if (inBattle && GameHeroes && GamePartyInfo->MemberCount > before)
      GameHeroes->ReplaceInBattle();
  } else if (c.Param(0) == chLose) {
    GamePartyInfo->RemoveMember(heroId);
  }

  // The leader may have changed, and the party character shows the leader.
  if (GameParty) GameParty->RefreshGraphic();
  RefreshPages();
  if (inBattle) {
    // Needed only after a loss.
    if (GamePartyInfo->MemberCount < before) RebuildReadyQueue(queuedHeroes);
    scenes.ReopenPartyStatus();
  }
  // Last: the game-over check may end the frame this line runs in.
  if (InScene(scnField)) scenes.CheckGameOver();
}

}  // namespace

// The handlers are local to this file, so this is the way to reach them; a new command needs both
// a code above and a line here.
void RegisterValueCommands(TKivgCommandTable& table) {
  table.Register(ecSwitches, CommandSwitches);
  table.Register(ecVariables, CommandVariables);
  table.Register(ecTimer, CommandTimer);
  table.Register(ecGold, CommandGold);
  table.Register(ecItems, CommandItems);
  table.Register(ecPartyMembers, CommandPartyMembers);
}

}  // namespace tessel
