#include "state/battle/auto_battle.h"

#include <algorithm>
#include <vector>

#include "database/condition.h"
#include "database/database.h"
#include "platform/random.h"
#include "state/battle/enemy.h"
#include "state/battle/hero.h"
#include "state/party_info.h"

namespace tessel {
namespace {

// A skill or attack that would finish its target counts half as much again.
constexpr double kKillRating = 1.5;
// The first living enemy draws the party's attention.
constexpr double kFirstEnemyFactor = 1.5;
constexpr double kFirstEnemyBonus = 0.5;
// The attack's rating is raised against the skills'.
constexpr double kAttackFactor = 1.5;
// How much a skill's cost, as a share of the maximum SP, counts against it.
constexpr double kOffensiveCostWeight = 0.25;
constexpr double kSupportCostWeight = 0.125;
// A revival rates 1 plus the skill's power in thousandths.
constexpr double kRevivePowerScale = 1000.0;
// The random term: 0 .. 0.99.
constexpr int32_t kTieBreakSteps = 100;

double TieBreak() {
  return Random(kTieBreakSteps) / static_cast<double>(kTieBreakSteps);
}

// The skill's cost as auto battle sees it: not halved by armour.
double SkillCostShare(const TKivgPlayerItem& hero, const TKivSkillItem& skill) {
  const int32_t maxSp = hero.GetMaxSp();
  const int64_t cost = skill.SpCostByPercent
                           ? static_cast<int64_t>(maxSp) * skill.SpCostPercent / 100
                           : skill.SpCost;
  return static_cast<double>(cost) / maxSp;
}

// The first enemy of the troop, in troop order, that is alive.
const TKivgUnitItem* FirstLivingEnemy() {
  for (int32_t i = 0; i < GameEnemies->Count(); ++i)
    if (GameEnemies->ItemAt(i)->IsAlive()) return GameEnemies->ItemAt(i);
  return nullptr;
}

// A share of HP taken, with a kill counting as more and the first living enemy favoured.
double OffensiveShare(int32_t effect, const TKivgUnitItem& target) {
  const int32_t taken = std::min(effect, target.Hp);
  double rating = static_cast<double>(taken) / target.Hp;
  if (rating == 1.0) rating = kKillRating;
  return rating;
}

double FavourFirstEnemy(double rating, const TKivgUnitItem& target) {
  return &target == FirstLivingEnemy() ? rating * kFirstEnemyFactor + kFirstEnemyBonus : rating;
}

// The battlers a rating runs over: the troop, or the party.
template <class F>
void ForEachTroopMember(F&& visit) {
  for (int32_t i = 0; i < GameEnemies->Count(); ++i) visit(i, *GameEnemies->ItemAt(i));
}

template <class F>
void ForEachPartyMember(F&& visit) {
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (const TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot)) visit(slot, *member);
}

// A rating over a scope and the single target it would take: the first with the highest
// rating above 0, index 0 when none is above 0.
struct TRated {
  double Rating = 0;
  int32_t Target = 0;
};

TRated RateScope(const TKivgPlayerItem& hero, int32_t skillId) {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  TRated rated;
  if (!hero.CanUseSkill(skillId) || !skill.IsNormal()) return rated;
  const auto best = [&](int32_t index, const TKivgUnitItem& target) {
    const double rating = RateSkillOn(hero, skillId, target);
    if (rating > rated.Rating) rated = {rating, index};
  };
  const auto sum = [&](int32_t, const TKivgUnitItem& target) {
    rated.Rating += RateSkillOn(hero, skillId, target);
  };
  switch (skill.Scope) {
    case ssOneEnemy:
      ForEachTroopMember(best);
      break;
    case ssAllEnemies:
      ForEachTroopMember(sum);
      break;
    case ssUser:
      rated.Rating = RateSkillOn(hero, skillId, hero);
      break;
    case ssOneAlly:
      ForEachPartyMember(best);
      break;
    case ssAllAllies:
      ForEachPartyMember(sum);
      break;
    default:
      break;
  }
  if (rated.Rating > 0) rated.Rating += TieBreak();
  return rated;
}

TRated RateAttacks(const TKivgPlayerItem& hero) {
  TRated rated;
  ForEachTroopMember([&](int32_t index, const TKivgUnitItem& target) {
    const double rating = RateAttackOn(hero, target);
    if (rating > rated.Rating) rated = {rating, index};
  });
  return rated;
}

void Attack(TKivgUnitActItem& action, uint8_t target, int32_t index) {
  action.Kind = akBasic;
  action.Basic = baAttack;
  action.Target = target;
  action.TargetIndex = index;
}

int32_t PartySlotOf(const TKivgPlayerItem& hero) {
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (GamePartyInfo->MemberAt(slot) == &hero) return slot;
  return 0;
}

}  // namespace

