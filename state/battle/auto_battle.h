#pragma once

#include <cstdint>

namespace tessel {

class TKivgPlayerItem;
class TKivgUnitItem;

// How a hero in automatic battle rates what it could do: each learned skill and the
// normal attack by the share of a target's HP they would take or restore, plus a random
// tie-breaking term. 0 means useless. The hero's `ChooseAction` takes the best.

// A skill on one battler. Aimed at enemies: the share of its HP the skill would take, 1.5
// for a kill, less the SP it costs, and more on the first living enemy. Aimed at allies:
// the share of the maximum HP it would restore less its cost, or 1 + power / 1000 for a
// revival of a dead ally.
double RateSkillOn(const TKivgPlayerItem& hero, int32_t skillId, const TKivgUnitItem& target);
// A usable normal skill over its whole scope (the best single target, or the sum over all
// of them), with a random term of 0 .. 0.99 when above 0.
double RateSkill(const TKivgPlayerItem& hero, int32_t skillId);
// The normal attack on one battler: the share of its HP it would take, 1.5 for a kill,
// more on the first living enemy, times 1.5 with a random term.
double RateAttackOn(const TKivgPlayerItem& hero, const TKivgUnitItem& target);
// The normal attack on the best of the troop's enemies.
double RateBestAttack(const TKivgPlayerItem& hero);

}  // namespace tessel
