// Commands that change heroes: experience, level, parameters, skills, equipment, HP, SP,
// conditions, full recovery, a damage formula, class and battle commands. Each runs its
// body for the whole party, one hero by id, or the hero a variable names, and then lets the
// field check for a game over.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "database/database.h"
#include "database/item.h"
#include "platform/random.h"
#include "state/battle/hero.h"
#include "state/party_info.h"
#include "state/scene_link.h"
#include "state/script/command_table.h"
#include "state/system.h"

namespace tessel {

namespace {

enum THeroCode : int32_t {
  ecChangeClass = 1008,
  ecBattleCommand = 1009,
  ecExperience = 10410,
  ecLevel = 10420,
  ecParameter = 10430,
  ecSkill = 10440,
  ecEquipment = 10450,
  ecHp = 10460,
  ecSp = 10470,
  ecCondition = 10480,
  ecFullRecovery = 10490,
  ecDamage = 10500,
};

// Whom a hero command changes (p0).
enum TActorTarget : int32_t {
  atParty = 0,
  atHero = 1,
};

// p2 of most hero commands: the first of its two directions (gain, raise, learn, equip,
// recover, add) or the other.
constexpr int32_t kFirstDirection = 0;
// Removing equipment from the slot after the last empties all five.
constexpr int32_t kAllSlots = kEquipmentSlots;
// Damage: defence and spirit are divided by these before they lower the base.
constexpr int64_t kDefenceDivisor = 400;
constexpr int64_t kSpiritDivisor = 800;
constexpr int64_t kVarianceDivisor = 10;

bool InScene(uint8_t code) {
  return GameSystem && GameSystem->SceneCode == code;
}

// Runs `body` for the command's heroes, then the field's game-over check. A single hero is
// looked up among all heroes (a missing one raises the hero message) and need not be in the
// party. An empty party with target 0 does nothing at all.
void ApplyToActors(const TKivgCommand& c, const std::function<void(TKivgPlayerItem&)>& body) {
  if (!GameHeroes || !GamePartyInfo) return;
  const int32_t target = c.Param(0);
  if (target == atParty) {
    if (GamePartyInfo->MemberCount == 0) return;
    std::vector<int32_t> members;
    for (int32_t i = 0; i < GamePartyInfo->MemberCount; ++i)
      members.push_back(GamePartyInfo->MemberIdAt(i));
    for (int32_t heroId : members) body(GameHeroes->Get(heroId));
  } else {
    const int32_t heroId = target == atHero ? c.Param(1) : VariableValue(c.Param(1));
    body(GameHeroes->Get(heroId));
  }
  // Last: the check may end the frame this line runs in.
  if (InScene(scnField)) Scenes().CheckGameOver();
}

bool FirstDirection(const TKivgCommand& c) {
  return c.Param(2) == kFirstDirection;
}

void CommandExperience(const TKivgCommand& c) {
  const int32_t amount = c.ValueByMode(3);
  const bool gain = FirstDirection(c);
  const bool messages = c.Param(5) != 0;
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (gain)
      hero.GainExp(amount, messages);
    else
      hero.LoseExp(amount);
  });
}

void CommandLevel(const TKivgCommand& c) {
  const int32_t levels = c.ValueByMode(3);
  const bool raise = FirstDirection(c);
  const bool messages = c.Param(5) != 0;
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (raise)
      hero.RaiseLevel(levels, messages);
    else
      hero.LowerLevel(levels);
  });
}

void CommandParameter(const TKivgCommand& c) {
  const int32_t kind = c.Param(3);
  const int32_t amount = c.ValueByMode(4);
  const bool raise = FirstDirection(c);
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (raise)
      hero.ChangeParamBonus(kind, amount);
    else
      hero.LowerParamBonus(kind, amount);
  });
}

void CommandSkill(const TKivgCommand& c) {
  const int32_t skillId = c.ValueByMode(3);
  const bool learn = FirstDirection(c);
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (learn)
      hero.LearnSkill(skillId);
    else
      hero.ForgetSkill(skillId);
  });
}

const TKivItemItem* ItemRecord(int32_t itemId) {
  return itemId > 0 && DbItem ? DbItem->Find(itemId) : nullptr;
}

bool HoldsWeapon(const TKivgPlayerItem& hero, int32_t slot) {
  const TKivItemItem* item = ItemRecord(hero.EquipmentAt(slot));
  return item && item->IsWeapon();
}