double RateSkillOn(const TKivgPlayerItem& hero, int32_t skillId, const TKivgUnitItem& target) {
  const TKivSkillItem& skill = DbSkill->Get(skillId);
  const bool hasSp = hero.GetMaxSp() > 0;
  if (skill.Scope == ssOneEnemy || skill.Scope == ssAllEnemies) {
    if (!target.IsAlive() || !skill.AffectHp) return 0;
    double rating = OffensiveShare(hero.SkillEffect(skillId, target), target);
    if (hasSp) rating = std::max(0.0, rating - SkillCostShare(hero, skill) * kOffensiveCostWeight);
    return FavourFirstEnemy(rating, target);
  }
  if (target.Hp == 0)
    return skill.HasCondition(kDeathCondition) ? 1 + skill.BasePower / kRevivePowerScale : 0;
  const int32_t maxHp = target.GetMaxHp();
  if (!skill.AffectHp || maxHp <= 0) return 0;
  const int32_t restored = std::min(hero.SkillEffect(skillId, target), maxHp - target.Hp);
  double rating = static_cast<double>(restored) / maxHp;
  if (hasSp) rating = std::max(0.0, rating - SkillCostShare(hero, skill) * kSupportCostWeight);
  return rating;
}

double RateSkill(const TKivgPlayerItem& hero, int32_t skillId) {
  return RateScope(hero, skillId).Rating;
}

double RateAttackOn(const TKivgPlayerItem& hero, const TKivgUnitItem& target) {
  if (!target.IsAlive()) return 0;
  const double rating = FavourFirstEnemy(OffensiveShare(hero.AttackDamage(target), target), target);
  return rating > 0 ? TieBreak() + rating * kAttackFactor : 0;
}

double RateBestAttack(const TKivgPlayerItem& hero) {
  return RateAttacks(hero).Rating;
}

void TKivgPlayerItem::ChooseAction() {
  TKivgUnitActItem& action = *Action;
  action.Clear();
  if (!CanAct()) return;
  // A berserk hero may strike an enemy that is dead or hidden, a confused one any member:
  // the battle decides what such a blow does.
  if (IsBerserk()) return Attack(action, atOneEnemy, Random(GameEnemies->Count()));
  if (IsConfused()) return Attack(action, atOneHero, Random(GamePartyInfo->MemberCount));

  // Each skill is rated once: the target pass takes the target found while rating, so the
  // random terms drawn for the choice are the ones the target stands on.
  TRated bestSkill;
  int32_t skillId = 0;
  for (int32_t i = 0; i < SkillCount(); ++i) {
    const TRated rated = RateScope(*this, SkillAt(i));
    if (rated.Rating > bestSkill.Rating) {
      bestSkill = rated;
      skillId = SkillAt(i);
    }
  }
  const TRated attack = RateAttacks(*this);

  if (attack.Rating < bestSkill.Rating) {
    action.Kind = akSkill;
    action.ActionId = skillId;
    switch (DbSkill->Get(skillId).Scope) {
      case ssOneEnemy:
        action.Target = atOneEnemy;
        action.TargetIndex = bestSkill.Target;
        break;
      case ssAllEnemies:
        action.Target = atAllEnemies;
        break;
      case ssUser:
        action.Target = atOneHero;
        action.TargetIndex = PartySlotOf(*this);
        break;
      case ssOneAlly:
        action.Target = atOneHero;
        action.TargetIndex = bestSkill.Target;
        break;
      case ssAllAllies:
        action.Target = atAllHeroes;
        break;
      default:
        break;
    }
    return;
  }
  if (AttacksAll())
    Attack(action, atAllEnemies, 0);
  else
    Attack(action, atOneEnemy, attack.Target);
}

}  // namespace tessel
