#include "scenes/battle/command_input.h"

#include "database/battle_settings.h"
#include "database/database.h"
#include "state/battle/hero.h"
#include "state/party_info.h"

namespace tessel {

namespace {

// The battle settings' value of the small window layout.
constexpr int32_t kSmallWindowsOn = 1;

}  // namespace

bool SmallBattleWindows() {
  return DbBattle->SmallWindows == kSmallWindowsOn;
}

TKivgPlayerItem* HeroAtSlot(int32_t slot) {
  return GamePartyInfo ? GamePartyInfo->MemberAt(slot) : nullptr;
}

int32_t HeroIdAtSlot(int32_t slot) {
  const TKivgPlayerItem* hero = HeroAtSlot(slot);
  return hero ? hero->Id : 0;
}

}  // namespace tessel