// The slot an item goes into: its type's, or the second hand for a one-handed weapon when
// the hero can hold two and the first hand holds a one-handed weapon alone. -1 for an item
// of no equipment type.
int32_t EquipSlot(const TKivgPlayerItem& hero, const TKivItemItem& item) {
  if (item.Type < itWeapon || item.Type > itArmorLast) return -1;
  if (item.IsWeapon() && hero.TwoWeapons && HoldsWeapon(hero, esWeapon) &&
      hero.EquipmentAt(esShield) == 0 && !item.IsTwoHanded() &&
      !ItemRecord(hero.EquipmentAt(esWeapon))->IsTwoHanded())
    return esShield;
  return item.Type - itWeapon;
}

void CommandEquipment(const TKivgCommand& c) {
  const bool equip = FirstDirection(c);
  const int32_t itemId = c.ValueByMode(3);
  const int32_t slot = c.Param(3);
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (equip) {
      const TKivItemItem* item = ItemRecord(itemId);
      const int32_t target = item ? EquipSlot(hero, *item) : -1;
      if (target < 0) return;
      hero.Equip(target, itemId);
    } else if (slot == kAllSlots) {
      for (int32_t s = 0; s < kEquipmentSlots; ++s) hero.Unequip(s);
    } else if (slot >= 0 && slot < kEquipmentSlots) {
      hero.Unequip(slot);
    }
    if (InScene(scnBattle) && (hero.EquipmentAt(esWeapon) != 0 || HoldsWeapon(hero, esShield)))
      hero.LoadBattleGraphics();
  });
}

void CommandHp(const TKivgCommand& c) {
  const int32_t amount = c.ValueByMode(3);
  const bool recover = FirstDirection(c);
  const bool lethal = c.Param(5) != 0;
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (recover)
      hero.Heal(amount);
    else
      hero.DamageClamped(amount, lethal);
  });
}

void CommandSp(const TKivgCommand& c) {
  const int32_t amount = c.ValueByMode(3);
  const bool gain = FirstDirection(c);
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (gain)
      hero.GainSp(amount);
    else
      hero.LoseSp(amount);
  });
}

void CommandCondition(const TKivgCommand& c) {
  const int32_t conditionId = c.Param(3);
  const bool add = FirstDirection(c);
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    if (add)
      hero.AddCondition(conditionId);
    else
      hero.RemoveCondition(conditionId);
  });
}

void CommandFullRecovery(const TKivgCommand& c) {
  ApplyToActors(c, [](TKivgPlayerItem& hero) { hero.FullRecovery(); });
}

int32_t ToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Base minus the hero's defence and spirit shares, then the variance, all in 64 bits so
// extreme factors saturate instead of overflowing.
int32_t FormulaDamage(const TKivgCommand& c, const TKivgPlayerItem& hero) {
  int64_t d = int64_t{c.Param(2)} - int64_t{c.Param(3)} * hero.GetDefence() / kDefenceDivisor -
              int64_t{c.Param(4)} * hero.GetSpirit() / kSpiritDivisor;
  d = std::max<int64_t>(d, 0);
  const int32_t variance = c.Param(5);
  if (variance > 0) {
    const int64_t v = std::max<int64_t>(1, d * variance / kVarianceDivisor);
    const int64_t draws = std::min<int64_t>(v + 1, std::numeric_limits<int32_t>::max());
    d = d + Random(static_cast<int32_t>(draws)) - v / 2;
  }
  return ToInt32(d);
}

void CommandDamage(const TKivgCommand& c) {
  const bool store = c.Param(6) != 0;
  const int32_t variable = c.Param(7);
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    const int32_t damage = FormulaDamage(c, hero);
    if (store && GameSystem) GameSystem->SetVariable(variable, damage);
    hero.Damage(damage, true);
  });
}

void CommandChangeClass(const TKivgCommand& c) {
  ApplyToActors(c, [&](TKivgPlayerItem& hero) {
    hero.ChangeClass(c.Param(2), c.Param(3) != 0, c.Param(4), c.Param(5), c.Param(6) != 0);
  });
}

void CommandBattleCommand(const TKivgCommand& c) {
  ApplyToActors(
      c, [&](TKivgPlayerItem& hero) { hero.ChangeBattleCommand(c.Param(2), c.Param(3) != 0); });
}

}  // namespace

void RegisterHeroCommands(TKivgCommandTable& table) {
  table.Register(ecChangeClass, CommandChangeClass);
  table.Register(ecBattleCommand, CommandBattleCommand);
  table.Register(ecExperience, CommandExperience);
  table.Register(ecLevel, CommandLevel);
  table.Register(ecParameter, CommandParameter);
  table.Register(ecSkill, CommandSkill);
  table.Register(ecEquipment, CommandEquipment);
  table.Register(ecHp, CommandHp);
  table.Register(ecSp, CommandSp);
  table.Register(ecCondition, CommandCondition);
  table.Register(ecFullRecovery, CommandFullRecovery);
  table.Register(ecDamage, CommandDamage);
}

}  // namespace tessel
