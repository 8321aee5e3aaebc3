// The party character's reads of the heroes of the party.
#include "state/map/party_heroes.h"

#include <climits>

#include "state/battle/hero.h"
#include "state/party_info.h"

namespace tessel {

bool LeaderGraphic(std::string& name, int32_t& index, int32_t& transparency) {
  if (!GameHeroes || !GamePartyInfo) return false;
  const TKivgPlayerItem* leader = GamePartyInfo->MemberAt(0);
  // Slot 0 is the leader; with nobody there, all three outputs are reset so no earlier graphic
  // lingers in them.
  if (!leader) {
    name.clear();
    index = 0;
    transparency = 0;
    return true;
  }
  name = leader->GetCharSetName();
  index = leader->GetCharSetIndex();
  transparency = leader->GetCharSetTransparency();
  return true;
}

bool ApplyFloorDamage(int32_t damage) {
  if (!GamePartyInfo) return false;
  bool hurt = false;
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot) {
    TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot);
    if (!member) continue;
    // A protected member fails both tests, as does a damage of 0. The result records that Damage
    // was called, not that HP dropped.
    if (damage > 0 && !member->NoTerrainDamage()) {
      hurt = true;
      member->Damage(damage, false);
    } else if (damage < 0) {
      // A damage of -5 heals 5. INT32_MIN has no positive counterpart and negating it would
      // overflow, so it heals INT32_MAX.
      member->Heal(damage == INT32_MIN ? INT32_MAX : -damage);
    }
  }
  return hurt;
}

void ApplyConditionStepEffects() {
  if (!GamePartyInfo) return;
  // Empty slots are skipped.
  for (int32_t slot = 0; slot < GamePartyInfo->MemberCount; ++slot)
    if (TKivgPlayerItem* member = GamePartyInfo->MemberAt(slot))
      member->ApplyConditionStepEffects();
}

}  // namespace tessel
