// The party information's answers that read the heroes.
#include <climits>

#include "database/database.h"
#include "state/battle/hero.h"
#include "state/face_sheet.h"
#include "state/party_info.h"

namespace tessel {

// Goes through the member id to the hero catalogue. The other methods here all use it and test for
// null, so they need no check of their own for a position outside 0 .. MemberCount - 1 or a null
// GameHeroes.
TKivgPlayerItem* TKivgPartyInfo::MemberAt(int32_t index) const {
  if (index < 0 || index >= MemberCount || !GameHeroes) return nullptr;
  return GameHeroes->Find(MemberIdAt(index));
}

void TKivgPartyInfo::LoadFace(int32_t slot) {
  TVellumSheet* sheet = FaceSheetAt(slot);
  if (!sheet) return;
  const TKivgPlayerItem* hero = MemberAt(slot);
  // A position past the party's end clears its sheet, so that the face of a member who left does
  // not stay there.
  if (!hero) {
    sheet->Clear();
    return;
  }
  LoadFaceSheet(*sheet, hero->GetFaceName(), hero->GetFaceIndex());
}

int32_t TKivgPartyInfo::EquippedCount(int32_t itemId) const {
  // Without this, each equipment slot that holds 0 would count as a match.
  if (itemId == 0) return 0;
  int32_t count = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot)
    if (const TKivgPlayerItem* hero = MemberAt(slot))
      for (int32_t e = 0; e < kEquipmentSlots; ++e) count += hero->EquipmentAt(e) == itemId;
  return count;
}

bool TKivgPartyInfo::AnyMemberCanUse(const TKivItemItem& item) const {
  const bool byClass = DbSystem && DbSystem->EquipByClass != 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    const TKivgPlayerItem* hero = MemberAt(slot);
    if (!hero) continue;
    // The class test takes a number one above GetClassId: class id 0 is asked about as 1.
    const bool may =
        byClass ? item.UsableByJob(hero->GetClassId() + 1) : item.UsableByHero(hero->Id);
    if (may && hero->CanAct()) return true;
  }
  return false;
}

int32_t TKivgPartyInfo::AverageAgility() const {
  // Summed in 64 bits, so that large values of several heroes cannot overflow.
  int64_t sum = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot)
    if (const TKivgPlayerItem* hero = MemberAt(slot)) sum += hero->GetAgility();
  return AverageOf(sum, MemberCount);
}

int32_t TKivgPartyInfo::AverageLevel() const {
  int64_t sum = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot)
    if (const TKivgPlayerItem* hero = MemberAt(slot)) sum += hero->GetLevel();
  return AverageOf(sum, MemberCount);
}

int32_t TKivgPartyInfo::Exhaustion() const {
  // Totals over the party, not a ratio per hero: members at 10 of 100 and 300 of 300 HP go on as
  // 310 of 400.
  int64_t hp = 0, maxHp = 0, sp = 0, maxSp = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    if (const TKivgPlayerItem* hero = MemberAt(slot)) {
      hp += hero->Hp;
      maxHp += hero->GetMaxHp();
      sp += hero->Sp;
      maxSp += hero->GetMaxSp();
    }
  }
  return ExhaustionOf(MemberCount, hp, maxHp, sp, maxSp);
}

}  // namespace tessel
